// The key hook: every binding of the flight keys, the designer keys and the special keys, the
// target and weapon choice, and the focus rules of the key mapping in front of it.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_main.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "support/e2e_program.h"

// Xlib last: its macros must not meet the test framework's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// A quiet flight: two ships at rest, no objects, forward view, flight screen.
class KeyHook : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(static_cast<void*>(ships), 0, sizeof ships);
        std::memset(static_cast<void*>(world_objects), 0, sizeof(WorldObject) * 16);
        for (auto& d : ship_designs[0].weapon_type) d = 0;
        world_object_count = 0;
        ship_count = 2;
        ships[0].present = ships[1].present = 1;
        current_window = 0;
        designer_key_gate = 0;
        current_view = VIEW_FORWARD;
        external_view = 0;
        view_mode = -1;
        view_zoom_request = -1;
        view_zoom = {1, 1};
        orbit_distance = 100;
        key_help_on = 0;
        sim_paused = 0;
        show_targeting = 1;
        fire_button = 0;
        sim_time = 50;
        time_step = 0.02f;
        designer_camera[0] = designer_camera[1] = 0;
        designer_camera[2] = 100;
        designer_camera[3] = designer_camera[4] = 0;
        active_text_field = -1;
        typed_text[0] = '\0';
    }
    static void key(char c) { APPLICATION_handlekey(KEY_KIND_CHAR, c); }
};

// One binding: the character in, the effect out.
struct Binding {
    char key;
    const char* effect;
    std::function<bool()> check;
};

TEST_F(KeyHook, FlightKeyTable) {
    const std::vector<Binding> table = {
        {'w', "view 900", [] { return view_mode == 900; }},
        {'a', "view 909", [] { return view_mode == 909; }},
        {'\\', "view 911", [] { return view_mode == 911; }},
        {'c', "view 913", [] { return view_mode == 913; }},
        {'|', "view 910", [] { return view_mode == 910; }},
        {'@', "view 912", [] { return view_mode == 912; }},
        {'+', "view 914", [] { return view_mode == 914; }},
        {'q', "look 45 left", [] { return view_mode == 901; }},
        {'e', "look 45 right", [] { return view_mode == 902; }},
        {'=', "zoom in", [] { return std::fabs(view_zoom[0] - 1.5f) < 1e-5f; }},
        {'-', "zoom out", [] { return std::fabs(view_zoom[0] - 0.75f) < 1e-5f; }},
        {'p', "pause", [] { return sim_paused == 1; }},
        {'t', "targeting off", [] { return show_targeting == 0; }},
        {'s', "stability augmentation", [] { return ships[0].stab_aug_on == 1; }},
        {'.', "reverse", [] { return ships[0].reverse_mode == 1; }},
        {' ', "fire", [] { return fire_button == 1; }},
        {'i', "thrusters up", [] { return ships[0].timed_command == CMD_UP; }},
        {'k', "thrusters down", [] { return ships[0].timed_command == CMD_DOWN; }},
        {'j', "thrusters left", [] { return ships[0].timed_command == CMD_LEFT; }},
        {'l', "thrusters right", [] { return ships[0].timed_command == CMD_RIGHT; }},
        {'r', "thrusters fore", [] { return ships[0].timed_command == CMD_FORWARD; }},
        {'f', "thrusters aft", [] { return ships[0].timed_command == CMD_BACKWARD; }},
        {'1', "throttle 0", [] { return ships[0].input[IN_THROTTLE] == 0.0f; }},
        {'2', "throttle 0.1", [] { return std::fabs(ships[0].input[IN_THROTTLE] - 0.1f) < 1e-6f; }},
        {'5', "throttle 0.4", [] { return std::fabs(ships[0].input[IN_THROTTLE] - 0.4f) < 1e-6f; }},
        {'9', "throttle 0.8", [] { return std::fabs(ships[0].input[IN_THROTTLE] - 0.8f) < 1e-6f; }},
        {'0', "throttle full", [] { return ships[0].input[IN_THROTTLE] == 1.0f; }},
    };
    for (const Binding& b : table) {
        SetUp();
        ships[0].input[IN_THROTTLE] = 0.55f;
        key(b.key);
        EXPECT_TRUE(b.check()) << "key '" << b.key << "' should give " << b.effect;
    }
}

