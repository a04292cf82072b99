// End to end: the real program flies for a few seconds, and the captured window shows the scene:
// the star field, the key-help panel and ship geometry, not a blank screen.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>

#include "Astrelle/app_state.h"
#include "Astrelle/ship_design.h"
#include "Common/GenH/hl_string.h"
#include "support/e2e_program.h"
#include "support/large_design.h"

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

// The heaviest ship there is, as the player's own in an empty region: the program draws it
// from the orbit camera, keeps drawing as its wheels turn, and quits cleanly.
TEST(EndToEndFlight, ALargeDesignFliesAndIsDrawn) {
    XServer server;
    if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    RunFolder folder{ASTRELLE_RES_ROOT};
    folder.write("Astrelle Resources/regions/default.reg", "I\n1 version\nEND\n");
    make_large_design(ship_designs[0]);
    strcpy_checked((folder.resources() / "spaceships" / "hornet.spa").string(), ship_file_paths[0]);
    ASSERT_EQ(ship_file_io(999, 0), 1);

    Program program{server, folder, ASTRELLE_BINARY};
    ASSERT_TRUE(program.start_past_notice()) << program.output();
    e2e::pause_ms(500);
    program.key(XK_Tab);        // the key help off
    program.key(XK_backslash);  // the second orbit camera
    int x0, y0, x1, y1;
    program.panel_to_screen(0, 740, x0, y0);
    program.panel_to_screen(1024, 0, x1, y1);
    const int area = (x1 - x0) * (y1 - y0);
    auto sunlit = [&](const e2e::Screenshot& s) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = s.pixel(x, y);
                n += (p[0] > 60 && p[1] > 60 && p[2] > 60) ? 1 : 0;
            }
        return n;
    };
    // The camera starts close to the hull, which fills the view; out from there, step by step,
    // until the ship stands clear of the edges, lighting a good part of the view.
    std::optional<e2e::Screenshot> first;
    int lit = 0;
    ASSERT_TRUE(e2e::wait_until(
        [&] {
            first = program.screenshot(folder.path() / "large.ppm");
            lit = first ? sunlit(*first) : 0;
            return lit > area / 2;
        },
        60, 0.5))
        << "no hull close up: sunlit pixels " << lit << program.output();
    for (int step = 0; step < 200 && lit > area / 2; ++step) {
        program.key(XK_minus);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        first = program.screenshot(folder.path() / "large.ppm");
        lit = first ? sunlit(*first) : area;
    }
    ASSERT_TRUE(first.has_value());
    EXPECT_LE(lit, area / 2) << "the camera did not move out" << program.output();
    EXPECT_GE(lit, area / 40) << "the ship is not drawn" << program.output();
    // The wheels turn and the flames flicker: later frames differ.
    const bool moving = e2e::wait_until(
        [&] {
            const auto later = program.screenshot(folder.path() / "large_later.ppm");
            return later && e2e::changed_pixels(*first, *later, x0, y0, x1, y1) > 200;
        },
        30, 0.5);
    EXPECT_TRUE(moving) << "the picture stood still";
    ASSERT_TRUE(program.running()) << program.output();

    program.signal(SIGTERM);
    const auto status = program.wait_exit(60);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status)) << program.output();
}

// The default region's comet tail, which the program draws once into an image and lays over
// the frames after: it shows where it lies at rest, holds still while paused, and stays in place
// while the ship flies on (the image drawn again, or the tail afresh, as the eye moves).
TEST(EndToEndFlight, TheCometTailStaysInPlaceAsTheShipFliesOn) {
    XServer server;
    if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    RunFolder folder{ASTRELLE_RES_ROOT};
    Program program{server, folder, ASTRELLE_BINARY};
    ASSERT_TRUE(program.start_past_notice()) << program.output();
    e2e::pause_ms(500);
    program.key(XK_Tab);  // the key help off
    // The tail streams down the right of the forward view, past the asteroid field.
    int x0, y0, x1, y1;
    program.panel_to_screen(640, 600, x0, y0);
    program.panel_to_screen(1024, 0, x1, y1);
    auto is_tail = [](const unsigned char* p) { return p[2] > 30 && p[2] > p[0] + 8; };  // the tail's blue
    auto tail_pixels = [&](const e2e::Screenshot& s) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += is_tail(s.pixel(x, y)) ? 1 : 0;
        return n;
    };
    std::optional<e2e::Screenshot> rest;
    int at_rest = 0;
    ASSERT_TRUE(e2e::wait_until(
        [&] {
            rest = program.screenshot(folder.path() / "tail_rest.ppm");
            at_rest = rest ? tail_pixels(*rest) : 0;
            return at_rest > (x1 - x0) * (y1 - y0) / 10;
        },
        20, 0.5))
        << "no comet tail: " << at_rest << " blue pixels" << program.output();

    program.key(XK_p);  // pause: the view stands still, frame after frame from the same image
    e2e::pause_ms(500);
    const auto paused = program.screenshot(folder.path() / "tail_paused.ppm");
    e2e::pause_ms(300);
    const auto paused_later = program.screenshot(folder.path() / "tail_paused_later.ppm");
    ASSERT_TRUE(paused && paused_later);
    // The tail's pixels stay as they were (the head-up display's shimmering marks cross it).
    int tail_changed = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* a = paused->pixel(x, y);
            const unsigned char* b = paused_later->pixel(x, y);
            if (is_tail(a) && is_tail(b) && (a[0] != b[0] || a[1] != b[1] || a[2] != b[2])) ++tail_changed;
        }
    EXPECT_LE(tail_changed, (x1 - x0) * (y1 - y0) / 1000);
    program.key(XK_p);

    program.key(XK_3);  // a third of the throttle: the eye travels
    for (int i = 0; i < 4; ++i) {
        e2e::pause_ms(700);
        const auto flying = program.screenshot(folder.path() / ("tail_flying_" + std::to_string(i) + ".ppm"));
        ASSERT_TRUE(flying.has_value());
        const int now = tail_pixels(*flying);
        EXPECT_GT(now, at_rest * 7 / 10) << "frame " << i;
        EXPECT_LT(now, at_rest * 13 / 10) << "frame " << i;
    }
    ASSERT_TRUE(program.running()) << program.output();
    program.signal(SIGTERM);
    const auto status = program.wait_exit(30);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status)) << program.output();
}

}  // namespace
