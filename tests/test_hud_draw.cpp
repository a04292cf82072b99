// The head-up display drawn under Xvfb: the target marker lands on the target's picture at the
// default field of view and at 90, no other view draws it or turns damage into failures, and on a
// large window the frame spans the window while the radar and the diagram keep to its middle.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/hud.h"
#include "Astrelle/init_world.h"
#include "Astrelle/trajectory.h"
#include "Astrelle/world_render.h"
#include "Common/Files/io_prefs.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "sim_fixture.h"
#include "support/flight_screen.h"
#include "support/resource_gl_test.h"

namespace {

constexpr double pi = 3.14159265358979323846;

struct pixel_box {
    int count = 0;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    float cx() const { return (x0 + x1) / 2.0f; }
    float cy() const { return (y0 + y1) / 2.0f; }
};

// The bounding box of the pixels of a window rectangle (x, y from the bottom) that pass the test.
pixel_box find(const GlContext& gl, int x, int y, int w, int h,
               const std::function<bool(int, int, int)>& test) {
    const auto rgb = gl.read_rgb(x, y, w, h);
    pixel_box b;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const std::size_t k = (static_cast<std::size_t>(j) * w + i) * 3;
            if (!test(rgb[k], rgb[k + 1], rgb[k + 2])) continue;
            ++b.count;
            b.x0 = std::min(b.x0, x + i), b.x1 = std::max(b.x1, x + i);
            b.y0 = std::min(b.y0, y + j), b.y1 = std::max(b.y1, y + j);
        }
    return b;
}

bool yellow(int r, int g, int b) { return r > 100 && g > 100 && b < 80; }
bool red(int r, int g, int b) { return r > 150 && g < 80 && b < 80; }
bool frame_grey(int r, int g, int b) { return r > 40 && r < 100 && std::abs(r - g) < 8 && std::abs(r - b) < 8; }

// The player alone at the origin, nose along -z, with an empty design (nothing of it is drawn)
// and a hull of 100; the frame loop's globals as the flight screen leaves them.
void lone_player() {
    reset_simulation();
    ship_count = 1;
    ShipState& s = ships[0];
    s.present = 1;
    s.attitude_trig[TRIG_COS_HEADING] = s.attitude_trig[TRIG_COS_PITCH] = s.attitude_trig[TRIG_COS_ROLL] = 1;
    ship_designs[0].max_hull = 100;
    s.hull = 100;
    first_frame = 0;
    key_help_on = 0;
    use_ip.fill(0);
    show_targeting = 0;
    field_of_view = 45;
    frustum_shift = {0, 0};
    view_offset = {0, 0, 0};
    monitor_offsets = {0, 0, 0};
}

// The target bearings as the physics step leaves them.
void aim_figures(ShipState& s, const float p[3]) {
    float rel[3];
    for (int k = 0; k < 3; ++k) rel[k] = static_cast<float>(p[k] - s.pos[k]);
    float b[3];
    world_to_body(s.attitude_trig, rel, b);
    s.target_distance = std::sqrt(rel[0] * rel[0] + rel[1] * rel[1] + rel[2] * rel[2]);
    s.target_elevation = std::atan2(-b[1], -b[2]) * deg_per_rad;
    s.target_azimuth = std::atan2(-b[0], -b[2]) * deg_per_rad;
    s.target_reverse[0] = std::atan2(b[1], b[2]) * deg_per_rad;
    s.target_reverse[1] = std::atan2(b[0], b[2]) * deg_per_rad;
}

class HudDraw : public ResourceGlTest {
protected:
    void SetUp() override {
        ResourceGlTest::SetUp();
        if (IsSkipped()) return;
        OGL_load_sprite_sheet();
        lone_player();
    }
    void TearDown() override { fatal_alerts_throw = false; }

    void frame(int view) {
        view_mode = view;
        gl().reset_frame();
        draw_world();
        glFinish();
    }
};