TEST_F(KeyHook, ThrusterBurstsLastATenthOfASecond) {
    key('l');
    EXPECT_EQ(ships[0].timed_command, CMD_RIGHT);
    EXPECT_NEAR(ships[0].timed_command_until, 50.1, 1e-9);
}

TEST_F(KeyHook, TogglesTurnBackOnTheSecondPress) {
    for (char c : {'p', 't', 's', '.'}) {
        key(c);
        key(c);
    }
    EXPECT_EQ(sim_paused, 0);
    EXPECT_EQ(show_targeting, 1);
    EXPECT_EQ(ships[0].stab_aug_on, 0);
    EXPECT_EQ(ships[0].reverse_mode, 0);
}

TEST_F(KeyHook, JoystickCharactersActAsTypedKeys) {
    APPLICATION_handlekey(2, 'p');
    EXPECT_EQ(sim_paused, 1);
    APPLICATION_handlekey(2, '0');
    EXPECT_EQ(ships[0].input[IN_THROTTLE], 1.0f);
}

TEST_F(KeyHook, FunctionKeysAndUnboundKeysDoNothing) {
    APPLICATION_handlekey(KEY_KIND_FUNCTION, 'p');
    APPLICATION_handlekey(KEY_KIND_FUNCTION, '=');
    APPLICATION_handlekey(KEY_KIND_CHAR, static_cast<signed char>(no_char));
    key('z');
    key('F');
    EXPECT_EQ(sim_paused, 0);
    EXPECT_EQ(view_zoom[0], 1.0f);
    EXPECT_EQ(view_mode, -1);
}

TEST_F(KeyHook, LookStepsWalkRoundTheCockpit) {
    const int left_walk[] = {901, 903, 905, 907, 906, 904, 902, 900};
    for (int expected : left_walk) {
        key('q');
        EXPECT_EQ(view_mode, expected);
        current_view = view_mode;
    }
    const int right_walk[] = {902, 904, 906, 907, 905, 903, 901, 900};
    for (int expected : right_walk) {
        key('e');
        EXPECT_EQ(view_mode, expected);
        current_view = view_mode;
    }
    current_view = VIEW_CHASE;
    key('q');
    EXPECT_EQ(view_mode, 901);
    key('e');
    EXPECT_EQ(view_mode, 902);
}

TEST_F(KeyHook, TabTogglesKeyHelpEverywhere) {
    for (int window : {0, 1, 3}) {
        current_window = window;
        key_help_on = 0;
        APPLICATION_handlekey(KEY_KIND_SPECIAL, KEY_TAB);
        EXPECT_EQ(key_help_on, 1);
        APPLICATION_handlekey(KEY_KIND_SPECIAL, KEY_TAB);
        EXPECT_EQ(key_help_on, 0);
    }
}

TEST_F(KeyHook, ArrowsChooseFittedWeaponsInTheCockpit) {
    ship_designs[0].weapon_type[3] = 1;
    ship_designs[0].weapon_type[4] = 2;
    ships[0].weapon_slot = 3;
    APPLICATION_handlekey(KEY_KIND_SPECIAL, KEY_UP);  // slot 2 is empty
    EXPECT_EQ(ships[0].weapon_slot, 3);
    APPLICATION_handlekey(KEY_KIND_SPECIAL, KEY_DOWN);
    EXPECT_EQ(ships[0].weapon_slot, 4);
    APPLICATION_handlekey(KEY_KIND_SPECIAL, KEY_DOWN);  // slot 5 is empty
    EXPECT_EQ(ships[0].weapon_slot, 4);
    APPLICATION_handlekey(KEY_KIND_SPECIAL, KEY_UP);
    EXPECT_EQ(ships[0].weapon_slot, 3);
    // At the ends of the rack the slot stays.
    ship_designs[0].weapon_type[9] = 1;
    ships[0].weapon_slot = 9;
    APPLICATION_handlekey(KEY_KIND_SPECIAL, KEY_DOWN);
    EXPECT_EQ(ships[0].weapon_slot, 9);
}

