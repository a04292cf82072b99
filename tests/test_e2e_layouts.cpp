// Keys on the layouts of the shipped languages: a private X server gets the French, German and US
// layouts loaded with setxkbmap, and synthetic key presses on it go through the program's key
// mapping and key hook. A printable key gives the character the layout produces for the modifiers
// held; letters reach the key hook in lower case; other keys go by their symbol's name.
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/space_main.h"
#include "Common/GenC/hl_mnw.h"
#include "support/e2e_program.h"

namespace {

enum Modifiers : unsigned { plain = 0, shift = 1, altgr = 2, caps = 4, control = 8 };

struct Hooked {
    int kind, key;
};
std::vector<Hooked> hooked;

// The key hook as the program has it, with every call written down.
void recording_hook(int kind, int key) {
    hooked.push_back({kind, key});
    APPLICATION_handlekey(kind, key);
}

class Layouts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
        std::memset(static_cast<void*>(ships), 0, sizeof ships);
        ship_count = 2;
        ships[0].present = ships[1].present = 1;
        current_window = 0;
        current_view = VIEW_FORWARD;
        external_view = 0;
        view_mode = -1;
        sim_paused = 0;
        active_text_field = -1;
        typed_text[0] = '\0';
        world_object_count = 0;
        hooked.clear();
        key_hook = recording_hook;
    }
    void TearDown() override {
        key_hook = APPLICATION_handlekey;
        if (display) XCloseDisplay(display);
    }

    // Loads a layout into the server and opens a connection that knows it.
    void load_layout(const std::string& layout) {
        if (display) XCloseDisplay(display);
        display = nullptr;
        const std::string command = "setxkbmap -display " + server.name() + " -layout " + layout + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
        // AltGr's modifier bit: the one that holds the third-level shift key.
        altgr_mask = 0;
        const KeyCode level3 = XKeysymToKeycode(display, XK_ISO_Level3_Shift);
        XModifierKeymap* map = XGetModifierMapping(display);
        for (int m = 0; m < 8 && level3 != 0; ++m)
            for (int k = 0; k < map->max_keypermod; ++k)
                if (map->modifiermap[m * map->max_keypermod + k] == level3) altgr_mask = 1u << m;
        XFreeModifiermap(map);
    }

    // A press of the key that carries `symbol` in the loaded layout, with modifiers held.
    XKeyEvent press(KeySym symbol, unsigned modifiers) const {
        return e2e::key_press_event(display, symbol,
                                    (modifiers & shift ? ShiftMask : 0) | (modifiers & caps ? LockMask : 0) |
                                        (modifiers & control ? ControlMask : 0) | (modifiers & altgr ? altgr_mask : 0));
    }

    e2e::XServer server;
    Display* display = nullptr;
    unsigned altgr_mask = 0;
};

struct MapCase {
    KeySym key;  // the symbol of the key's first column in this layout
    unsigned modifiers;
    int code;
    unsigned char character;
};

struct LayoutCase {
    const char* layout;
    std::vector<MapCase> cases;
};

