// End to end: the boxes of the real program. The start-up notice closes on a click on its button
// (and only there); a fatal error raised once the interface is up is drawn, logged, waits for the
// player and then ends the run abnormally without writing the preference files.
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include <X11/keysym.h>

#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/Graph/hl_graph.h"
#include "support/e2e_menus.h"
#include "support/e2e_program.h"
#include "support/gl_context.h"

using e2e::changed_pixels;

namespace {
namespace fs = std::filesystem;
using e2e::Program;
using e2e::RunFolder;
using e2e::XServer;

using e2e::start_timeout;

using e2e::box_bottom;
using e2e::box_left;
using e2e::box_right;
using e2e::box_top;
// The alert box's button stands centred 18 units above its bottom edge.
constexpr float button_x = 512, button_y = 292;

// The ink of the start-up notice's four lines as the alert box lays them out, drawn here in a context
// of the same size from the run folder's English texts: one flag per pixel of the 1024 x 768 window,
// rows top first. Empty when this process has no display to draw on.
std::vector<bool> expected_notice_ink(const RunFolder& folder) {
    GlContext gl(1024, 768);
    if (!gl.ok()) return {};
    gl.reset_frame();
    const std::string saved_text = text_folder, saved_bitmaps = bitmaps_folder, saved_base = base_folder;
    base_folder = "./";
    text_folder = folder.resources().string() + ":text:";
    bitmaps_folder = (folder.resources() / "bitmaps").string() + "/";
    language = LANGUAGE_ENGLISH;
    fatal_alerts_throw = true;
    OGL_load_sprite_sheet();
    read_ui_text_file();
    MACIBM_open_window(WINDOW_ALERT);
    for (int k = 0; k < 4; ++k)
        OGL_draw_string(37, 10, 185.0f - 40 * k, text_strings[TEXT_NOTICE_FIRST_LINE + k], window_rect[2] - 20,
                        FONT_PROPORTIONAL);
    const std::vector<std::uint8_t> rgb = gl.read_rgb(0, 0, 1024, 768);
    fatal_alerts_throw = false;
    text_folder = saved_text, bitmaps_folder = saved_bitmaps, base_folder = saved_base;
    std::vector<bool> ink(1024 * 768);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            const std::uint8_t* p = &rgb[(static_cast<std::size_t>(767 - y) * 1024 + x) * 3];
            ink[static_cast<std::size_t>(y) * 1024 + x] = std::max({p[0], p[1], p[2]}) > 100;
        }
    return ink;
}

class Alerts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    }
    void start() {
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.wait_for_log("max texture size :", start_timeout)) << program.diagnostics();
        ASSERT_TRUE(program.wait_for_window(10).has_value()) << program.diagnostics();
        program.panel_to_screen(box_left, box_top, x0, y0);
        program.panel_to_screen(box_right, box_bottom, x1, y1);
    }
    bool preference_files_exist() const {
        return fs::exists(folder.resolution_file()) || fs::exists(folder.resources() / "Preferences" / "Astrelle.prf");
    }

    XServer server;
    RunFolder folder{ASTRELLE_RES_ROOT};
    Program program{server, folder, ASTRELLE_BINARY};
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the box on the screen
};

