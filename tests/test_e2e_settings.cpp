// The joystick and rendering settings windows on the real program: opened from the menu bar,
// drawn, changed with clicks, closed with Return, and their settings found in the preference
// files the run leaves.
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e_menus.h"
#include "support/e2e_program.h"
#include "support/file_bytes.h"
#include "support/prefs_layout.h"

namespace {
namespace fs = std::filesystem;
using e2e::Program;
using e2e::RunFolder;
using e2e::XServer;

using e2e::pause_ms;

using file_bytes::float_at;
using file_bytes::int_at;

class SettingsSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    }
    // A picture of the screen, also kept under ASTRELLE_SCREENS when that names a folder. A busy
    // machine may fail a capture now and then: it is tried again.
    std::optional<e2e::Screenshot> picture(const std::string& name) {
        std::optional<e2e::Screenshot> shot;
        for (int attempt = 0; attempt < 5 && !shot; ++attempt) {
            if (attempt) pause_ms(300);
            shot = program.screenshot(folder.path() / (name + ".ppm"));
        }
        if (const char* keep = std::getenv("ASTRELLE_SCREENS"); keep && shot)
            fs::copy_file(folder.path() / (name + ".ppm"), fs::path(keep) / (name + ".ppm"),
                          fs::copy_options::overwrite_existing);
        return shot;
    }
    // Pixels of a panel rectangle that differ between two pictures.
    int changed(const e2e::Screenshot& a, const e2e::Screenshot& b, float left, float bottom, float right,
                float top) const {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        program.panel_to_screen(left, top, x0, y0);
        program.panel_to_screen(right, bottom, x1, y1);
        return e2e::changed_pixels(a, b, x0, y0, x1, y1);
    }
    // Acts, then polls pictures until at least `pixels` of the panel rectangle differ from the
    // picture before: a loaded machine may draw the next frame late, and a second click that lands
    // in the same frame as the first would count once.
    std::optional<e2e::Screenshot> act_until_changed(const std::string& name, const std::function<void()>& act,
                                                    float left, float bottom, float right, float top, int pixels) {
        const auto before = picture(name + "_before");
        if (!before) return std::nullopt;
        act();
        std::optional<e2e::Screenshot> after;
        const bool seen = e2e::wait_until(
            [&] {
                after = picture(name);
                return after && changed(*before, *after, left, bottom, right, top) >= pixels;
            },
            30, 0.4);
        if (!seen) return std::nullopt;
        return after;
    }
    // A click that counts: the pointer rests on the spot until the program has surely run a frame
    // (it reads the pointer when the frame runs), then leaves, so that no hover help covers what
    // the click changed; a click that changed nothing within the wait is given again.
    std::optional<e2e::Screenshot> click_until_changed(const std::string& name, float x, float y, float left,
                                                      float bottom, float right, float top, int pixels = 10) {
        program.move_to_panel(900, 20);
        pause_ms(300);
        const auto before = picture(name + "_before");
        if (!before) return std::nullopt;
        for (int attempt = 0; attempt < 3; ++attempt) {
            program.click_panel(x, y);
            pause_ms(500);
            program.move_to_panel(900, 20);
            std::optional<e2e::Screenshot> after;
            if (e2e::wait_until(
                    [&] {
                        after = picture(name);
                        return after && changed(*before, *after, left, bottom, right, top) >= pixels;
                    },
                    12, 0.4))
                return after;
        }
        return std::nullopt;
    }
    // Chooses a menu command until the screen shows it took (a menu opened under load may miss the
    // item click once).
    std::optional<e2e::Screenshot> open_from_menu(const e2e::MenuLayout& menus, int command, const std::string& name) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto shot = act_until_changed(
                name,
                [&] {
                    e2e::choose_menu(program, menus, command);
                    program.move_to_panel(900, 20);
                },
                0, 0, 1024, 700, 1024 * 700 / 4);
            if (shot) return shot;
        }
        return std::nullopt;
    }

    XServer server;
    RunFolder folder{ASTRELLE_RES_ROOT};
    Program program{server, folder, ASTRELLE_BINARY};
};

