// A short session played on the real program: past the notice, a view chosen from the menu bar,
// flying with keys (throttle, thruster bursts, fire), pause, a screenshot through the menu and a
// quit through the menu, which must save the preferences and exit 0.
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <filesystem>
#include <string>
#include <thread>

#include "Astrelle/app_state.h"
#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "support/e2e_menus.h"
#include "support/e2e_program.h"

#include <X11/keysym.h>

using e2e::changed_pixels;

namespace {
namespace fs = std::filesystem;
using e2e::Program;
using e2e::RunFolder;
using e2e::XServer;

using e2e::start_timeout;

using e2e::pause_ms;

// Red pixels (the laser beam's colour) within a rectangle of screen pixels.
int red_pixels(const e2e::Screenshot& s, int x0, int y0, int x1, int y1) {
    int red = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = s.pixel(x, y);
            if (p[0] > 60 && p[0] > p[1] + 40 && p[0] > p[2] + 40) ++red;
        }
    return red;
}

using e2e::MenuLayout;

class PlaySession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    }
    // Opens the bar menu that holds the command and chooses it.
    void choose(const MenuLayout& menus, int command) {
        ASSERT_TRUE(e2e::choose_menu(program, menus, command)) << "no menu item for command " << command;
    }
    void key(KeySym symbol) {
        program.key(symbol);
        pause_ms(150);
    }

    XServer server;
    RunFolder folder{ASTRELLE_RES_ROOT};
    Program program{server, folder, ASTRELLE_BINARY};
};

