// End to end: the real program flies in the forward cockpit view at 1024 x 768 and 1280 x 1024;
// a first start shows the targeting block whole in the display's middle, clear of the key help; the
// head-up display is on the screen (the frame along the window's edges, the radar in the middle
// of its foot, the rows of flight figures, the weapon list under the frame's top), it is gone in
// the cockpit-point view, and the target marker moves when the target keys choose another target.
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e_program.h"

#include <X11/keysym.h>

namespace {

using e2e::changed_pixels;
using e2e::Program;
using e2e::RunFolder;
using e2e::Screenshot;
using e2e::XServer;

using e2e::pause_ms;

struct HudCase {
    const char* name;
    int width, height;
};

// Window pixels (x from the left, y from the bottom, as the display lays itself out) on a
// screenshot of the window at the screen's top-left corner.
struct WindowPicture {
    const Screenshot& shot;
    int height;
    const unsigned char* at(int x, int y) const { return shot.pixel(x, height - 1 - y); }
    int row(int y) const { return height - 1 - y; }
    int luma(int x, int y) const {
        const unsigned char* p = at(x, y);
        return (p[0] + p[1] + p[2]) / 3;
    }
};

// Rows in which a one-pixel vertical line at column x stands out from both its neighbours: the
// frame is drawn translucent over whatever the scene shows there.
int frame_rows(const WindowPicture& w, int x, int y0, int y1) {
    int rows = 0;
    for (int y = y0; y < y1; ++y)
        if (w.luma(x, y) > w.luma(x - 2, y) + 12 && w.luma(x, y) > w.luma(x + 2, y) + 12) ++rows;
    return rows;
}

struct Blob {
    int count = 0;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    double cx() const { return (x0 + x1) / 2.0; }
    double cy() const { return (y0 + y1) / 2.0; }
};

// The target marker's translucent yellow, over the sky or a grey hull (whose warm lights are
// redder and less saturated).
bool marker_yellow(const unsigned char* p) {
    return p[0] > 100 && p[1] > 100 && std::abs(p[0] - p[1]) < 25 && p[2] + 80 < std::min(p[0], p[1]);
}

// The marker's square is a one-pixel outline; the radar's blips, which climb into the picture
// for ships far above, are filled 4 x 4 boxes. Yellow pixels covered by a wholly yellow 2 x 2
// block are left out, so that the outline alone is measured.
Blob marker_square(const WindowPicture& w, int x0, int y0, int x1, int y1) {
    const int width = x1 - x0, height = y1 - y0;
    std::vector<char> yellow(static_cast<std::size_t>(width) * height, 0), filled(yellow.size(), 0);
    auto at = [&](std::vector<char>& v, int x, int y) -> char& {
        return v[static_cast<std::size_t>(y - y0) * width + (x - x0)];
    };
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) at(yellow, x, y) = marker_yellow(w.at(x, y)) ? 1 : 0;
    for (int y = y0; y + 1 < y1; ++y)
        for (int x = x0; x + 1 < x1; ++x)
            if (at(yellow, x, y) && at(yellow, x + 1, y) && at(yellow, x, y + 1) && at(yellow, x + 1, y + 1))
                at(filled, x, y) = at(filled, x + 1, y) = at(filled, x, y + 1) = at(filled, x + 1, y + 1) = 1;
    Blob b;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (!at(yellow, x, y) || at(filled, x, y)) continue;
            ++b.count;
            b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
        }
    return b;
}

class HudSession : public ::testing::TestWithParam<HudCase> {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    }
    void key(KeySym symbol) {
        program.key(symbol);
        pause_ms(150);
    }
    std::optional<Screenshot> shot(const char* name) { return program.screenshot(folder.path() / name); }

    XServer server;
    RunFolder folder{ASTRELLE_RES_ROOT};
    Program program{server, folder, ASTRELLE_BINARY};
};