TEST_F(HudDraw, TargetMarkerLandsOnTheTargetAtBothFieldsOfView) {
    // A target object 10 degrees right of the nose, 1 km ahead.
    const float a = static_cast<float>(10 * pi / 180);
    build_hoop(OBJ_TARGET, 1000 * std::sin(a), 0, -1000 * std::cos(a), 0, 0, 0, 25);
    ShipState& s = ships[0];
    s.target_kind = TARGET_OBJECT;
    s.target_index = 0;
    aim_figures(s, world_objects[0].pos);
    ASSERT_NEAR(s.target_azimuth, -10, 1e-3);

    for (const float fov : {45.0f, 90.0f}) {
        SCOPED_TRACE(testing::Message() << "field of view " << fov);
        field_of_view = fov;
        frame(900);
        const float expected_x = 512 + static_cast<float>(std::tan(a)) * 512 * 90 / fov;
        // Above the radar, round the expected place.
        const int x = static_cast<int>(expected_x) - 80, y = 384 - 80;
        const pixel_box target = find(gl(), x, y, 160, 160, red);
        const pixel_box marker = find(gl(), x, y, 160, 160, yellow);
        ASSERT_GT(target.count, 40) << "the target's outline";
        ASSERT_GT(marker.count, 20) << "the target marker";
        EXPECT_LT(marker.x1 - marker.x0, 12) << "one square, not a smear";
        EXPECT_NEAR(target.cx(), expected_x, 2.5);
        EXPECT_NEAR(marker.cx(), target.cx(), 3);
        EXPECT_NEAR(marker.cy(), target.cy(), 3);
    }
}

TEST_F(HudDraw, OnlyTheForwardViewDrawsTheDisplayAndTurnsDamageIntoFailures) {
    ShipState& s = ships[0];
    s.hull = 0;
    const auto frame_column = [&] { return find(gl(), 10, 20, 1, 720, frame_grey).count; };
    for (const int view : {901, 907, 909, 910, 912, 914}) {
        SCOPED_TRACE(view);
        for (int i = 0; i < 3; ++i) frame(view);
        EXPECT_LT(frame_column(), 30);
        for (int k = 0; k < failure_flags; ++k) ASSERT_EQ(s.failure[k], 0) << "flag " << k;
    }
    for (int i = 0; i < 5; ++i) frame(900);
    EXPECT_GT(frame_column(), 600) << "the frame's left side";
    int set = 0;
    for (const int f : s.failure) set += f != 0;
    EXPECT_GE(set, 1);
    EXPECT_LE(set, 5) << "one failure a frame at most";
    // The failure texts are drawn in the right column, in red.
    EXPECT_GT(find(gl(), 1014 - 140, 50, 140, 330, red).count, 20);
}

TEST_F(HudDraw, OutlinesAreTurnedAsTheSceneTurnsItsObjects) {
    WorldObject o{};
    o.pos[0] = 10, o.pos[1] = -20, o.pos[2] = 30;
    o.angle[0] = 25, o.angle[1] = 130, o.angle[2] = -40;
    float m[9];
    HUD_object_turn(o, m);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    place_object(o.pos, o.angle[0], o.angle[1], o.angle[2]);
    float gl_m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, gl_m);
    glLoadIdentity();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) EXPECT_NEAR(m[3 * row + col], gl_m[4 * col + row], 1e-5) << row << col;
}

TEST_F(HudDraw, ATextRunDrawsWhatSeparateCallsDraw) {
    const auto draw = [] {
        OGL_draw_string(50, 100, 100, "LIGHT-RATIO:", NO_WRAP, FONT_MONO_SMALL);
        OGL_draw_number(51, 180, 100, 0.0125f, 6, 5, FONT_MONO_SMALL);
        OGL_draw_number(58, 180, 80, std::numeric_limits<float>::quiet_NaN(), 3, 0, FONT_MONO_SMALL);
        OGL_draw_string(43, 100, 80, "torp time=", NO_WRAP, FONT_MONO_SMALL);
    };
    gl().reset_frame();
    draw();
    const auto separate = gl().read_rgb(80, 60, 200, 60);
    gl().reset_frame();
    OGL_begin_text_run(FONT_MONO_SMALL);
    draw();
    OGL_end_text_run();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(gl().read_rgb(80, 60, 200, 60) == separate);
    EXPECT_GT(gl().count_ink(80, 60, 200, 60), 100);
    OGL_end_text_run();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "an end without a run does nothing";
}