TEST_F(Alerts, NoticeClosesOnAClickOnItsButtonOnly) {
    start();
    const auto notice = program.wait_for_box(folder.path() / "notice.ppm", 20);
    ASSERT_TRUE(notice.has_value()) << "the notice never showed" << program.diagnostics();

    // It shows the first minute's lines (how to turn with the mouse, how to find and target the
    // warship): the light text on the box's dark panel lies where the same lines put their ink.
    const std::vector<bool> ink = expected_notice_ink(folder);
    if (!ink.empty()) {
        int expected = 0, missing = 0, extra = 0;
        for (int y = y0 + 24; y < y1 - 40; ++y)
            for (int x = x0 + 4; x < x1 - 4; ++x) {
                const unsigned char* p = notice->pixel(x, y);
                const bool shown = std::max({p[0], p[1], p[2]}) > 130;
                const bool wanted = ink[static_cast<std::size_t>(y) * 1024 + x];
                expected += wanted;
                missing += wanted && !shown;
                extra += shown && !wanted;
            }
        EXPECT_GT(expected, 3000) << "the notice's lines drew almost nothing";
        EXPECT_LT(missing, expected / 20) << "the notice lacks text of its lines";
        EXPECT_LT(extra, expected / 20) << "the notice shows text its lines do not have";
    }

    // A click on the box beside the button leaves the notice waiting.
    program.click_panel(button_x - 150, button_y + 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    program.move_to_panel(button_x - 150, button_y + 100);
    const auto still = program.screenshot(folder.path() / "still.ppm");
    ASSERT_TRUE(still.has_value());
    // Only the button may change its look under the pointer; the rest of the box stands.
    int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    program.panel_to_screen(box_left, box_top, bx0, by0);
    program.panel_to_screen(box_right, button_y + 20, bx1, by1);
    EXPECT_EQ(changed_pixels(*notice, *still, bx0, by0, bx1, by1), 0) << "a click beside the button closed it";
    ASSERT_TRUE(program.running()) << program.diagnostics();

    // On its button the notice gives way to the flight screen.
    program.click_panel(button_x, button_y);
    const int box_pixels = (x1 - x0) * (y1 - y0);
    std::optional<e2e::Screenshot> flight;
    EXPECT_TRUE(e2e::wait_until(
        [&] {
            flight = program.screenshot(folder.path() / "flight.ppm");
            return flight && changed_pixels(*notice, *flight, x0, y0, x1, y1) > box_pixels / 4;
        },
        30, 0.3))
        << "the notice did not close on its button" << program.diagnostics();
    ASSERT_TRUE(program.running()) << program.diagnostics();

    program.signal(SIGTERM);
    const auto status = program.wait_exit(30);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << program.diagnostics();
}

// A region that asks for one hoop more than the object table holds.
std::string overfull_region() {
    std::ostringstream text;
    text << "I\n1 version\n";
    for (int i = 0; i < 10000; ++i) text << "HOOP 0 0 " << -400 - 10 * i << " 0 0 0 50\n";
    text << "END\n";
    return text.str();
}

TEST_F(Alerts, FatalErrorAfterStartUpIsDrawnLoggedAndEndsTheRunWithoutSaving) {
    folder.write("Astrelle Resources/regions/default.reg", overfull_region());
    start();
    ASSERT_TRUE(program.wait_for_box(folder.path() / "notice.ppm", 20).has_value()) << program.diagnostics();
    program.key(XK_Return);  // the notice; the region loads after it

    ASSERT_TRUE(program.wait_for_log("Too many objects!", 30)) << program.diagnostics();
    // The entry: the source and line, then the four lines of the alert.
    const std::string log = folder.read("Error.out");
    const std::size_t entry = log.find("file: init, line: ");
    ASSERT_NE(entry, std::string::npos) << log;
    std::istringstream lines(log.substr(entry));
    std::string line;
    std::getline(lines, line);
    EXPECT_GT(line.size(), std::string("file: init, line: ").size()) << "no line number: " << line;
    std::getline(lines, line);
    EXPECT_EQ(line, "Too many objects!");
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(std::getline(lines, line)) << "the entry has fewer than four lines";
        EXPECT_EQ(line, "") << "line " << k + 2;
    }

    // The box is drawn with its one line of text (the notice before it had four) and waits for
    // the player; nothing is saved meanwhile.
    int lx0 = 0, l1y0 = 0, lx1 = 0, l1y1 = 0, l3y0 = 0, l3y1 = 0;
    program.panel_to_screen(box_left + 5, box_bottom + 200, lx0, l1y0);
    program.panel_to_screen(box_right - 5, box_bottom + 170, lx1, l1y1);
    program.panel_to_screen(box_left + 5, box_bottom + 120, lx0, l3y0);
    program.panel_to_screen(box_right - 5, box_bottom + 85, lx1, l3y1);
    std::optional<e2e::Screenshot> box;
    EXPECT_TRUE(e2e::wait_until(
        [&] {
            box = program.screenshot(folder.path() / "fatal.ppm");
            return box && box->brightest(lx0, l1y0, lx1, l1y1) > 150 && box->brightest(lx0, l3y0, lx1, l3y1) < 100;
        },
        20, 0.3))
        << "the fatal alert was not drawn" << program.diagnostics();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(program.running()) << "the run ended before the alert was accepted" << program.diagnostics();
    EXPECT_FALSE(preference_files_exist());

    // Accepting it ends the run by abort, without writing either preference file.
    program.key(XK_Return);
    const auto status = program.wait_exit(30);
    ASSERT_TRUE(status.has_value()) << "still running after the fatal alert was accepted" << program.diagnostics();
    ASSERT_TRUE(WIFSIGNALED(*status)) << "exited with " << (WIFEXITED(*status) ? WEXITSTATUS(*status) : -1)
                                      << program.diagnostics();
    EXPECT_EQ(WTERMSIG(*status), SIGABRT);
    EXPECT_FALSE(preference_files_exist()) << "a fatal error saved the preferences";
    // The box was drawn, so nothing went to standard output.
    EXPECT_EQ(program.output().find("Corvane Error:"), std::string::npos) << program.output();
}

}  // namespace