TEST_F(PlaySession, FliesPausesTakesAScreenshotAndQuitsThroughTheMenu) {
    const MenuLayout menus(folder.resources());
    ASSERT_TRUE(program.start_past_notice()) << program.diagnostics();
    pause_ms(1000);
    key(XK_Tab);  // the key help off, so that it hides nothing below

    // Screenshots polled until the condition holds on one.
    auto screen_shows = [&](const char* name, const std::function<bool(const e2e::Screenshot&)>& condition) {
        return e2e::wait_until(
            [&] {
                const auto shot = program.screenshot(folder.path() / name);
                return shot && condition(*shot);
            },
            15, 0.3);
    };
    // The lower half of the screen, where the outside cameras show the own ship.
    int lx0 = 0, ly0 = 0, lx1 = 0, ly1 = 0;
    program.panel_to_screen(0, 384, lx0, ly0);
    program.panel_to_screen(1024, 0, lx1, ly1);
    const int lower_area = (lx1 - lx0) * (ly1 - ly0);

    // The views are compared on a paused flight, so that only the camera changes the picture (the
    // cameras keep working while the flight is paused).
    key(XK_p);
    // The menu bar opens on the pointer at the top of the screen, and a menu drops down on a click.
    program.move_to_panel(512, 300);
    pause_ms(400);
    // The warship flies and fires until the pause has been taken: wait for a still picture.
    const auto plain = program.wait_for_still_picture(folder.path() / "plain.ppm", lx0, ly0, lx1, ly1, 15);
    ASSERT_TRUE(plain.has_value())
        << "the flight did not pause";
    float tx = 0, ty = 0, ix = 0, iy = 0;
    ASSERT_TRUE(menus.find(909, tx, ty, ix, iy));
    program.move_to_panel(tx, ty);
    pause_ms(300);
    program.click_panel(tx, ty);
    pause_ms(500);
    const auto open = program.screenshot(folder.path() / "menu_open.ppm");
    ASSERT_TRUE(open.has_value());
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    program.panel_to_screen(tx - 40, ty + 9, x0, y0);
    program.panel_to_screen(tx + 160, iy - 20, x1, y1);
    EXPECT_GT(changed_pixels(*plain, *open, x0, y0, x1, y1), (x1 - x0) * (y1 - y0) / 20)
        << "the View menu did not drop down";
    // Chase view: the camera leaves the cockpit and the picture changes.
    program.click_panel(ix, iy);
    program.move_to_panel(512, 300);
    EXPECT_TRUE(screen_shows("chase.ppm", [&](const e2e::Screenshot& s) {
        return changed_pixels(*plain, s, lx0, ly0, lx1, ly1) > lower_area / 10;
    })) << "the chase view chosen from the menu did not change the picture";
    // Back to the forward cockpit view: the picture of the start again (within the 2/255 by which
    // the comet tail laid over from its image may differ from the tail drawn afresh).
    choose(menus, 900);
    program.move_to_panel(512, 300);
    EXPECT_TRUE(screen_shows("cockpit.ppm", [&](const e2e::Screenshot& s) {
        return changed_pixels(*plain, s, lx0, ly0, lx1, ly1, 2) < lower_area / 30;
    })) << "the cockpit view chosen from the menu did not come back";
    key(XK_p);
    ASSERT_TRUE(program.running()) << program.diagnostics();

    // Fly: throttle up, thruster bursts, the targeting display.
    key(XK_9);
    key(XK_l);
    key(XK_j);
    key(XK_i);
    key(XK_t);

    // Fire the laser (the selected weapon): while the space bar is held its beam runs from below
    // the eye to the middle of the screen; it stops when the key is released.
    int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    program.panel_to_screen(502, 368, bx0, by0);
    program.panel_to_screen(522, 218, bx1, by1);
    program.key_down(XK_space);
    EXPECT_TRUE(screen_shows("firing.ppm", [&](const e2e::Screenshot& s) {
        return red_pixels(s, bx0, by0, bx1, by1) > 40;
    })) << "no laser beam while the space bar is held";
    program.key_up(XK_space);
    EXPECT_TRUE(screen_shows("ceased.ppm", [&](const e2e::Screenshot& s) {
        return red_pixels(s, bx0, by0, bx1, by1) < 5;
    })) << "the laser kept firing after the space bar was released";
    // A quick tap fires too (a torpedo would leave on it); the program keeps flying.
    key(XK_space);
    pause_ms(500);

    // Paused, the flight screen stands still.
    program.move_to_panel(512, 300);
    key(XK_p);
    pause_ms(500);
    const auto paused_a = program.screenshot(folder.path() / "paused_a.ppm");
    pause_ms(700);
    const auto paused_b = program.screenshot(folder.path() / "paused_b.ppm");
    ASSERT_TRUE(paused_a && paused_b);
    program.panel_to_screen(0, 700, x0, y0);
    program.panel_to_screen(1024, 0, x1, y1);
    // Only the space dust may twinkle; ships, rocks and the camera stand still.
    const int area = (x1 - x0) * (y1 - y0);
    EXPECT_LT(changed_pixels(*paused_a, *paused_b, x0, y0, x1, y1), area / 100) << "the paused flight moved";
    key(XK_p);

    // A screenshot through the menu lands in the working folder.
    choose(menus, 1200);
    ASSERT_TRUE(program.running()) << program.diagnostics();
    EXPECT_TRUE(e2e::wait_until([&] { return folder.exists("screenshot_0.bmp"); }, 10))
        << "no screenshot" << program.diagnostics();
    // A whole picture of the window: a BMP of its size, written out completely.
    std::string bmp;
    EXPECT_TRUE(e2e::wait_until(
        [&] {
            bmp = folder.read("screenshot_0.bmp");
            return bmp.size() >= 54u + 1024u * 768u * 3u;
        },
        10))
        << "screenshot of " << bmp.size() << " bytes";
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    auto le32 = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(bmp[at]) | static_cast<unsigned char>(bmp[at + 1]) << 8 |
                                static_cast<unsigned char>(bmp[at + 2]) << 16 |
                                static_cast<unsigned char>(bmp[at + 3]) << 24);
    };
    EXPECT_EQ(le32(18), 1024);
    EXPECT_EQ(std::abs(le32(22)), 768);

    // Quit through the menu: no unsaved design, so no question; the run ends in order.
    choose(menus, 316);
    const auto status = program.wait_exit(30);
    if (!status) program.screenshot(folder.path() / "after_quit.ppm");
    ASSERT_TRUE(status.has_value()) << "still running after Quit" << program.diagnostics();
    ASSERT_TRUE(WIFEXITED(*status)) << program.diagnostics();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << program.diagnostics();
    EXPECT_TRUE(fs::exists(folder.resolution_file()));
    const fs::path main_prefs = folder.resources() / "Preferences" / "Astrelle.prf";
    ASSERT_TRUE(fs::exists(main_prefs));
    EXPECT_EQ(fs::file_size(main_prefs), static_cast<std::uintmax_t>(main_prefs_file_bytes));

    // The keys reached the program: the switches they flipped were saved.
    show_targeting = 1;
    key_help_on = 1;
    ASSERT_EQ(io_prefs(PREFS_MAIN, io_read, main_prefs.string()), 1);
    ASSERT_EQ(io_prefs(PREFS_RESOLUTION, io_read, folder.resolution_file().string()), 1);
    EXPECT_EQ(show_targeting, 0) << "'t' did not reach the key hook";
    EXPECT_EQ(key_help_on, 0) << "Tab did not reach the key hook";
    EXPECT_EQ(program.output().find("Corvane Error"), std::string::npos) << program.diagnostics();
}

}  // namespace
