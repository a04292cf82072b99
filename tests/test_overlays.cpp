// The last overlays: the G-load wash as a function of load and time and its coverage of wide and
// tall windows, the steering cue at the window's centre, and the data-output rows on screen.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "Astrelle/app_state.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/overlays.h"
#include "Common/Files/io_prefs.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_dataout.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/Graph/hl_graph.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "support/flight_screen.h"
#include "support/gl_context.h"

namespace {

TEST(GLoadWash, LevelsFollowTheLoadWithALag) {
    saved_state_block.g_wash_enabled = 1;
    first_frame = 0;
    overlay_flash_level = 0;
    g_effects = {0, 0, 0, 0};
    // Pushing to -3.5 g aims the red-out at 1; each frame closes dt of the gap.
    float a = update_g_wash(-3.5f, 0.1f);
    EXPECT_NEAR(g_effects[0], 0.1f, 1e-6f);
    EXPECT_NEAR(a, 0.1f, 1e-6f);
    for (int k = 1; k < 10; ++k) a = update_g_wash(-3.5f, 0.1f);
    EXPECT_NEAR(g_effects[0], 1 - std::pow(0.9f, 10.0f), 1e-5f);
    // Pulling 8.5 g aims the black-out at 0.5 while the red-out fades.
    g_effects = {0, 0, 0, 0};
    for (int k = 0; k < 200; ++k) a = update_g_wash(8.5f, 0.1f);
    EXPECT_NEAR(g_effects[1], 0.5f, 1e-4f);
    EXPECT_NEAR(a, 0.5f, 1e-4f);
    // Between the limits nothing builds up.
    g_effects = {0, 0, 0, 0};
    EXPECT_EQ(update_g_wash(3.0f, 0.1f), 0.0f);
    // The first frame after a restart clears the levels.
    g_effects = {0.7f, 0.3f, 0.2f, 0};
    first_frame = 1;
    EXPECT_EQ(update_g_wash(-5.0f, 0.1f), 0.0f);
    first_frame = 0;
    // Switched off, nothing is ever drawn.
    saved_state_block.g_wash_enabled = 0;
    for (int k = 0; k < 50; ++k) a = update_g_wash(-10.0f, 0.1f);
    EXPECT_EQ(a, 0.0f);
    // A load that is not a number leaves no lasting cover.
    saved_state_block.g_wash_enabled = 1;
    a = update_g_wash(std::numeric_limits<float>::quiet_NaN(), 0.1f);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(update_g_wash(0.0f, 0.1f), 0.0f);
    saved_state_block.g_wash_enabled = 0;
}

// The flight screen of a window of the given size, as the window switch leaves it.
void flight_screen(GlContext& gl, float r = 0, float g = 0, float b = 0) {
    gl.reset_frame(r, g, b);
    open_flight_screen(gl.width(), gl.height());
}

class OverlaysTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
        gl_ = std::make_unique<GlContext>(GetParam().first, GetParam().second);
        if (!gl_->ok()) GTEST_SKIP() << "no GLX context";
        fill_constant_tables();
        OGL_fill_colour_table();
        out_dat_screen.fill(0);
        use_ip.fill(0);
        mouse_yoke = 0;
        joystick_active = 0;
        first_frame = 0;
        time_step = 0.08f;
        ships[0] = ShipState{};
        g_effects = {0, 0, 0, 0};
        saved_state_block.g_wash_enabled = 0;
    }
    void TearDown() override { saved_state_block.g_wash_enabled = 0; }
    bool red(int x, int y) {
        const auto p = gl_->pixel(x, y);
        return p[0] > 200 && p[1] < 40 && p[2] < 40;
    }
    std::unique_ptr<GlContext> gl_;
};

TEST_P(OverlaysTest, WashCoversTheWholeWindow) {
    const int w = gl_->width(), h = gl_->height();
    saved_state_block.g_wash_enabled = 1;
    joystick_active = 1;  // no cross in the middle
    ships[0].g_load = -10;
    g_effects = {1, 0, 0, 0};
    flight_screen(*gl_);
    draw_overlays();
    glFinish();
    const int xs[] = {0, 1, w / 2, w - 2, w - 1};
    const int ys[] = {0, 1, h / 2, h - 2, h - 1};
    for (int x : xs)
        for (int y : ys) EXPECT_TRUE(red(x, y)) << x << ", " << y << " of " << w << " x " << h;
}

TEST_P(OverlaysTest, NoWashWhileSwitchedOff) {
    joystick_active = 1;
    ships[0].g_load = -10;
    flight_screen(*gl_);
    for (int k = 0; k < 20; ++k) draw_overlays();
    glFinish();
    EXPECT_EQ(gl_->count_ink(0, 0, gl_->width(), gl_->height()), 0);
}

