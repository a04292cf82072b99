// The joystick and rendering settings windows drawn frame by frame with a scripted mouse: every
// control edits its own setting, showing a window changes none, and the settings the windows edit
// come back from the preference files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init.h"
#include "Astrelle/init_resources.h"
#include "Astrelle/settings_screens.h"
#include "Common/Files/io_prefs.h"
#include "Common/GenC/hl_math_fun.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/Graph/hl_btn.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "support/resource_gl_test.h"

namespace {

// Drives window 4 (joystick) and window 5 (rendering) through the program's shared variables.
// frame() places the mouse and draws one window once; the window code edits the settings during
// that draw, so a test can compare them as soon as the call returns. The idle, step and choose
// helpers all end in frame(). SetUp must give the shared settings known values first, and the
// table-driven tests call it again for each case so that no edit carries over. The weather test at
// the end uses neither the fixture nor a window.
class SettingsScreens : public ResourceGlTest {
protected:
    void SetUp() override {
        ResourceGlTest::SetUp();
        // A skip in the base set-up returns only from the base method; without this line the
        // OpenGL work below would run with no context.
        if (IsSkipped()) return;
        fatal_alerts_throw = true;
        gui_ready = 0;  // the calibration notice prints instead of running its modal box
        language = LANGUAGE_ENGLISH;
        read_ui_text_file();
        OGL_load_sprite_sheet();
        // A menu, pop-up or grabbed slider left by an earlier test could take the clicks meant for
        // the controls under test.
        open_menu = -1;
        popup_list_id = popup_chosen_id = 0;
        slider_grabbed = 0;
        mouse_clicked = mouse_held = mouse_released = 0;
        key_hook = [](int, int) {};
        for (int& f : timer_flags) f = 0;
        // Settings as a first run leaves them.
        screen_setup[0] = 5;
        screen_setup[1] = 1024;
        screen_setup[2] = 768;
        screen_setup[3] = 32;
        max_time_step = 0.08f;
        field_of_view = 45;
        view_offset = {0, 0, 0};
        frustum_shift = {0, 0};
        screen_rotated = {0, 0};
        asteroid_ratios[0] = asteroid_ratios[1] = asteroid_ratios[2] = 1.0f;
        monitor_count = 0;
        monitor_field = {1, 1};
        monitor_offsets = {0, 0, 0};
        equipment_switch = {0, 0, 0};
        saved_state_block.joystick_tab = 0;
        axis_function.fill(0);
        axis_reverse.fill(0);
        button_function.fill(0);
        button_now.fill(0);
        button_prev.fill(0);
        axis_value.fill(0);
        JOY_reset_calibration(-1);
        null_zone = {0, 0, 0};
        std::fill(std::begin(joy_controls), std::end(joy_controls), 0.0f);
        selected_joy_button = 0;
        // A fixed step in place of measured time makes the null zones fade by the same amount on
        // every run.
        window_time_step = 0.02f;
        // Changing an asteroid ratio reloads the region, so the path must name a file that puts
        // objects in the world.
        strcpy_checked(regions_folder + "default.reg", region_file_path);
    }
    // Both flags are shared by the whole test program; this runs after a failed test too.
    void TearDown() override {
        fatal_alerts_throw = false;
        gui_ready = 0;
    }