TEST_F(SettingsSession, BothWindowsOpenFromTheMenuAndKeepTheirClickedSettings) {
    const e2e::MenuLayout menus(folder.resources());
    ASSERT_TRUE(program.start_past_notice()) << program.diagnostics();
    pause_ms(800);
    // No joystick on these machines: the scan says so and the run goes on.
    EXPECT_NE(program.output().find("hl_joy: No joystick on /dev/input/js0"), std::string::npos)
        << program.diagnostics();

    program.move_to_panel(900, 20);
    pause_ms(300);

    // The joystick window: its set-up tab replaces the flight picture.
    ASSERT_TRUE(open_from_menu(menus, 604, "settings_joystick"))
        << "the joystick window did not show" << program.diagnostics();
    // Reverse the first axis, then look at the null zones and leave the equipment tab chosen.
    EXPECT_TRUE(click_until_changed("settings_joystick_reversed", 275, 768 - 110 + 4, 265, 648, 285, 668))
        << "the check box did not turn on";
    EXPECT_TRUE(click_until_changed("settings_joystick_null_zones", 88 * 1 + 62, 768 - 38, 10, 100, 400, 745, 200));
    EXPECT_TRUE(click_until_changed("settings_joystick_equipment", 88 * 2 + 62, 768 - 38, 10, 100, 400, 745, 200));
    ASSERT_TRUE(act_until_changed(
        "settings_back_to_flight", [&] { program.key(XK_Return); }, 0, 0, 1024, 700, 1024 * 700 / 4))
        << "Return did not close the joystick window" << program.diagnostics();

    // The rendering window: three clicks raise the field of view by 0.3 degrees, and the colour
    // depth is chosen from its list.
    ASSERT_TRUE(open_from_menu(menus, 605, "settings_rendering")) << "the rendering window did not show"
                                                                   << program.diagnostics();
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(click_until_changed("settings_rendering_view_" + std::to_string(n), 110 + 35, 280 + 6, 110, 274,
                                        150, 290, 3))
            << "click " << n << " on the field of view";
    // The list opens with "32 bit colour" on its own row and "16 bit colour" on the row above.
    // The pop-up is a menu: the pointer stays on it from the click that opens it to the choice.
    auto click_here = [&](float x, float y) { return [&, x, y] { program.click_panel(x, y); }; };
    ASSERT_TRUE(act_until_changed("settings_rendering_depth_list", click_here(320, 645), 280, 640, 370, 680, 20));
    EXPECT_TRUE(act_until_changed("settings_rendering_changed", click_here(320, 645 + 18), 280, 640, 370, 680, 20));
    ASSERT_TRUE(act_until_changed(
        "settings_back_again", [&] { program.key(XK_Return); }, 0, 0, 1024, 700, 1024 * 700 / 4))
        << "Return did not close the rendering window" << program.diagnostics();
    ASSERT_TRUE(program.running()) << program.diagnostics();

    program.signal(SIGTERM);
    const auto status = program.wait_exit(30);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << program.diagnostics();

    const auto main_file = file_bytes::read((folder.resources() / "Preferences" / "Astrelle.prf").string());
    ASSERT_GE(main_file.size(), 16721u);
    EXPECT_NEAR(float_at(main_file, prefs_layout::field_of_view), 45.3f, 1e-4);
    EXPECT_EQ(int_at(main_file, prefs_layout::axis_reverse), 1);
    EXPECT_EQ(int_at(main_file, prefs_layout::axis_reverse + 4), 0);
    EXPECT_EQ(int_at(main_file, prefs_layout::joystick_tab), 2);
    // The resolution file holds width, height, depth ... after its two header lines.
    std::istringstream resolution(folder.read("Astrelle Resources/Preferences/Astrelle Resolution.prf"));
    std::string header, version;
    std::getline(resolution, header);
    std::getline(resolution, version);
    int width = 0, height = 0, depth = 0;
    resolution >> width >> height >> depth;
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(depth, 16) << "the depth chosen from the list was not kept";
}

TEST_F(SettingsSession, ACentreClickSwitchesTheMouseYoke) {
    ASSERT_TRUE(program.start_past_notice()) << program.diagnostics();
    pause_ms(800);
    program.key(XK_Tab);  // the key help off: it would cover the middle of the screen
    pause_ms(300);
    program.key(XK_p);  // paused, only the yoke's box changes the picture

    // The yoke's box (200 units around the centre) shows while the yoke is on.
    const float box_left = 412, box_bottom = 284;
    ASSERT_TRUE(click_until_changed("yoke_on", 512, 384, box_left - 2, box_bottom - 2, box_left + 200, box_bottom + 2, 40))
        << "no yoke box after a click in the middle" << program.diagnostics();
    ASSERT_TRUE(click_until_changed("yoke_off", 512, 384, box_left - 2, box_bottom - 2, box_left + 200, box_bottom + 2, 40))
        << "the yoke box stayed after a second click" << program.diagnostics();
    ASSERT_TRUE(click_until_changed("yoke_on_again", 512, 384, box_left - 2, box_bottom - 2, box_left + 200,
                                    box_bottom + 2, 40));

    ASSERT_TRUE(program.running()) << program.diagnostics();
}

}  // namespace