TEST_F(KeyHook, ArrowsTurnTheOutsideCamera) {
    current_view = VIEW_ORBIT;
    external_view = 1;
    orbit_angles = {1.0f, 0.0f};
    ships[0].weapon_slot = 0;
    ship_designs[0].weapon_type[1] = 1;
    APPLICATION_handlekey(KEY_KIND_SPECIAL, KEY_UP);
    EXPECT_GT(orbit_angles[1], 0.0f);
    APPLICATION_handlekey(KEY_KIND_SPECIAL, KEY_LEFT);
    EXPECT_GT(orbit_angles[0], 1.0f);
    APPLICATION_handlekey(KEY_KIND_SPECIAL, KEY_DOWN);
    EXPECT_EQ(ships[0].weapon_slot, 0);  // no weapon step in an outside view
}

TEST_F(KeyHook, DesignerKeysMoveTheDesignerCamera) {
    current_window = 1;
    designer_key_gate = -1;
    key('a');
    EXPECT_FLOAT_EQ(designer_camera[3], 1);
    key('d');
    key('d');
    EXPECT_FLOAT_EQ(designer_camera[3], 359);  // headings stay within 0..360
    key('w');
    EXPECT_FLOAT_EQ(designer_camera[4], 359);
    key('s');
    EXPECT_FLOAT_EQ(designer_camera[4], 0);
    key('-');
    EXPECT_FLOAT_EQ(designer_camera[2], 110);
    for (int i = 0; i < 60; ++i) key('=');
    EXPECT_FLOAT_EQ(designer_camera[2], 10);  // not below 10
    APPLICATION_handlekey(KEY_KIND_SPECIAL, KEY_RIGHT);
    EXPECT_FLOAT_EQ(designer_camera[0], 0.2f);
    APPLICATION_handlekey(KEY_KIND_SPECIAL, KEY_DOWN);
    EXPECT_FLOAT_EQ(designer_camera[1], -0.2f);
    key(' ');
    EXPECT_FLOAT_EQ(designer_camera[0], 0);
    EXPECT_FLOAT_EQ(designer_camera[1], 0);
    EXPECT_FLOAT_EQ(designer_camera[2], 100);
    // No flight key acts while the designer takes the keys.
    key('p');
    EXPECT_EQ(sim_paused, 0);
    EXPECT_EQ(view_mode, -1);
}

TEST_F(KeyHook, DesignerGateOpenLetsFlightKeysThrough) {
    current_window = 1;
    designer_key_gate = 0;
    key('w');
    EXPECT_EQ(view_mode, 900);
    EXPECT_FLOAT_EQ(designer_camera[4], 0);
}

TEST_F(KeyHook, TargetStepsWrapByModularArithmetic) {
    world_object_count = 5;
    ships[0].target_kind = TARGET_OBJECT;
    ships[0].target_index = 0;
    key('[');
    EXPECT_EQ(ships[0].target_index, 4);
    key(']');
    key(']');
    EXPECT_EQ(ships[0].target_index, 1);
    ships[0].target_index = 123;  // a stale index from an earlier region still lands in range
    key(']');
    EXPECT_EQ(ships[0].target_index, 4);

    ship_count = 3;
    ships[0].target_kind = TARGET_SHIP;
    ships[0].target_index = 2;
    key(']');
    EXPECT_EQ(ships[0].target_index, 0);  // the player's own slot is part of the cycle
}

