// End to end: screens that stand still are not drawn again until something changes. The start-up
// notice is drawn again when a window that covered it goes; a paused flight stands as one picture
// and answers a key at once.
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <string>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "support/e2e_menus.h"
#include "support/e2e_program.h"

namespace {

using e2e::changed_pixels;
using e2e::Program;
using e2e::RunFolder;
using e2e::XServer;

class StillScreens : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    }
    void TearDown() override {
        if (!program.running()) return;
        program.signal(SIGTERM);
        const auto status = program.wait_exit(30);
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << program.diagnostics();
    }
    // The screen rectangle of a panel rectangle (left, bottom, right, top).
    void screen_box(float left, float bottom, float right, float top, int& x0, int& y0, int& x1, int& y1) const {
        program.panel_to_screen(left, top, x0, y0);
        program.panel_to_screen(right, bottom, x1, y1);
    }

    XServer server;
    RunFolder folder{ASTRELLE_RES_ROOT};
    Program program{server, folder, ASTRELLE_BINARY};
};

TEST_F(StillScreens, TheNoticeIsDrawnAgainWhenAWindowThatCoveredItGoes) {
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.wait_for_log("max texture size :", e2e::start_timeout)) << program.diagnostics();
    ASSERT_TRUE(program.wait_for_window(10).has_value()) << program.diagnostics();
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    screen_box(e2e::box_left, e2e::box_bottom, e2e::box_right, e2e::box_top, x0, y0, x1, y1);
    const std::optional<e2e::Screenshot> notice = program.wait_for_box(folder.path() / "notice.ppm", 20);
    ASSERT_TRUE(notice.has_value()) << "the notice never showed" << program.diagnostics();
    // It stands still: nothing draws it again while nothing happens.
    e2e::pause_ms(500);
    const auto later = program.screenshot(folder.path() / "notice_later.ppm");
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(changed_pixels(*notice, *later, x0, y0, x1, y1), 0);

    // Another program's windows: one over a corner of the program's window, which leaves it partly
    // covered throughout, and one over the box, which then goes. The program learns of the box's
    // return only from the exposure: its visibility stays the same.
    Display* d = server.display();
    auto cover = [&](int x, int y, int w, int h) {
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = WhitePixel(d, DefaultScreen(d));
        const Window c = XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                       0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
        XMapRaised(d, c);
        XSync(d, False);
        return c;
    };
    const Window corner = cover(0, 0, 40, 40);
    e2e::pause_ms(300);
    const Window over_box = cover(x0 - 20, y0 - 20, x1 - x0 + 40, y1 - y0 + 40);
    std::optional<e2e::Screenshot> covered;
    ASSERT_TRUE(e2e::wait_until(
        [&] {
            covered = program.screenshot(folder.path() / "covered.ppm");
            return covered && changed_pixels(*notice, *covered, x0, y0, x1, y1) > (x1 - x0) * (y1 - y0) / 2;
        },
        10, 0.2))
        << "the cover did not show";
    e2e::pause_ms(300);
    XDestroyWindow(d, over_box);
    XSync(d, False);
    std::optional<e2e::Screenshot> uncovered;
    EXPECT_TRUE(e2e::wait_until(
        [&] {
            uncovered = program.screenshot(folder.path() / "uncovered.ppm");
            return uncovered && changed_pixels(*notice, *uncovered, x0, y0, x1, y1) == 0;
        },
        10, 0.2))
        << "the uncovered notice was not drawn again" << program.diagnostics();
    XDestroyWindow(d, corner);
    XSync(d, False);
    EXPECT_TRUE(program.running()) << program.diagnostics();
}

TEST_F(StillScreens, APausedFlightStandsAsOnePictureAndAnswersAKeyAtOnce) {
    ASSERT_TRUE(program.start_past_notice()) << program.diagnostics();
    e2e::pause_ms(500);
    // As on a first start the key list is shown: its title pulses only while the flight runs.
    program.key(XK_p);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    screen_box(0, 0, 1024, 740, x0, y0, x1, y1);
    const auto still = program.wait_for_still_picture(folder.path() / "paused.ppm", x0, y0, x1, y1);
    ASSERT_TRUE(still.has_value()) << "the paused flight did not come to rest" << program.diagnostics();
    e2e::pause_ms(700);
    const auto later = program.screenshot(folder.path() / "paused_later.ppm");
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(changed_pixels(*still, *later, x0, y0, x1, y1), 0) << "nothing on a paused flight moves";

    // The key list (a panel some 300 x 190 units, wherever the display puts it) leaves the still
    // picture as soon as Tab is pressed.
    program.key(XK_Tab);
    std::optional<e2e::Screenshot> unlisted;
    EXPECT_TRUE(e2e::wait_until(
        [&] {
            unlisted = program.screenshot(folder.path() / "key_list_gone.ppm");
            return unlisted && changed_pixels(*still, *unlisted, x0, y0, x1, y1) > 300 * 190 / 4;
        },
        5, 0.1))
        << "the key list did not go" << program.diagnostics();
}

}  // namespace