// The diagram's arrows all go through HUD_thrust_arrow: one called alone (a batch of its own)
// draws what the diagram draws for that thruster.
TEST_F(HudDraw, AnArrowDrawnAloneIsTheDiagramsArrow) {
    ShipDesign& d = ship_designs[0];
    for (int& dir : d.engine_dir) dir = -1;
    d.engine_dir[3] = 8, d.engine_thrust[3] = 100, d.engine_vector[3][0] = 1;
    d.engine_loc[3][0] = 0.4f, d.engine_loc[3][2] = 0.5f;
    ships[0].thruster_force[3][0] = 60;
    HUD_store_frame(d, 1024, 768);
    gl().reset_frame();
    HUD_draw_thrust_diagram();
    glFinish();
    const auto diagram = gl().read_rgb(412, 583, 200, 185);
    EXPECT_GT(gl().count_ink(412, 583, 200, 185), 20);
    gl().reset_frame();
    HUD_thrust_extent(d);
    HUD_thrust_arrow(13, 3, 0.6f);
    glFinish();
    EXPECT_TRUE(gl().read_rgb(412, 583, 200, 185) == diagram);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The window sizes of the flight screen: the frame follows the window's edges, the radar (the
// player's own blip) and the thruster diagram its middle.
TEST(HudDrawSizes, FrameSpansTheWindowAndTheInstrumentsKeepToItsMiddle) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under xvfb-run)";
    std::filesystem::current_path(ASTRELLE_RES_ROOT);
    // One context on the largest window: a smaller flight screen draws in its lower-left part.
    GlContext gl_window(1280, 1024);
    if (!gl_window.ok()) GTEST_SKIP() << "no GLX context";
    GlContext* gl = &gl_window;
    struct Case {
        int W, H;
    };
    for (const Case c : {Case{1024, 768}, Case{1280, 1024}}) {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
        gl->reset_frame();
        build_folder_table();
        fill_constant_tables();
        OGL_fill_colour_table();
        OGL_load_sprite_sheet();
        lone_player();
        open_flight_screen(c.W, c.H);
        // One single-axis thruster at the ship's middle, pushing up at full force.
        ShipDesign& d = ship_designs[0];
        for (int& dir : d.engine_dir) dir = -1;
        d.engine_dir[0] = 8, d.engine_thrust[0] = 100, d.engine_vector[0][1] = 1;
        ships[0].thruster_force[0][1] = 100;

        view_mode = 900;
        draw_world();
        glFinish();
        fatal_alerts_throw = false;

        const int mid = c.W / 2;
        EXPECT_GT(find(*gl, 10, 20, 1, c.H - 40, frame_grey).count, c.H - 80) << "left side";
        EXPECT_GT(find(*gl, c.W - 11, 20, 1, c.H - 40, frame_grey).count, c.H - 80) << "right side";
        const pixel_box blip = find(*gl, mid - 40, 100, 80, 60, yellow);
        ASSERT_GT(blip.count, 4);
        EXPECT_NEAR(blip.cx(), mid, 2);
        EXPECT_NEAR(blip.cy(), 10 + 120, 2);
        // The arrow's outline points at the thruster and opens downwards, filled in the thrust
        // colour (drawn opaque).
        const int top = c.H - 10 - 75;
        const pixel_box arrow =
            find(*gl, mid - 40, top - 40, 80, 80, [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; });
        ASSERT_GT(arrow.count, 10);
        EXPECT_NEAR(arrow.cx(), mid, 2);
        EXPECT_NEAR(arrow.y1, top, 2);
        EXPECT_NEAR(arrow.y0, top - 20, 2);
        EXPECT_GT(find(*gl, arrow.x0, arrow.y0, arrow.x1 - arrow.x0 + 1, arrow.y1 - arrow.y0 + 1,
                       [](int r, int g, int b) { return g > 150 && r < 20 && b < 20; })
                      .count,
                  20);
    }
}

}  // namespace