TEST_F(KeyHook, TargetStepsWithNothingToStepThroughKeepTheTarget) {
    world_object_count = 0;
    ships[0].target_kind = TARGET_OBJECT;
    ships[0].target_index = 7;
    key('[');
    key(']');
    EXPECT_EQ(ships[0].target_index, 7);
    EXPECT_EQ(ships[0].target_kind, TARGET_OBJECT);
}

// Places an object or ship at an angle off the nose of a ship looking along -z.
void place_off_nose(float pos[3], float degrees, float distance) {
    const float r = degrees * 3.14159265f / 180.0f;
    pos[0] = distance * std::sin(r);
    pos[1] = 0;
    pos[2] = -distance * std::cos(r);
}

TEST_F(KeyHook, ReturnTargetsWhatIsNearestTheLineOfSight) {
    world_object_count = 3;
    world_objects[0].kind = OBJ_HOOP;  // hoops are never targets
    place_off_nose(world_objects[0].pos, 1, 1000);
    world_objects[1].kind = OBJ_ASTEROID;
    place_off_nose(world_objects[1].pos, 20, 1000);
    world_objects[2].kind = OBJ_COMET;
    place_off_nose(world_objects[2].pos, 30, 1000);
    float p[3];
    place_off_nose(p, 10, 2000);
    for (int a = 0; a < 3; ++a) ships[1].pos[a] = p[a];
    key(13);
    EXPECT_EQ(ships[0].target_kind, TARGET_SHIP);
    EXPECT_EQ(ships[0].target_index, 1);

    ships[1].present = 0;  // a ship that is gone is no candidate
    key(13);
    EXPECT_EQ(ships[0].target_kind, TARGET_OBJECT);
    EXPECT_EQ(ships[0].target_index, 1);
}

TEST_F(KeyHook, ReturnWithNoCandidateKeepsTheTarget) {
    ship_count = 1;
    ships[0].target_kind = TARGET_SHIP;
    ships[0].target_index = 0;
    key(13);
    EXPECT_EQ(ships[0].target_kind, TARGET_SHIP);
    EXPECT_EQ(ships[0].target_index, 0);
}

TEST_F(KeyHook, ScreenshotKindOnlyTakesThePeriod) {
    APPLICATION_handlekey(3, 'p');
    EXPECT_EQ(sim_paused, 0);
}

// The key mapping in front of the hook: what a focused text field and the save dialog keep away.
TEST_F(KeyHook, FocusedTextFieldKeepsLettersFromTheHook) {
    active_text_field = 4;
    handle_key_name("w");
    handle_key_name("p");
    EXPECT_EQ(view_mode, -1);
    EXPECT_EQ(sim_paused, 0);
    EXPECT_STREQ(typed_text, "wp");
    // An arrow takes the focus and reaches the hook at once.
    handle_key_name("Tab");
    EXPECT_EQ(active_text_field, -1);
    EXPECT_EQ(key_help_on, 1);
    handle_key_name("w");
    EXPECT_EQ(view_mode, 900);
}

TEST_F(KeyHook, ZoomKeysTakeTheFocusAndZoom) {
    active_text_field = 2;
    handle_key_name("equal");
    EXPECT_EQ(active_text_field, -1);
    EXPECT_FLOAT_EQ(view_zoom[0], 1.5f);
    EXPECT_STREQ(typed_text, "");
}

TEST_F(KeyHook, SaveDialogKeepsEveryKeyFromTheHook) {
    current_window = 999;
    handle_key_name("p");
    handle_key_name("Tab");
    handle_key_name("space");
    EXPECT_EQ(sim_paused, 0);
    EXPECT_EQ(key_help_on, 0);
    EXPECT_EQ(fire_button, 0);
    EXPECT_STREQ(typed_text, "p ");
}

