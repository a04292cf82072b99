// Key presses, given as X key symbols, become the program's own key codes and characters: they go
// to the application's key hook, edit the typed text of the focused field, and Return clicks the
// current window's default control.
#include <cstring>
#include <string_view>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "Common/GenC/hl_application.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_menu.h"

char typed_text[capacity::text_buffer] = {};
int active_text_field = -1;

void (*key_hook)(int key_kind, int key) = APPLICATION_handlekey;
void (*return_click_hook)(int return_key) = MACIBM_handleclick;

namespace {
struct named_key {
    std::string_view name;
    int code;
    unsigned char character;
};

constexpr named_key named_keys[] = {
    {"Return", KEY_RETURN, no_char},   {"Tab", KEY_TAB, no_char},         {"bracketright", KEY_NONE, ']'},
    {"bracketleft", KEY_NONE, '['},    {"backslash", KEY_NONE, '\\'},     {"BackSpace", KEY_BACKSPACE, no_char},
    {"space", KEY_NONE, ' '},          {"slash", KEY_NONE, '/'},          {"period", KEY_NONE, '.'},
    {"minus", KEY_NONE, '-'},          {"equal", KEY_NONE, '='},          {"Down", KEY_DOWN, no_char},
    {"Up", KEY_UP, no_char},           {"Left", KEY_LEFT, no_char},       {"Right", KEY_RIGHT, no_char},
    {"Shift_L", KEY_SHIFT, no_char},   {"Shift_R", KEY_SHIFT, no_char},
};

// Function keys reach only the key hook, as key kind 4 with these characters.
constexpr named_key function_keys[] = {
    {"F1", 0, '2'}, {"F2", 0, '3'}, {"F3", 0, '4'},  {"F4", 0, '5'},  {"F5", 0, '6'},     {"F6", 0, '7'},
    {"F7", 0, '8'}, {"F8", 0, '9'}, {"F9", 0, ':'}, {"F11", 0, '<'}, {"F12", 0, '='}, {"Insert", 0, ';'},
};

bool is_special_code(int code) {
    return code == KEY_TAB || code == KEY_LEFT || code == KEY_RIGHT || code == KEY_DOWN || code == KEY_UP;
}

// Keys that take the focus from a text field and are never typed into one.
bool takes_focus(const key_mapping& key) {
    const unsigned char c = key.character;
    return c == '+' || c == '=' || c == '-' || c == '_' || is_special_code(key.code);
}

void edit_typed_text(const key_mapping& key) {
    // The buffer may have been filled by a widget; never read past it.
    std::size_t length = strnlen(typed_text, sizeof typed_text);
    if (length >= sizeof typed_text) {
        length = sizeof typed_text - 1;
        typed_text[length] = '\0';
    }
    if (key.code == KEY_BACKSPACE) {
        if (length > 0) typed_text[length - 1] = '\0';
        return;
    }
    if (key.code == KEY_SHIFT || key.code == KEY_RETURN) return;
    // A full buffer (499 characters) has its last character replaced.
    const std::size_t n = length < sizeof typed_text - 2 ? length : sizeof typed_text - 2;
    typed_text[n] = static_cast<char>(key.character);
    typed_text[n + 1] = '\0';
}
}  // namespace

key_mapping map_key_name(const char* name) {
    if (!name || !*name) return {false, KEY_NONE, no_char};
    const std::string_view text(name);
    for (const auto& key : function_keys)
        if (key.name == text) return {true, KEY_NONE, key.character};
    for (const auto& key : named_keys)
        if (key.name == text) return {false, key.code, key.character};
    // Letters and digits are their own names; every other key gives its name's first letter.
    return {false, KEY_NONE, static_cast<unsigned char>(name[0])};
}