TEST_P(OverlaysTest, SteeringCueStandsAtTheWindowCentre) {
    const int cx = gl_->width() / 2, cy = gl_->height() / 2;
    flight_screen(*gl_);
    draw_overlays();
    glFinish();
    // The cross alone: ink at the centre, none where the yoke box would be.
    EXPECT_GT(gl_->count_ink(cx - 6, cy - 6, 13, 13), 8);
    EXPECT_EQ(gl_->count_ink(cx - 101, cy - 101, 4, 4), 0);

    mouse_yoke = 1;
    flight_screen(*gl_);
    draw_overlays();
    glFinish();
    // The box's corners, 30 units along each side from them; the sides open between.
    for (const int x : {cx - 100, cx + 99})
        for (const int y : {cy - 100, cy + 99}) {
            EXPECT_GE(gl_->count_ink(std::min(x, x - 29 * (x > cx)), y, 30, 1), 28) << x << ", " << y << " across";
            EXPECT_GE(gl_->count_ink(x, std::min(y, y - 29 * (y > cy)), 1, 30), 28) << x << ", " << y << " up";
        }
    EXPECT_EQ(gl_->count_ink(cx - 101, cy - 60, 4, 120), 0) << "left side open";
    EXPECT_EQ(gl_->count_ink(cx + 97, cy - 60, 4, 120), 0) << "right side open";
    EXPECT_EQ(gl_->count_ink(cx - 60, cy + 97, 120, 4), 0) << "top open";

    // A joystick or a master machine takes the steering: no cue.
    mouse_yoke = 0;
    for (int who = 0; who < 2; ++who) {
        joystick_active = who == 0;
        use_ip[15] = who == 1;
        flight_screen(*gl_);
        draw_overlays();
        glFinish();
        EXPECT_EQ(gl_->count_ink(cx - 6, cy - 6, 13, 13), 0) << who;
    }
}

TEST_P(OverlaysTest, ScreenRowsStackFromTheTopLeftInRowOrder) {
    joystick_active = 1;
    const int h = gl_->height();
    flight_screen(*gl_, 1, 1, 1);
    draw_overlays();
    glFinish();
    EXPECT_EQ(gl_->count_ink(0, 0, gl_->width(), h), 0) << "no row flagged, nothing drawn";

    out_dat_screen[1] = 1;
    out_dat_screen[3] = 1;
    out_dat_screen[150] = 1;  // beyond the table: takes no place
    flight_screen(*gl_, 1, 1, 1);
    draw_overlays();
    glFinish();
    // Screen slot 0 spans y 713..744 and slot 1 675..706 of the logical screen, raised by the
    // extra height, from x 73 to 358 of the window (inside the flight screen's frame and right of
    // the G meter); nothing stands in slot 2, nor left of the rows.
    const int lift = h - 768;
    EXPECT_GT(gl_->count_ink(80, 720 + lift, 200, 20), 3900);
    EXPECT_GT(gl_->count_ink(80, 682 + lift, 200, 20), 3900);
    EXPECT_EQ(gl_->count_ink(80, 644 + lift, 200, 20), 0);
    EXPECT_EQ(gl_->count_ink(0, 0, 73, h), 0);
}

TEST_P(OverlaysTest, ReplayTimeLineScrubsAndChoosesTransportButtons) {
    joystick_active = 1;
    const int w = gl_->width(), h = gl_->height();
    const float left = (w - 1024) / 2.0f, top = static_cast<float>(h);
    replay_range = {0, 100};
    replay_events = {{20, "hoop"}, {21, "target"}};
    replay_mode = 7;
    sim_time = 50;
    OGL_set_colour(40, 1, 1, 1);  // taken from the sprite sheet in the program
    flight_screen(*gl_);
    mouse_pos[0] = mouse_pos[1] = -100;
    mouse_clicked = mouse_held = 0;
    draw_overlays();
    glFinish();
    // The cursor at the middle of the bar, the play button lit.
    EXPECT_GT(gl_->count_ink(static_cast<int>(left + 510), h - 62, 3, 10), 5);
    EXPECT_GT(gl_->count_ink(static_cast<int>(left + 547), h - 40, 12, 10), 20);

    // A click on fast forward chooses it; button 0 shares its place with pause and loses.
    mouse_pos[0] = left + 576;
    mouse_pos[1] = top - 35;
    mouse_clicked = 1;
    draw_overlays();
    EXPECT_EQ(replay_mode, 8);
    mouse_pos[0] = left + 512;
    draw_overlays();
    EXPECT_EQ(replay_mode, 5);
    mouse_clicked = 0;

    // Holding the button on the bar moves the time.
    mouse_held = 1;
    mouse_pos[0] = left + 10 + 1003 * 0.25f;
    mouse_pos[1] = top - 60;
    draw_overlays();
    EXPECT_NEAR(sim_time, 25.0, 0.01);
    mouse_pos[0] = left - 50;  // outside the bar: nothing moves
    draw_overlays();
    EXPECT_NEAR(sim_time, 25.0, 0.01);
    mouse_held = 0;
    replay_mode = 0;
    replay_events.clear();
}

TEST(SkyTint, AddsWithinTheRange) {
    for (auto& t : sky_tint_colours) t[0] = t[1] = t[2] = 0.5f;
    tint_table.fill(250);
    tint_sky_colors(0.7f, -0.7f, 0.1f, 0);
    EXPECT_EQ(sky_tint_colours[0][0], 1.0f);
    EXPECT_EQ(sky_tint_colours[2][1], 0.0f);
    EXPECT_FLOAT_EQ(sky_tint_colours[2][2], 0.6f);
    EXPECT_EQ(sky_tint_colours[3][0], 0.5f) << "the four more only with all";
    EXPECT_EQ(tint_table[0], 255);
    EXPECT_EQ(tint_table[1], 71);
    tint_sky_colors(0.1f, 0.1f, 0.1f, 1);
    EXPECT_FLOAT_EQ(sky_tint_colours[6][0], 0.6f);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, OverlaysTest,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1280, 1024)));

}  // namespace