// Shift and the keypad Enter, through the keyboard layout of a real X server (skipped without one).
class ShiftedKeys : public KeyHook {
protected:
    void SetUp() override {
        KeyHook::SetUp();
        display_ = XOpenDisplay(nullptr);
        if (!display_) GTEST_SKIP() << "no X display";
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }
    XKeyEvent press(KeySym symbol, bool shift) const {
        return e2e::key_press_event(display_, symbol, shift ? ShiftMask : 0);
    }
    Display* display_ = nullptr;
};

// A printable key gives what the layout makes of it with the modifiers held (here the server's
// own layout, US on Xvfb); Shift with a letter gives the capital, which the key hook gets in lower case.
TEST_F(ShiftedKeys, ShiftGivesTheLayoutsCharacter) {
    struct Case {
        KeySym symbol;
        bool shift;
        unsigned char character;
    };
    const Case cases[] = {
        {XK_equal, true, '+'},  {XK_minus, true, '_'}, {XK_backslash, true, '|'}, {XK_2, true, '@'},
        {XK_equal, false, '='}, {XK_a, true, 'A'},     {XK_1, true, '!'},         {XK_KP_Enter, false, 13},
        {XK_comma, false, ','}, {XK_semicolon, false, ';'}, {XK_apostrophe, false, '\''},
    };
    for (const Case& c : cases) {
        XKeyEvent e = press(c.symbol, c.shift);
        if (e.keycode == 0) continue;  // the layout lacks the key
        EXPECT_EQ(map_key_event(&e).character, c.character) << XKeysymToString(c.symbol) << " shift " << c.shift;
    }
}

TEST_F(ShiftedKeys, ShiftedKeysReachTheirBindings) {
    XKeyEvent plus = press(XK_equal, true);
    MACIBM_handle_key(&plus);
    EXPECT_EQ(view_mode, 914);
    XKeyEvent at = press(XK_2, true);
    MACIBM_handle_key(&at);
    EXPECT_EQ(view_mode, 912);
    XKeyEvent bar = press(XK_backslash, true);
    MACIBM_handle_key(&bar);
    EXPECT_EQ(view_mode, 910);
    EXPECT_STREQ(typed_text, "@|");  // typed like any other character; '+' takes the focus instead
    // Keypad Enter picks the nearest target and types nothing.
    typed_text[0] = '\0';
    world_object_count = 1;
    world_objects[0].kind = OBJ_TARGET;
    world_objects[0].pos[2] = -100;
    ships[0].target_kind = TARGET_SHIP;
    XKeyEvent enter = press(XK_KP_Enter, false);
    MACIBM_handle_key(&enter);
    EXPECT_EQ(ships[0].target_kind, TARGET_OBJECT);
    EXPECT_EQ(ships[0].target_index, 0);
    EXPECT_STREQ(typed_text, "");
}

// A key press whose key has no symbol in its first column does nothing at all: the press that
// the window hands on is the only way in.
TEST_F(ShiftedKeys, AKeyWithoutASymbolDoesNothing) {
    int min_code = 0, max_code = 0;
    XDisplayKeycodes(display_, &min_code, &max_code);
    XKeyEvent e = press(XK_a, false);
    e.keycode = 0;
    for (int code = min_code; code <= max_code && e.keycode == 0; ++code)
        if (XkbKeycodeToKeysym(display_, static_cast<KeyCode>(code), 0, 0) == NoSymbol)
            e.keycode = static_cast<unsigned>(code);
    if (e.keycode == 0) GTEST_SKIP() << "every key of the layout has a symbol";
    std::strcpy(typed_text, "kept");
    static int hook_calls = 0;
    hook_calls = 0;
    key_hook = [](int, int) { ++hook_calls; };
    MACIBM_handle_key(&e);
    key_hook = APPLICATION_handlekey;
    EXPECT_STREQ(typed_text, "kept");
    EXPECT_EQ(hook_calls, 0);
    EXPECT_EQ(return_pressed, 0);
}

}  // namespace