TEST_F(Layouts, PrintableKeysGiveTheLayoutsCharacterOthersTheirName) {
    const LayoutCase layouts[] = {
        {"fr",
         {{XK_parenleft, shift, KEY_NONE, '5'}, {XK_parenleft, plain, KEY_NONE, '('},
          {XK_agrave, shift, KEY_NONE, '0'},    {XK_agrave, plain, KEY_NONE, 0xE0},
          {XK_ampersand, shift, KEY_NONE, '1'}, {XK_a, plain, KEY_NONE, 'a'},
          {XK_a, shift, KEY_NONE, 'A'},         {XK_a, caps, KEY_NONE, 'A'},
          {XK_z, plain, KEY_NONE, 'z'},         {XK_comma, plain, KEY_NONE, ','},
          {XK_dead_circumflex, plain, KEY_NONE, '^'},  // without an input method, the accent itself
          {XK_Return, plain, KEY_RETURN, no_char}, {XK_Tab, plain, KEY_TAB, no_char},
          {XK_BackSpace, plain, KEY_BACKSPACE, no_char}, {XK_Left, plain, KEY_LEFT, no_char},
          {XK_Up, shift, KEY_UP, no_char},      {XK_Shift_L, plain, KEY_SHIFT, no_char},
          {XK_Escape, plain, KEY_NONE, 'E'}}},
        {"de",
         {{XK_8, altgr, KEY_NONE, '['},   {XK_9, altgr, KEY_NONE, ']'}, {XK_8, plain, KEY_NONE, '8'},
          {XK_8, shift, KEY_NONE, '('},   {XK_plus, plain, KEY_NONE, '+'}, {XK_z, plain, KEY_NONE, 'z'},
          {XK_y, shift, KEY_NONE, 'Y'},   {XK_ssharp, plain, KEY_NONE, 0xDF}, {XK_minus, plain, KEY_NONE, '-'},
          {XK_e, altgr, KEY_SHIFT, no_char},  // the euro sign has no byte of its own
          {XK_ISO_Level3_Shift, plain, KEY_SHIFT, no_char}, {XK_a, control, KEY_NONE, 'a'}}},
        {"us",
         {{XK_comma, plain, KEY_NONE, ','}, {XK_semicolon, plain, KEY_NONE, ';'},
          {XK_apostrophe, plain, KEY_NONE, '\''}, {XK_5, shift, KEY_NONE, '%'}, {XK_equal, shift, KEY_NONE, '+'},
          {XK_bracketleft, plain, KEY_NONE, '['}, {XK_KP_Enter, plain, KEY_NONE, 13}}},
    };
    for (const LayoutCase& l : layouts) {
        load_layout(l.layout);
        if (HasFatalFailure()) return;
        for (const MapCase& c : l.cases) {
            SCOPED_TRACE(std::string(l.layout) + " " + XKeysymToString(c.key) + " modifiers " +
                         std::to_string(c.modifiers));
            XKeyEvent e = press(c.key, c.modifiers);
            ASSERT_NE(e.keycode, 0) << "the layout lacks the key";
            if (c.modifiers & altgr) {
                ASSERT_NE(altgr_mask, 0u) << "no AltGr in this layout";
            }
            const key_mapping m = map_key_event(&e);
            EXPECT_EQ(m.function_key, false);
            EXPECT_EQ(m.code, c.code);
            EXPECT_EQ(m.character, c.character);
        }
    }
}

// What the flight keys do on each layout, through the real key hook.
TEST_F(Layouts, FlightKeysActByTheCharacterTheLayoutGives) {
    load_layout("fr");
    XKeyEvent e = press(XK_parenleft, shift);  // '5'
    MACIBM_handle_key(&e);
    EXPECT_FLOAT_EQ(ships[0].input[IN_THROTTLE], 0.4f);
    EXPECT_EQ(sim_paused, 0) << "Shift+5 paused";
    e = press(XK_agrave, shift);  // '0'
    MACIBM_handle_key(&e);
    EXPECT_FLOAT_EQ(ships[0].input[IN_THROTTLE], 1.0f);
    EXPECT_NE(view_mode, VIEW_CHASE) << "Shift+0 chose the chase view";
    e = press(XK_a, shift);  // 'A' is still the chase view's 'a'
    MACIBM_handle_key(&e);
    EXPECT_EQ(view_mode, VIEW_CHASE);
    ASSERT_FALSE(hooked.empty());
    EXPECT_EQ(hooked.back().key, 'a');

    load_layout("de");
    view_mode = -1;
    ships[0].target_kind = 1;
    ships[0].target_index = 1;
    e = press(XK_8, altgr);  // '['
    MACIBM_handle_key(&e);
    EXPECT_FLOAT_EQ(ships[0].input[IN_THROTTLE], 1.0f) << "AltGr+8 set the throttle";
    EXPECT_EQ(ships[0].target_index, 0) << "'[' did not step back a target";
    e = press(XK_plus, plain);
    MACIBM_handle_key(&e);
    EXPECT_EQ(sim_paused, 0) << "'+' paused";
    EXPECT_EQ(view_mode, VIEW_POINT);

    // On a US layout comma, semicolon and apostrophe are no longer 'c', 's' and 'a'.
    load_layout("us");
    view_mode = -1;
    ships[0].stab_aug_on = 0;
    for (KeySym k : {XK_comma, XK_semicolon, XK_apostrophe}) {
        e = press(k, plain);
        MACIBM_handle_key(&e);
    }
    EXPECT_EQ(view_mode, -1);
    EXPECT_EQ(ships[0].stab_aug_on, 0);
}

