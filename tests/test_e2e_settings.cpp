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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e_menus.h"
#include "support/file_bytes.h"
#include "support/e2e_program.h"

namespace {
namespace fs = std::filesystem;
using e2e::Program;
using e2e::RunFolder;
using e2e::XServer;

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Offsets in the main preference file.
constexpr int field_of_view_offset = 53;
constexpr int axis_reverse_offset = 3981;
constexpr int joystick_tab_offset = 5565 + 11108;

using file_bytes::float_at;
using file_bytes::int_at;

class SettingsSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    }
    std::string diagnostics() const {
        return "\nError.out:\n" + folder.read("Error.out") + "\noutput:\n" + program.output();
    }
    // A picture of the screen, also kept under ASTRELLE_SCREENS when that names a folder.
    std::optional<e2e::Screenshot> picture(const std::string& name) {
        const auto shot = program.screenshot(folder.path() / (name + ".ppm"));
        if (const char* keep = std::getenv("ASTRELLE_SCREENS"); keep && shot)
            fs::copy_file(folder.path() / (name + ".ppm"), fs::path(keep) / (name + ".ppm"),
                          fs::copy_options::overwrite_existing);
        return shot;
    }
    void click(float x, float y) {
        program.click_panel(x, y);
        pause_ms(250);
    }

    XServer server;
    RunFolder folder{ASTRELLE_RES_ROOT};
    Program program{server, folder, ASTRELLE_BINARY};
};

TEST_F(SettingsSession, BothWindowsOpenFromTheMenuAndKeepTheirClickedSettings) {
    const e2e::MenuLayout menus(folder.resources());
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.wait_for_log("max texture size :", e2e::start_timeout)) << diagnostics();
    ASSERT_TRUE(program.wait_for_window(10).has_value());
    program.key(XK_Return);  // the start-up notice
    ASSERT_TRUE(program.wait_for_log("lowest free text index=", 30)) << diagnostics();
    pause_ms(800);
    // No joystick on these machines: the scan says so and the run goes on.
    EXPECT_NE(program.output().find("hl_joy: No joystick on /dev/input/js0"), std::string::npos) << diagnostics();

    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    program.panel_to_screen(0, 740, x0, y0);
    program.panel_to_screen(1024, 0, x1, y1);
    program.move_to_panel(900, 20);
    pause_ms(300);
    const auto flight = picture("settings_flight");
    ASSERT_TRUE(flight.has_value());

    // The joystick window: its set-up tab replaces the flight picture.
    ASSERT_TRUE(e2e::choose_menu(program, menus, 604));
    program.move_to_panel(900, 20);
    pause_ms(400);
    const auto joystick = picture("settings_joystick");
    ASSERT_TRUE(joystick.has_value());
    EXPECT_GT(e2e::changed_pixels(*flight, *joystick, x0, y0, x1, y1), (x1 - x0) * (y1 - y0) / 4)
        << "the joystick window did not show" << diagnostics();
    // Reverse the first axis, then look at the null zones and leave the equipment tab chosen.
    click(275, 768 - 110 + 4);
    const auto reversed = picture("settings_joystick_reversed");
    ASSERT_TRUE(reversed.has_value());
    int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    program.panel_to_screen(265, 768 - 100, bx0, by0);
    program.panel_to_screen(285, 768 - 120, bx1, by1);
    EXPECT_GT(e2e::changed_pixels(*joystick, *reversed, bx0, by0, bx1, by1), 10) << "the check box did not turn on";
    click(88 * 1 + 62, 768 - 38);
    picture("settings_joystick_null_zones");
    click(88 * 2 + 62, 768 - 38);
    picture("settings_joystick_equipment");
    program.key(XK_Return);  // back to the flight screen
    pause_ms(400);
    ASSERT_TRUE(program.running()) << diagnostics();

    // The rendering window: three clicks raise the field of view by 0.3 degrees, and the colour
    // depth is chosen from its list.
    ASSERT_TRUE(e2e::choose_menu(program, menus, 605));
    program.move_to_panel(900, 20);
    pause_ms(400);
    const auto rendering = picture("settings_rendering");
    ASSERT_TRUE(rendering.has_value());
    EXPECT_GT(e2e::changed_pixels(*flight, *rendering, x0, y0, x1, y1), (x1 - x0) * (y1 - y0) / 4)
        << "the rendering window did not show" << diagnostics();
    for (int n = 0; n < 3; ++n) click(110 + 35, 280 + 6);
    click(320, 645);  // the list opens with "32 bit colour" on its row ...
    picture("settings_rendering_depth_list");
    click(320, 645 + 18);  // ... and "16 bit colour" on the row above
    program.move_to_panel(900, 20);
    pause_ms(300);
    picture("settings_rendering_changed");
    program.key(XK_Return);
    pause_ms(400);
    ASSERT_TRUE(program.running()) << diagnostics();

    program.signal(SIGTERM);
    const auto status = program.wait_exit(30);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << diagnostics();

    const auto main_file = file_bytes::read((folder.resources() / "Preferences" / "Astrelle.prf").string());
    ASSERT_GE(main_file.size(), 16721u);
    EXPECT_NEAR(float_at(main_file, field_of_view_offset), 45.3f, 1e-4);
    EXPECT_EQ(int_at(main_file, axis_reverse_offset), 1);
    EXPECT_EQ(int_at(main_file, axis_reverse_offset + 4), 0);
    EXPECT_EQ(int_at(main_file, joystick_tab_offset), 2);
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

}  // namespace