    // One frame of a window: the mouse as the frame loop leaves it, then the screen.
    static void frame(int window, float x, float y, bool click = false) {
        gl().reset_frame(0.12f, 0.12f, 0.14f);
        // Opening only on a change lets a test go back and forth between windows 4 and 5 without
        // doing it by hand, and keeps an open window's state from frame to frame.
        if (current_window != window) MACIBM_open_window(window);
        mouse_pos[0] = x;
        mouse_pos[1] = y;
        mouse_clicked = click ? 1 : 0;
        mouse_held = click ? 1 : 0;
        help_text.clear();
        if (window == 4) joystick_window();
        else rendering_window();
        // A click lasts exactly one frame; left set, it would act again in the next draw.
        mouse_clicked = mouse_held = 0;
    }
    // A frame with the pointer far from every control.
    static void idle(int window) { frame(window, 1000, 5); }
    // A click on the upper half of a number field's last digit: one step up.
    static void step_up(int window, float x, float y, int digits) { frame(window, x + 10.0f * digits - 5, y + 6, true); }
    static void step_down(int window, float x, float y, int digits) {
        frame(window, x + 10.0f * digits - 5, y - 1, true);
    }
    // A choice list reports the item as chosen from its pop-up in the next frame it is drawn.
    static void choose(int window, float x, float y, int item) {
        // The pop-up knows its list by position: x + 1024 * y, so the list at (320, 645) has the
        // id 660800. The coordinates must be exactly those the window draws the list at, or the
        // choice is not picked up.
        popup_chosen_id = static_cast<int>(x + 1024 * y);
        popup_chosen_item = item;
        idle(window);
    }