namespace {
// The carriage return of the keypad Enter key: it reaches the key hook but is never typed.
constexpr unsigned char carriage_return = 13;

void handle_mapped_key(const key_mapping& key) {
    if (key.function_key) {
        key_hook(KEY_KIND_FUNCTION, static_cast<signed char>(key.character));
        return;
    }
    if (key.code == KEY_RETURN) return_pressed = 1;
    const bool focus_key = takes_focus(key);
    if (focus_key) active_text_field = -1;

    if (current_window != WINDOW_SAVE && active_text_field < 0) {
        unsigned char c = key.character;
        if (key.from_layout && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        if (is_special_code(key.code))
            key_hook(KEY_KIND_SPECIAL, key.code);
        else
            key_hook(KEY_KIND_CHAR, static_cast<signed char>(c));
    }
    if (focus_key) return;
    if (key.character != carriage_return) edit_typed_text(key);
    if (return_pressed) return_click_hook(1);
}

}  // namespace

void handle_key_name(const char* name) {
    // A symbol without a name (no symbol in the key's first column) gives nothing at all.
    if (!name || !*name) return;
    handle_mapped_key(map_key_name(name));
}

key_mapping map_key_event(void* key_event) {
    XKeyEvent& event = *static_cast<XKeyEvent*>(key_event);
    const KeySym first = XkbKeycodeToKeysym(event.display, static_cast<KeyCode>(event.keycode), 0, 0);
    if (first == XK_KP_Enter) return {false, KEY_NONE, carriage_return};
    // Shift, Control, Caps Lock, Alt, AltGr and the like only change other keys.
    if (IsModifierKey(first)) return {false, KEY_SHIFT, no_char};
    // What the layout gives for the modifiers held; control characters (Return, Tab, BackSpace,
    // Escape, Delete, any key with Control) go by the symbol's name instead.
    char text[8] = {};
    KeySym produced = NoSymbol;
    const int n = XLookupString(&event, text, sizeof text, &produced, nullptr);
    const auto c = static_cast<unsigned char>(text[0]);
    if (n == 1 && c >= 0x20 && c != 0x7F) return {false, KEY_NONE, c, true};
    // A character key that gives nothing one byte can hold (a dead accent, AltGr+E's euro sign)
    // acts as nothing, not as the first letter of its symbol's name; with Control it keeps its name.
    const bool character_key = (first >= 0x20 && first <= 0xFF) || (first >= 0xFE50 && first <= 0xFE8F);
    if (character_key && !(event.state & ControlMask)) return {false, KEY_SHIFT, no_char};
    return map_key_name(XKeysymToString(first));
}

namespace {
// The four arrow keys: 0 up, 1 pressed in the pass not yet seen by held_arrow_keys, 2 held.
constexpr int arrow_codes[4] = {KEY_LEFT, KEY_RIGHT, KEY_DOWN, KEY_UP};
int arrow_state[4] = {};

int arrow_index(int code) {
    for (int k = 0; k < 4; ++k)
        if (arrow_codes[k] == code) return k;
    return -1;
}

int first_column_code(const XKeyEvent& event) {
    const KeySym first = XkbKeycodeToKeysym(event.display, static_cast<KeyCode>(event.keycode), 0, 0);
    return map_key_name(XKeysymToString(first)).code;
}
}  // namespace

void MACIBM_handle_key(void* key_event) {
    XKeyEvent& event = *static_cast<XKeyEvent*>(key_event);
    const KeySym first = XkbKeycodeToKeysym(event.display, static_cast<KeyCode>(event.keycode), 0, 0);
    const char* name = XKeysymToString(first);
    if (!name || !*name) return;
    if (const int k = arrow_index(first_column_code(event)); k >= 0) arrow_state[k] = 1;
    handle_mapped_key(map_key_event(key_event));
}

void MACIBM_handle_key_release_event(void* key_event) {
    if (const int k = arrow_index(first_column_code(*static_cast<XKeyEvent*>(key_event))); k >= 0)
        arrow_state[k] = 0;
}

int held_arrow_keys(int codes[4]) {
    int n = 0;
    for (int k = 0; k < 4; ++k) {
        if (arrow_state[k] == 2) codes[n++] = arrow_codes[k];
        if (arrow_state[k] == 1) arrow_state[k] = 2;  // its press has acted in this pass
    }
    return n;
}

int arrow_key_down() {
    for (const int state : arrow_state)
        if (state != 0) return 1;
    return 0;
}
