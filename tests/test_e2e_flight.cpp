// End to end: the real program flies for a few seconds, and the captured window shows the scene:
// the star field, the key-help panel and ship geometry, not a blank screen.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "support/e2e_program.h"

namespace {

using e2e::Program;
using e2e::RunFolder;
using e2e::XServer;

struct scene_census {
    int star_pixels = 0;    // bright pixels standing alone on black
    int surface_pixels = 0; // lit pixels with lit neighbours: bodies and ships
};

// Counts over the panel rectangle (screen pixels x0..x1, y0..y1), leaving out the key-help box.
scene_census census(const e2e::Screenshot& s, int x0, int y0, int x1, int y1, int hx0, int hy0, int hx1, int hy1) {
    scene_census c;
    auto lit = [&](int x, int y) {
        const unsigned char* p = s.pixel(x, y);
        return p[0] > 12 || p[1] > 12 || p[2] > 12;
    };
    for (int y = y0 + 1; y < y1 - 1; ++y) {
        for (int x = x0 + 1; x < x1 - 1; ++x) {
            if (x >= hx0 && x <= hx1 && y >= hy0 && y <= hy1) continue;
            if (!lit(x, y)) continue;
            int neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && lit(x + dx, y + dy)) ++neighbours;
            if (neighbours == 0) ++c.star_pixels;
            if (neighbours >= 5) ++c.surface_pixels;
        }
    }
    return c;
}

TEST(EndToEndFlight, FliesAndDrawsTheScene) {
    XServer server;
    if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    RunFolder folder{ASTRELLE_RES_ROOT};
    Program program{server, folder, ASTRELLE_BINARY};
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.wait_for_log("max texture size :", 60)) << program.output();
    ASSERT_TRUE(program.wait_for_window(10).has_value());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    program.key(XK_Return);  // the start-up notice
    // A few seconds of flight.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    ASSERT_TRUE(program.running()) << program.output();

    int x0, y0, x1, y1, hx0, hy0, hx1, hy1;
    program.panel_to_screen(0, 740, x0, y0);  // below the menu bar's strip
    program.panel_to_screen(1024, 0, x1, y1);
    program.panel_to_screen(352, 555, hx0, hy0);
    program.panel_to_screen(652, 285, hx1, hy1);
    std::optional<e2e::Screenshot> shot;
    scene_census c;
    const bool drawn = e2e::wait_until(
        [&] {
            shot = program.screenshot(folder.path() / "flight.ppm");
            if (!shot) return false;
            c = census(*shot, x0, y0, x1, y1, hx0, hy0, hx1, hy1);
            return c.star_pixels > 40 && c.surface_pixels > 200;
        },
        20, 1.0);
    EXPECT_TRUE(drawn) << "stars " << c.star_pixels << ", surfaces " << c.surface_pixels;
    // The key help is on by default: its panel is drawn over the scene.
    ASSERT_TRUE(shot.has_value());
    EXPECT_GT(shot->brightest(hx0, hy0, hx1, hy1), 40);

    program.signal(SIGTERM);
    const auto status = program.wait_exit(30);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status)) << program.output();
}

}  // namespace