    // Keeps a picture of the window when ASTRELLE_SCREENS names a folder, for looking at.
    static void keep_picture(const std::string& name) {
        const char* dir = std::getenv("ASTRELLE_SCREENS");
        if (!dir) return;
        const auto rgb = gl().read_rgb(0, 0, gl().width(), gl().height());
        std::ofstream out(std::filesystem::path(dir) / (name + ".ppm"), std::ios::binary);
        out << "P6\n" << gl().width() << " " << gl().height() << "\n255\n";
        // The pixels come with the bottom row first while a PPM file starts at the top, so the
        // rows are written in reverse.
        for (int y = gl().height() - 1; y >= 0; --y)
            out.write(reinterpret_cast<const char*>(&rgb[static_cast<std::size_t>(y) * gl().width() * 3]),
                      gl().width() * 3);
    }
};

// One click on a number field: where it is, which way it steps, and the variable that must then
// hold the expected value.
struct field_case {
    const char* name;
    float x, y;
    int digits;
    bool up;
    float* setting;
    float expected;
};

TEST_F(SettingsScreens, EveryRenderingFieldEditsItsOwnSetting) {
    // The expected values show what one step of the last digit is worth: 1 pixel of window size,
    // 0.1 degree, 0.01 of a shift or ratio. The frame rate field edits a time step through its
    // inverse: 0.08 s is 12.5 frames per second, one step up is 12.6, stored as 1 / 12.6.
    const std::vector<field_case> cases = {
        {"window width", 110, 650, 4, true, &screen_setup[1], 1025},
        {"window width held at 1024", 110, 650, 4, false, &screen_setup[1], 1024},
        {"window height", 180, 650, 4, true, &screen_setup[2], 769},
        {"field of view", 110, 280, 4, true, &field_of_view, 45.1f},
        {"frame rate", 120, 230, 3, true, &max_time_step, 1 / 12.6f},
        {"view heading", 370, 280, 4, true, &view_offset[1], 0.1f},
        {"view pitch", 370, 230, 4, false, &view_offset[0], -0.1f},
        {"view roll", 370, 180, 4, true, &view_offset[2], 0.1f},
        {"lateral shift", 430, 280, 3, true, &frustum_shift[1], 0.01f},
        {"vertical shift", 430, 230, 3, false, &frustum_shift[0], -0.01f},
        {"asteroid number", 200, 550, 3, false, &asteroid_ratios[0], 0.99f},
    };
    for (const auto& c : cases) {
        SetUp();
        idle(5);
        std::vector<float> before;
        // Taken after the first draw, so the comparison below sees only what the click did.
        for (const auto& other : cases) before.push_back(*other.setting);
        if (c.up) step_up(5, c.x, c.y, c.digits);
        else step_down(5, c.x, c.y, c.digits);
        EXPECT_NEAR(*c.setting, c.expected, 1e-5) << c.name;
        // The window width is in the table twice, so entries are told apart by their variable, not
        // by their index.
        for (std::size_t k = 0; k < cases.size(); ++k)
            if (cases[k].setting != c.setting) {
                EXPECT_EQ(*cases[k].setting, before[k]) << c.name << ": " << cases[k].name;
            }
    }
    keep_picture("rendering_window");
}

TEST_F(SettingsScreens, RenderingCheckBoxesAndListsEditTheirSettings) {
    frame(5, 700, 284, true);
    EXPECT_EQ(screen_rotated[0], 1);
    EXPECT_EQ(screen_rotated[1], 0);
    frame(5, 700, 234, true);
    EXPECT_EQ(screen_rotated[1], 1);
    // The texture list stores the item number itself, while the colour depth list turns items 0
    // and 1 into 16 and 32 bits.
    choose(5, 170, 692, 2);
    EXPECT_EQ(screen_setup[0], 2.0f);  // the next flight frame reloads the textures
    choose(5, 320, 645, 0);
    EXPECT_EQ(screen_setup[3], 16.0f);
    choose(5, 320, 645, 1);
    EXPECT_EQ(screen_setup[3], 32.0f);
}

TEST_F(SettingsScreens, ShowingTheRenderingWindowChangesNoSetting) {
    // Values that lie outside what the window's controls offer, as older files may hold them.
    screen_setup[0] = 9;
    screen_setup[1] = 9999;
    screen_setup[3] = 24;
    max_time_step = 0.001f;
    field_of_view = 170;
    view_offset = {-200, 200, 0};
    asteroid_ratios[0] = 0.1f;
    for (int n = 0; n < 3; ++n) idle(5);
    EXPECT_EQ(screen_setup[0], 9.0f);
    EXPECT_EQ(screen_setup[1], 9999.0f);
    EXPECT_EQ(screen_setup[3], 24.0f);
    EXPECT_EQ(max_time_step, 0.001f);
    EXPECT_EQ(field_of_view, 170.0f);
    EXPECT_EQ(view_offset[0], -200.0f);
    EXPECT_EQ(view_offset[1], 200.0f);
    EXPECT_EQ(asteroid_ratios[0], 0.1f);
    // A depth of 24 shows as 16-bit colour and is written only when a choice is made.
    choose(5, 320, 645, 1);
    EXPECT_EQ(screen_setup[3], 32.0f);
    // An edit starts from the value the field shows.
    step_down(5, 110, 280, 4);
    // The field shows 170 as its limit of 160, and one step down gives 159.9. Floats near 160 lie
    // about 0.000015 apart, so the tolerance is wider than elsewhere.
    EXPECT_NEAR(field_of_view, 159.9f, 1e-4);
}

TEST_F(SettingsScreens, AnAsteroidRatioReloadsTheRegionOnlyWhenAClickChangesIt) {
    struct ratio_case {
        const char* name;
        float y;
        int ratio;
        float start;
        bool up;
        float expected;
        bool reloads;
    };
    // The ratios run from 0.5 to 2. A click that pushes against either end changes nothing and so
    // must not cost a reload.
    const ratio_case cases[] = {
        {"number up", 550, 0, 1.0f, true, 1.01f, true},
        {"size down", 500, 1, 1.0f, false, 0.99f, true},
        {"detail down", 450, 2, 1.0f, false, 0.99f, true},
        {"number at its top", 550, 0, 2.0f, true, 2.0f, false},
        {"size at its bottom", 500, 1, 0.5f, false, 0.5f, false},
    };
    for (const auto& c : cases) {
        SetUp();
        asteroid_ratios[static_cast<std::size_t>(c.ratio)] = c.start;
        idle(5);
        // With the world emptied first, any object found after the click can only come from a
        // reload.
        clear_world();
        ASSERT_EQ(world_object_count, 0);
        if (c.up) step_up(5, 200, c.y, 3);
        else step_down(5, 200, c.y, 3);
        EXPECT_NEAR(asteroid_ratios[static_cast<std::size_t>(c.ratio)], c.expected, 1e-5) << c.name;
        EXPECT_EQ(world_object_count > 0, c.reloads) << c.name;
        // Merely drawing again reloads nothing.
        clear_world();
        idle(5);
        EXPECT_EQ(world_object_count, 0) << c.name;
    }
}

TEST_F(SettingsScreens, JoystickTabsAndTheSetUpPanel) {
    idle(4);
    keep_picture("joystick_setup");
    const float h = window_rect[3];
    // The reverse box of axis 3 and the function list of axis 5.
    frame(4, 275, h - 110 - 28 * 3 + 4, true);
    EXPECT_EQ(axis_reverse[3], 1);
    EXPECT_EQ(axis_reverse[2] + axis_reverse[4], 0);
    // Axes 5 and 6 get a made-up range each, to show that a new function on one clears that range
    // alone.
    axis_min[5] = -100;
    axis_max[5] = 100;
    axis_min[6] = -50;
    axis_max[6] = 50;
    choose(4, 50, h - 110 - 28 * 5, AXIS_THROTTLE);
    EXPECT_EQ(axis_function[5], AXIS_THROTTLE);
    EXPECT_EQ(axis_min[5], axis_min_reset);  // a new function starts a new calibration
    EXPECT_EQ(axis_max[6], 50.0f);
    choose(4, 50, h - 110 - 28 * 6, 0);  // the same function again: the range stays
    EXPECT_EQ(axis_max[6], 50.0f);
    // The last function code of the choices is 26.
    choose(4, 50, h - 110 - 28 * 7, 26);
    EXPECT_EQ(axis_function[7], 26);

    // The button grid selects a button by a click or by its press on the stick; the radio
    // buttons set the selected button's function.
    frame(4, 350 + 40 * 1, h - 80 - 17 * 2, true);  // button 42
    EXPECT_EQ(selected_joy_button, 42);
    frame(4, 480, h - 100 - 19 * 6 + 4, true);
    EXPECT_EQ(button_function[42], BUTTON_FIRE);
    // Button 117 was up in the previous state, so this counts as a fresh press and moves the
    // selection without the mouse.
    button_now[117] = 1;
    idle(4);
    EXPECT_EQ(selected_joy_button, 117);
    // The radio rows are 19 pixels apart and the row number is the function code, here 15. Button
    // 42 must keep its own function, since only the selected button is edited.
    frame(4, 480, h - 100 - 19 * 15 + 4, true);
    EXPECT_EQ(button_function[117], 15);
    EXPECT_EQ(button_function[42], BUTTON_FIRE);

    // The calibration button empties every range and tells how to calibrate.
    axis_min[0] = -3;
    axis_max[0] = 3;
    testing::internal::CaptureStdout();
    // With gui_ready at 0 the notice goes to standard output, where the capture picks it up.
    frame(4, 188, h - 78, true);
    const std::string notice = testing::internal::GetCapturedStdout();
    EXPECT_EQ(axis_min[0], axis_min_reset);
    EXPECT_EQ(axis_max[0], axis_max_reset);
    EXPECT_NE(notice.find(text_strings[591]), std::string::npos) << notice;

    // The tabs.
    frame(4, 88 * 1 + 62, h - 38, true);
    EXPECT_EQ(saved_state_block.joystick_tab, 1);
    frame(4, 88 * 2 + 62, h - 38, true);
    EXPECT_EQ(saved_state_block.joystick_tab, 2);
}

TEST_F(SettingsScreens, NullZonesFollowTheJitterAtRestAndFade) {
    saved_state_block.joystick_tab = 1;
    window_time_step = 0.02f;
    for (int n = 0; n < 20; ++n) {
        // The sign flips every frame, so the zone has to follow the size of the deflection. Each
        // new swing brings it back to 0.03, which is why no fading shows until the stick rests.
        joy_controls[0] = n % 2 ? 0.03f : -0.03f;
        idle(4);
    }
    EXPECT_NEAR(null_zone[0], 0.03f, 1e-6);
    EXPECT_EQ(null_zone[1], 0.0f);
    keep_picture("joystick_null_zones");
    joy_controls[0] = 0;
    idle(4);
    // At a step of 0.02 s each frame at rest keeps 0.98 of the zone: 0.03, then 0.0294, then
    // 0.028812.
    EXPECT_NEAR(null_zone[0], 0.03f * 0.98f, 1e-6);
    idle(4);
    EXPECT_NEAR(null_zone[0], 0.03f * 0.98f * 0.98f, 1e-6);
    joy_controls[1] = -1;
    joy_controls[2] = 0.5f;
    idle(4);
    // Full and half deflection both stop at the upper limit of 0.2, so holding the stick over
    // cannot widen the zone further.
    EXPECT_EQ(null_zone[1], 0.2f);
    EXPECT_EQ(null_zone[2], 0.2f);
    // Comparisons with NaN are false, so a plain maximum could keep it for good; the zone must
    // recover from the deflection, still 0.5 here, and end at the limit again.
    null_zone[2] = std::nanf("");
    idle(4);
    EXPECT_EQ(null_zone[2], 0.2f);
}

TEST_F(SettingsScreens, EquipmentTabEditsItsSwitchesAndMonitorSetUp) {
    saved_state_block.joystick_tab = 2;
    idle(4);
    keep_picture("joystick_equipment");
    frame(4, 160, 634, true);
    EXPECT_EQ(equipment_switch[1], 1);
    EXPECT_EQ(equipment_switch[0] + equipment_switch[2], 0);
    // These fields hold whole numbers: one click adds or takes 1, so the field sizes go from 1 to
    // 2 and the offsets from 0 to 1 or -1.
    step_up(4, 180, 85, 1);
    EXPECT_EQ(monitor_count, 1);
    step_up(4, 300, 85, 4);
    EXPECT_EQ(monitor_field[0], 2);
    step_up(4, 355, 85, 4);
    EXPECT_EQ(monitor_field[1], 2);
    step_down(4, 150, 35, 3);
    EXPECT_EQ(monitor_offsets[0], -1.0f);
    step_up(4, 200, 35, 3);
    EXPECT_EQ(monitor_offsets[1], 1.0f);
    step_up(4, 250, 35, 3);
    EXPECT_EQ(monitor_offsets[2], 1.0f);
    // Showing the tab with stored values beyond the fields' ranges keeps them.
    monitor_count = 9;
    monitor_field[0] = 5000;
    idle(4);
    EXPECT_EQ(monitor_count, 9);
    EXPECT_EQ(monitor_field[0], 5000);
}

TEST_F(SettingsScreens, SettingsEditedInTheWindowsComeBackFromThePreferenceFiles) {
    // The process number keeps parallel runs apart, and explicit paths keep the test away from the
    // user's own preference files.
    const auto dir = std::filesystem::temp_directory_path() / ("astrelle_settings_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string main_path = (dir / "main.prefs").string();
    const std::string res_path = (dir / "resolution.prefs").string();

    const float h = window_rect[3];
    idle(4);
    frame(4, 275, h - 110 + 4, true);
    choose(4, 50, h - 110 - 28, AXIS_YAW);
    frame(4, 350, h - 80 - 17 * 3, true);
    frame(4, 480, h - 100 - 19 * 9 + 4, true);
    // The tab is a saved setting as well as the way to reach the monitor fields; it is read back
    // below as 2.
    saved_state_block.joystick_tab = 2;
    step_up(4, 180, 85, 1);
    step_up(4, 300, 85, 4);
    step_down(4, 250, 35, 3);
    step_up(5, 110, 650, 4);
    choose(5, 320, 645, 0);
    step_up(5, 110, 280, 4);
    step_down(5, 370, 180, 4);
    step_up(5, 430, 280, 3);
    step_down(5, 200, 500, 3);
    // Two of the edits are checked before saving, so that a click that missed is not mistaken for
    // a fault in the files.
    ASSERT_EQ(axis_reverse[0], 1);
    ASSERT_EQ(button_function[3], 9);

    ASSERT_EQ(io_prefs(PREFS_MAIN, io_write, main_path), 1);
    ASSERT_EQ(io_prefs(PREFS_RESOLUTION, io_write, res_path), 1);
    // Each edited setting gets a different value before the read; otherwise the values still in
    // memory would pass even if the files gave nothing back.
    axis_reverse.fill(0);
    axis_function.fill(0);
    button_function.fill(0);
    saved_state_block.joystick_tab = 0;
    monitor_count = 0;
    monitor_field = {1, 1};
    monitor_offsets = {0, 0, 0};
    field_of_view = 45;
    view_offset = {0, 0, 0};
    frustum_shift = {0, 0};
    asteroid_ratios[1] = 1;
    screen_setup[1] = 1024;
    screen_setup[3] = 32;
    ASSERT_EQ(io_prefs(PREFS_MAIN, io_read, main_path), 1);
    ASSERT_EQ(io_prefs(PREFS_RESOLUTION, io_read, res_path), 1);

    EXPECT_EQ(axis_reverse[0], 1);
    EXPECT_EQ(axis_function[1], AXIS_YAW);
    EXPECT_EQ(button_function[3], 9);
    EXPECT_EQ(saved_state_block.joystick_tab, 2);
    EXPECT_EQ(monitor_count, 1);
    EXPECT_EQ(monitor_field[0], 2);
    EXPECT_EQ(monitor_offsets[2], -1.0f);
    EXPECT_NEAR(field_of_view, 45.1f, 1e-5);
    EXPECT_NEAR(view_offset[2], -0.1f, 1e-5);
    EXPECT_NEAR(frustum_shift[1], 0.01f, 1e-5);
    EXPECT_NEAR(asteroid_ratios[1], 0.99f, 1e-5);
    EXPECT_EQ(screen_setup[1], 1025.0f);
    EXPECT_EQ(screen_setup[3], 16.0f);
    std::filesystem::remove_all(dir);
}

TEST(DeflectionFacilities, WeatherKindValueAndAmountLimit) {
    weather_kind = {4, 0};
    // Kind 4 has a value of its own, while kind 0 and the indices 2 and -1, outside the two
    // entries, give 0.
    EXPECT_FLOAT_EQ(weather_kind_value(0), 152.04f);
    EXPECT_EQ(weather_kind_value(1), 0.0f);
    EXPECT_EQ(weather_kind_value(2), 0.0f);
    EXPECT_EQ(weather_kind_value(-1), 0.0f);
    weather_amount = {1.5f, 0.5f};
    weather_amount_limit(1);
    // 1.5 is cut to 1, and 0.5, already within the limit, stays.
    EXPECT_EQ(weather_amount[0], 1.0f);
    EXPECT_EQ(weather_amount[1], 0.5f);
    weather_kind = {0, 0};
    weather_amount = {0.5f, 0.25f};
    weather_amount_limit(0);  // both above 0: the first kind rises twice
    EXPECT_EQ(weather_kind[0], 2);
    EXPECT_EQ(weather_amount[0], 0.5f);
    weather_kind = {5, 0};
    weather_amount = {3, 3};
    weather_amount_limit(0);
    // With both amounts above 0 again, kind 5 does not rise any further.
    EXPECT_EQ(weather_kind[0], 5);
    // No fixture restores these shared variables, so the test zeroes them itself.
    weather_kind = {0, 0};
    weather_amount = {0, 0};
}

}  // namespace