TEST_P(HudSession, TheDisplayIsShownAndTheTargetMarkerFollowsTheTargetKeys) {
    const HudCase c = GetParam();
    const int W = c.width, H = c.height;
    if (W != 1024 || H != 768) e2e::write_text_file(folder.resolution_file(), e2e::resolution_file_text(W, H));
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.wait_for_log("max texture size :", e2e::start_timeout)) << program.diagnostics();
    const auto window = program.wait_for_window(10);
    ASSERT_TRUE(window.has_value());
    ASSERT_EQ(window->width, W);
    ASSERT_EQ(window->height, H);
    program.key(XK_Return);  // the start-up notice
    ASSERT_TRUE(program.wait_for_log("lowest free text index=", 30)) << program.diagnostics();
    pause_ms(1000);

    // A first start shows the key help and the targeting block on the first hoop, dead ahead:
    // paused, the pictures with the block and without it differ in the block's box about the
    // display's middle (158 units left of the marker to 176 right, 20 up and down), and the key
    // help beside the weapon list covers none of it.
    key(XK_p);
    const auto with_block = program.wait_for_still_picture(folder.path() / "help_and_block.ppm", 0, 0, W, H);
    ASSERT_TRUE(with_block.has_value()) << "the paused flight did not stand still";
    key(XK_t);  // the targeting block off, so that the marker's square stands alone
    const auto without_block = program.wait_for_still_picture(folder.path() / "help_only.ppm", 0, 0, W, H);
    ASSERT_TRUE(without_block.has_value());
    {
        const WindowPicture a{*with_block, H};
        const int left = W / 2 - 158 - 4, right = W / 2 + 176 + 4, bottom = H / 2 - 20 - 4, top = H / 2 + 20 + 4;
        const int block = changed_pixels(*with_block, *without_block, left, a.row(top), right, a.row(bottom));
        const int all = changed_pixels(*with_block, *without_block, 0, 0, W, H);
        EXPECT_GT(block, 1500) << "the block's texts and box";
        // Its texts in their full yellow, not dimmed under the key help's box.
        int yellow = 0;
        for (int y = bottom; y < top; ++y)
            for (int x = left; x < right; ++x) {
                const unsigned char* p = a.at(x, y);
                if (p[0] > 200 && p[1] > 200 && p[2] < 80) ++yellow;
            }
        EXPECT_GT(yellow, 300) << "the block's texts";
        EXPECT_LT(all - block, W * H / 400) << "the block stands elsewhere";
        // The key help's box: 300 x 190, 135 units in from the frame's right side, 14 below its top.
        const int help_left = W - 10 - 135 - 300, help_bottom = H - 10 - 14 - 190;
        EXPECT_TRUE(help_left > right || help_bottom > top) << "the key help covers the block";
        // Below its title, whose colour pulses from frame to frame.
        const int help_ink = changed_pixels(*with_block, *without_block, help_left, a.row(H - 24 - 20),
                                            help_left + 300, a.row(help_bottom));
        EXPECT_LT(help_ink, 300 * 170 / 200) << "the block under the key help";
    }
    key(XK_p);
    key(XK_Tab);  // the key help off: the marker's neighbourhood stays plain
    pause_ms(700);

    // The first target of a flight is the first hoop of the course, dead ahead.
    const int cx = W / 2, cy = H / 2;
    // Above the radar and inside the side columns.
    const int sx0 = 100, sy0 = 250, sx1 = W - 160, sy1 = H - 100;
    // Screenshots polled until the marker found on one passes the test.
    auto marker_when = [&](const char* name, const std::function<bool(const Blob&)>& test) {
        Blob found;
        e2e::wait_until(
            [&] {
                const auto s = shot(name);
                if (!s) return false;
                found = marker_square(WindowPicture{*s, H}, sx0, sy0, sx1, sy1);
                return found.count > 15 && test(found);
            },
            15, 0.5);
        return found;
    };
    const Blob before = marker_when("ahead.ppm", [](const Blob&) { return true; });
    ASSERT_GT(before.count, 15) << "no target marker" << program.diagnostics();
    EXPECT_LE(before.x1 - before.x0, 12) << "one marker square";
    EXPECT_NEAR(before.cx(), cx, 4);
    EXPECT_NEAR(before.cy(), cy, 4);

    // Six steps on: a hoop of the turn, to the right of the nose and above it.
    for (int i = 0; i < 6; ++i) key(XK_bracketright);
    const Blob after = marker_when("stepped.ppm", [&](const Blob& b) { return b.cx() > before.cx() + 20; });
    EXPECT_GT(after.cx(), before.cx() + 20) << "the marker stayed at " << after.cx() << ", " << after.cy();
    EXPECT_LE(after.x1 - after.x0, 12);
    EXPECT_GT(after.cy(), before.cy() + 5) << "the hoop lies above the nose";
    // And back: the first hoop again.
    for (int i = 0; i < 6; ++i) key(XK_bracketleft);
    const auto at_start = [&](const Blob& b) {
        return std::abs(b.cx() - before.cx()) < 3 && std::abs(b.cy() - before.cy()) < 3;
    };
    const Blob back = marker_when("back.ppm", at_start);
    EXPECT_TRUE(at_start(back)) << "the marker did not come back: " << back.cx() << ", " << back.cy();

    // Paused, the forward view with its display and the cockpit-point view without it differ
    // only by the display, the cockpit and the dust.
    key(XK_p);
    const auto with_hud = program.wait_for_still_picture(folder.path() / "forward.ppm", 0, 0, W, H);
    ASSERT_TRUE(with_hud.has_value()) << "the paused flight did not stand still";
    program.key_down(XK_Shift_L);
    key(XK_equal);  // '+': the cockpit-point view
    program.key_up(XK_Shift_L);
    // Polled until the view has changed: a loaded machine may take a while for the frame.
    std::optional<Screenshot> without;
    e2e::wait_until(
        [&] {
            without = shot("point.ppm");
            return without && frame_rows(WindowPicture{*without, H}, 10, 20, H - 20) < (H - 40) / 10;
        },
        20, 0.3);
    ASSERT_TRUE(without.has_value());
    const WindowPicture a{*with_hud, H}, b{*without, H};

    // The frame along both sides of the window, drawn only with the display.
    EXPECT_GT(frame_rows(a, 10, 20, H - 20), (H - 40) * 6 / 10) << "left side of the frame";
    EXPECT_GT(frame_rows(a, W - 11, 20, H - 20), (H - 40) * 6 / 10) << "right side of the frame";
    EXPECT_LT(frame_rows(b, 10, 20, H - 20), (H - 40) / 10);

    // The radar's plane: 450 units wide at its near edge, centred on the window's middle.
    const int radar_changed = changed_pixels(*with_hud, *without, cx - 225, a.row(205), cx + 225, a.row(45));
    EXPECT_GT(radar_changed, 2000) << "no radar grid";
    const int left_of_radar = changed_pixels(*with_hud, *without, cx - 330, a.row(150), cx - 240, a.row(60));
    EXPECT_LT(left_of_radar, radar_changed / 20) << "the radar is not centred";
    // The player's blip at the radar's centre: a translucent yellow box over whatever the scene
    // shows there (the warship's hull may pass behind it), so red rises over blue where it is.
    int blip = 0;
    for (int y = 130 - 5; y <= 130 + 5; ++y)
        for (int x = cx - 5; x <= cx + 5; ++x) {
            const unsigned char* p = a.at(x, y);
            const unsigned char* q = b.at(x, y);
            if ((p[0] - p[2]) - (q[0] - q[2]) > 60) ++blip;
        }
    EXPECT_GE(blip, 8) << "no blip at the radar's centre";

    // Rows of text: the flight figures at the lower left, the weapon list at the upper right.
    EXPECT_GT(changed_pixels(*with_hud, *without, 15, a.row(100), 200, a.row(20)), 400) << "flight figures";
    // The weapon list hangs from the frame's top: its first rows 183 and 193 units below it.
    EXPECT_GT(changed_pixels(*with_hud, *without, W - 128, a.row(H - 10 - 175), W - 40, a.row(H - 10 - 225)), 100)
        << "weapon list";

    program.signal(SIGTERM);
    const auto status = program.wait_exit(30);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status)) << program.diagnostics();
    EXPECT_EQ(program.output().find("Corvane Error"), std::string::npos) << program.diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Windows, HudSession,
                         ::testing::Values(HudCase{"default", 1024, 768}, HudCase{"large", 1280, 1024}),
                         [](const ::testing::TestParamInfo<HudCase>& info) { return std::string(info.param.name); });

}  // namespace
