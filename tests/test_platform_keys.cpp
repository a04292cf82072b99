// Key symbols to key codes and characters, the key hook, focus and the typed-text edits.
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "Common/GenC/hl_mnw.h"

namespace {
// One row of the table: a key name and the mapping expected for it. In function-key rows `code` is
// a filler 0, since the test compares codes for other keys only.
struct KeyCase {
    const char* name;
    bool function_key;
    int code;
    unsigned char character;
};

class KeyNames : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyNames, MapToCodeAndCharacter) {
    const KeyCase& c = GetParam();
    const key_mapping m = map_key_name(c.name);
    EXPECT_EQ(m.function_key, c.function_key);
    if (!c.function_key) {
        EXPECT_EQ(m.code, c.code);
    }
    EXPECT_EQ(m.character, c.character);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyNames,
    ::testing::Values(KeyCase{"Return", false, KEY_RETURN, no_char}, KeyCase{"Tab", false, KEY_TAB, no_char},
                      KeyCase{"bracketright", false, KEY_NONE, ']'}, KeyCase{"bracketleft", false, KEY_NONE, '['},
                      KeyCase{"backslash", false, KEY_NONE, '\\'}, KeyCase{"BackSpace", false, KEY_BACKSPACE, no_char},
                      KeyCase{"space", false, KEY_NONE, ' '}, KeyCase{"slash", false, KEY_NONE, '/'},
                      KeyCase{"period", false, KEY_NONE, '.'}, KeyCase{"minus", false, KEY_NONE, '-'},
                      KeyCase{"equal", false, KEY_NONE, '='}, KeyCase{"Down", false, KEY_DOWN, no_char},
                      KeyCase{"Up", false, KEY_UP, no_char}, KeyCase{"Left", false, KEY_LEFT, no_char},
                      KeyCase{"Right", false, KEY_RIGHT, no_char}, KeyCase{"Shift_L", false, KEY_SHIFT, no_char},
                      KeyCase{"Shift_R", false, KEY_SHIFT, no_char},
                      // Every other key gives its name's first character.
                      KeyCase{"a", false, KEY_NONE, 'a'}, KeyCase{"Z", false, KEY_NONE, 'Z'},
                      KeyCase{"7", false, KEY_NONE, '7'}, KeyCase{"comma", false, KEY_NONE, 'c'},
                      KeyCase{"semicolon", false, KEY_NONE, 's'}, KeyCase{"apostrophe", false, KEY_NONE, 'a'},
                      KeyCase{"Escape", false, KEY_NONE, 'E'}, KeyCase{"F10", false, KEY_NONE, 'F'},
                      KeyCase{"Return2", false, KEY_NONE, 'R'},  // whole-name comparison
                      // Function keys carry only their key-hook character.
                      KeyCase{"F1", true, 0, '2'}, KeyCase{"F8", true, 0, '9'}, KeyCase{"F9", true, 0, ':'},
                      KeyCase{"F11", true, 0, '<'}, KeyCase{"F12", true, 0, '='},
                      KeyCase{"Insert", true, 0, ';'}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores and must differ within the
        // suite, so anything else becomes an underscore. The cast matters because isalnum is
        // undefined for a negative char.
        std::string n;
        for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

// A fixture that records what reaches the key hook and the Return click.
class TypedText : public ::testing::Test {
protected:
    // The hooks are plain function pointers and carry no object, so the record lives in a static
    // that record_key can reach without a fixture. It outlives each test, which is why SetUp
    // empties it.
    static std::vector<std::pair<int, int>>& hook_calls() {
        static std::vector<std::pair<int, int>> calls;
        return calls;
    }
    static int& return_clicks() {
        static int clicks = 0;
        return clicks;
    }
    static void record_key(int kind, int key) { hook_calls().emplace_back(kind, key); }
    static void record_click(int) { ++return_clicks(); }

    // All the state the key handler works on is global, so each test starts from the same place:
    // empty text, no focused field (-1), the flight window and recorders in both hooks.
    void SetUp() override {
        // The old hooks are saved before the recorders go in; the other way round TearDown would
        // restore the recorders themselves.
        saved_key_hook = key_hook;
        saved_click_hook = return_click_hook;
        key_hook = record_key;
        return_click_hook = record_click;
        hook_calls().clear();
        return_clicks() = 0;
        // The whole buffer is cleared, not just its first byte, because one test below leaves it
        // full of 'x' with no terminator.
        std::memset(typed_text, 0, sizeof typed_text);
        active_text_field = -1;
        return_pressed = 0;
        current_window = WINDOW_FLIGHT;
    }
    void TearDown() override {
        // Without this, later tests in the same program would go on calling the recorders.
        key_hook = saved_key_hook;
        return_click_hook = saved_click_hook;
    }
    static void type(const char* name) { handle_key_name(name); }
    // Writes n characters and a terminator at index n, so n must be smaller than the buffer:
    // fill(499) uses bytes 0 to 498 for text and byte 499 for the terminator.
    static void fill(std::size_t n, char c = 'x') {
        std::memset(typed_text, c, n);
        typed_text[n] = '\0';
    }

    void (*saved_key_hook)(int, int) = nullptr;
    void (*saved_click_hook)(int) = nullptr;
};

TEST_F(TypedText, LettersAreTypedAndReachTheHookWithoutFocus) {
    type("h");
    type("i");
    EXPECT_STREQ(typed_text, "hi");
    // An assertion that ends the test, because the next line indexes the list.
    ASSERT_EQ(hook_calls().size(), 2u);
    EXPECT_EQ(hook_calls()[0], std::make_pair(KEY_KIND_CHAR, static_cast<int>('h')));
}

TEST_F(TypedText, FocusedFieldKeepsLettersFromTheHook) {
    // With a field focused the letter goes into the text alone. The list is then still empty when
    // the arrow is typed, so the single call found later is the arrow's own.
    active_text_field = 3;
    type("a");
    EXPECT_STREQ(typed_text, "a");
    EXPECT_TRUE(hook_calls().empty());
    // An arrow takes the focus and reaches the hook at once, as a special code.
    type("Left");
    EXPECT_EQ(active_text_field, -1);
    ASSERT_EQ(hook_calls().size(), 1u);
    EXPECT_EQ(hook_calls()[0], std::make_pair(KEY_KIND_SPECIAL, KEY_LEFT));
    EXPECT_STREQ(typed_text, "a");
}

// Both characters reach the hook even though a field has the focus at the start, and that focus is
// gone afterwards.
TEST_F(TypedText, MinusAndEqualAreNeverTyped) {
    active_text_field = 2;
    type("minus");
    type("equal");
    EXPECT_STREQ(typed_text, "");
    EXPECT_EQ(active_text_field, -1);
    ASSERT_EQ(hook_calls().size(), 2u);
    EXPECT_EQ(hook_calls()[0].second, '-');
    EXPECT_EQ(hook_calls()[1].second, '=');
}

TEST_F(TypedText, BackSpaceDeletesOneCharacter) {
    // Deleting from empty text must not step back before index 0.
    type("BackSpace");  // empty: nothing
    EXPECT_STREQ(typed_text, "");
    fill(3);
    type("BackSpace");
    EXPECT_STREQ(typed_text, "xx");
}

TEST_F(TypedText, FullBufferBackSpaceDeletesExactlyOne) {
    fill(499);
    type("BackSpace");
    EXPECT_EQ(std::strlen(typed_text), 498u);
}

// With 499 characters there is no room to append, so 'q' lands on index 498 and the length stays
// 499. Index 497 shows that nothing before it moved.
TEST_F(TypedText, FullBufferTypingReplacesTheLastCharacter) {
    fill(499);
    type("q");
    EXPECT_EQ(std::strlen(typed_text), 499u);
    EXPECT_EQ(typed_text[498], 'q');
    EXPECT_EQ(typed_text[497], 'x');
}

// The handler has to bound its search for the end by the buffer size. The result equals that of a
// 499-character text, and strlen can be used here only because BackSpace has put a terminator
// back.
TEST_F(TypedText, UnterminatedBufferIsNotReadPastItsEnd) {
    std::memset(typed_text, 'x', sizeof typed_text);  // a widget left no terminator
    type("BackSpace");
    EXPECT_EQ(std::strlen(typed_text), 498u);
}

// One Return has three effects: the pressed flag, one click through return_click_hook and one call
// of the key hook. The -15 is byte 241 read as a signed char: 241 - 256 = -15.
TEST_F(TypedText, ReturnClicksTheDefaultControlAndTypesNothing) {
    fill(2);
    type("Return");
    EXPECT_EQ(return_pressed, 1);
    EXPECT_EQ(return_clicks(), 1);
    EXPECT_STREQ(typed_text, "xx");
    ASSERT_EQ(hook_calls().size(), 1u);
    EXPECT_EQ(hook_calls()[0], std::make_pair(KEY_KIND_CHAR, -15));  // no_char as a signed char
}

TEST_F(TypedText, ShiftAloneReachesTheHookAndTypesNothing) {
    type("Shift_L");
    EXPECT_STREQ(typed_text, "");
    ASSERT_EQ(hook_calls().size(), 1u);
    EXPECT_EQ(hook_calls()[0], std::make_pair(KEY_KIND_CHAR, -15));
}

// F5 is not in the mapping table above, but fits its run: F1 gives '2' and F8 gives '9', so F5
// lies four further on from F1, at '6'. Unlike an arrow, a function key leaves the focus where it
// was.
TEST_F(TypedText, FunctionKeysGoOnlyToTheHook) {
    active_text_field = 1;  // even with a focused field
    type("F5");
    EXPECT_STREQ(typed_text, "");
    EXPECT_EQ(active_text_field, 1);
    ASSERT_EQ(hook_calls().size(), 1u);
    EXPECT_EQ(hook_calls()[0], std::make_pair(KEY_KIND_FUNCTION, static_cast<int>('6')));
}

// No field has the focus here, so it is the window alone that holds the keys back from the hook.
TEST_F(TypedText, SaveDialogTypesButKeepsKeysFromTheHook) {
    current_window = WINDOW_SAVE;
    type("s");
    type("Tab");
    EXPECT_STREQ(typed_text, "s");
    EXPECT_TRUE(hook_calls().empty());
}

TEST_F(TypedText, SymbolWithoutANameDoesNothing) {
    fill(5);
    // Confirms the premise: Xlib has no name for NoSymbol, so the handler below really is given a
    // null pointer.
    ASSERT_EQ(XKeysymToString(NoSymbol), nullptr);
    handle_key_name(XKeysymToString(NoSymbol));
    EXPECT_STREQ(typed_text, "xxxxx");
    EXPECT_TRUE(hook_calls().empty());
    EXPECT_EQ(return_pressed, 0);
}

// The name decides, not the symbol: XK_comma becomes "comma", which types 'c', while XK_A is named
// "A" and types 'A'. Both letters also reach the hook, so Up is the third call, at index 2.
TEST_F(TypedText, RealKeySymbolsGoThroughTheirNames) {
    handle_key_name(XKeysymToString(XK_comma));
    handle_key_name(XKeysymToString(XK_A));  // the shifted symbol has its own name
    handle_key_name(XKeysymToString(XK_Up));
    EXPECT_STREQ(typed_text, "cA");
    ASSERT_EQ(hook_calls().size(), 3u);
    EXPECT_EQ(hook_calls()[2], std::make_pair(KEY_KIND_SPECIAL, KEY_UP));
}
}  // namespace