// Typed text keeps the case and the characters of the layout; the hook gets nothing meanwhile.
TEST_F(Layouts, TypedTextKeepsWhatTheLayoutProduces) {
    load_layout("fr");
    active_text_field = 1;
    const std::pair<KeySym, unsigned> keys[] = {{XK_a, shift}, {XK_z, plain}, {XK_ampersand, shift},
                                                 {XK_ampersand, plain}, {XK_comma, plain}, {XK_a, caps}};
    for (const auto& [k, m] : keys) {
        XKeyEvent e = press(k, m);
        MACIBM_handle_key(&e);
    }
    EXPECT_STREQ(typed_text, "Az1&,A");
    EXPECT_TRUE(hooked.empty());

    load_layout("de");
    typed_text[0] = '\0';
    for (const auto& [k, m] : {std::pair<KeySym, unsigned>{XK_y, shift}, {XK_8, altgr}, {XK_9, altgr}, {XK_z, plain}}) {
        XKeyEvent e = press(k, m);
        MACIBM_handle_key(&e);
    }
    EXPECT_STREQ(typed_text, "Y[]z");
}

// The real program on a French layout: Shift+5 sets the throttle and leaves the flight running
// (it paused it when keys went by the first letter of "parenleft"); 'p' still pauses.
TEST_F(Layouts, TheProgramFliesOnAFrenchKeyboard) {
    load_layout("fr");
    e2e::RunFolder folder(ASTRELLE_RES_ROOT);
    e2e::Program program(server, folder, ASTRELLE_BINARY);
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.wait_for_log("max texture size :", e2e::start_timeout)) << program.diagnostics();
    const auto window = program.wait_for_window(10);
    ASSERT_TRUE(window.has_value()) << program.diagnostics();
    auto tap = [&](KeySym symbol, bool with_shift) {
        const KeyCode shift_key = XKeysymToKeycode(display, XK_Shift_L), key = XKeysymToKeycode(display, symbol);
        if (with_shift) XTestFakeKeyEvent(display, shift_key, True, 0);
        XTestFakeKeyEvent(display, key, True, 0);
        XTestFakeKeyEvent(display, key, False, 0);
        if (with_shift) XTestFakeKeyEvent(display, shift_key, False, 0);
        XFlush(display);
    };
    tap(XK_Return, false);  // the start-up notice
    ASSERT_TRUE(program.wait_for_log("lowest free text index=", 30)) << program.diagnostics();
    const int W = window->width, H = window->height;
    tap(XK_parenleft, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Flying at 0.4 throttle with the warship about: two pictures a moment apart differ.
    const auto a = program.screenshot(folder.path() / "flying_a.ppm");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto b = program.screenshot(folder.path() / "flying_b.ppm");
    ASSERT_TRUE(a && b);
    EXPECT_GT(e2e::changed_pixels(*a, *b, 0, 0, W, H), W * H / 200) << "Shift+5 paused the flight";
    tap(XK_p, false);
    EXPECT_TRUE(program.wait_for_still_picture(folder.path() / "paused.ppm", 0, 0, W, H).has_value())
        << "'p' did not pause" << program.diagnostics();
    program.signal(SIGTERM);
    EXPECT_TRUE(program.wait_exit(30).has_value());
}

}  // namespace
