// The flight screen drawn under Xvfb: the default region with its stars, an asteroid and the other
// ship found on screen where the camera puts them; billboards in side views; the key help.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init.h"
#include "Astrelle/init_resources.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/world_render.h"
#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_graph.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "support/resource_gl_test.h"

namespace {

// Draws single frames of a two-ship flight and counts lit pixels where the camera mathematics says
// an object should appear. frame() draws through draw_world(), and project() then rebuilds the
// matrices from the eye and view that this frame left in the globals, so it has to be called after
// it. The ship and asteroid tests draw a second time with the object taken away, which shows that
// the ink belonged to it. The puff and torpedo size formulas are checked without drawing.
constexpr double pi = 3.14159265358979323846;

// Pixels count from the lower left corner, as OpenGL does. When in_front is false, x and y are
// just 0 and say nothing about the point.
struct screen_point {
    bool in_front;
    int x, y;
};

// Where the camera of the last frame puts a world point, by the same matrices the scene used.
screen_point project(const float p[3]) {
    // This replaces the current OpenGL matrices, which are then read back, so the sums below use
    // what OpenGL itself would use.
    OGL_projection(3, view_frustum[0], view_frustum[1], view_frustum[2], view_frustum[3], screen_setup[8],
                   screen_setup[9], screen_setup[10], screen_setup[11], scene_near, scene_far, view_zoom[1]);
    apply_view_rotation(true);
    glTranslatef(-eye_pos[0], -eye_pos[1], -eye_pos[2]);
    double m[16], pr[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    double e[4], c[4];
    // OpenGL stores matrices by column, so m[4 + i] is row i of the second column; the point's
    // fourth coordinate is taken as 1, which adds the last column whole.
    for (int i = 0; i < 4; ++i) e[i] = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2] + m[12 + i];
    for (int i = 0; i < 4; ++i) c[i] = pr[i] * e[0] + pr[4 + i] * e[1] + pr[8 + i] * e[2] + pr[12 + i] * e[3];
    // A point level with the eye or behind it has no place on screen: the division would fail at 0
    // and mirror the point below 0.
    if (c[3] <= 0) return {false, 0, 0};
    // The division gives -1 to 1 across the view, which is stretched over the viewport: 0 in a
    // width of 1024 becomes (0 + 1) / 2 * 1024 = 512.
    return {true, static_cast<int>(vp[0] + (c[0] / c[3] + 1) / 2 * vp[2]),
            static_cast<int>(vp[1] + (c[1] / c[3] + 1) / 2 * vp[3])};
}

void look_at(ShipState& s, const float target[3]) {
    const double dx = target[0] - s.pos[0], dy = target[1] - s.pos[1], dz = target[2] - s.pos[2];
    // Heading 0 looks along -z and grows towards +x, so a target straight to the right gives 90
    // degrees.
    const double heading = std::atan2(dx, -dz);
    const double pitch = std::atan2(dy, std::sqrt(dx * dx + dz * dz));
    s.euler[EU_PITCH] = static_cast<float>(pitch * 180 / pi);
    s.euler[EU_HEADING] = static_cast<float>(heading * 180 / pi);
    s.euler[EU_ROLL] = 0;
    // The sines and cosines repeat the angles above, in the order heading, pitch, roll. Both sets
    // must be changed together, or code reading one would see another attitude than code reading
    // the other; a roll of 0 gives 0 and 1.
    s.attitude_trig[0] = static_cast<float>(std::sin(heading));
    s.attitude_trig[1] = static_cast<float>(std::cos(heading));
    s.attitude_trig[2] = static_cast<float>(std::sin(pitch));
    s.attitude_trig[3] = static_cast<float>(std::cos(pitch));
    s.attitude_trig[4] = 0;
    s.attitude_trig[5] = 1;
}

class RenderTest : public FlightSceneTest {
protected:
    void SetUp() override {
        FlightSceneTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before the set-up goes on.
        if (IsSkipped()) return;
        use_ip.fill(0);
        joystick_active = 1;  // no steering cross over the probed centre

        strcpy_checked(std::string(ASTRELLE_SOURCE_DIR) + "/data/Astrelle Resources/regions/default.reg",
                       region_file_path);
        asteroid_ratios[0] = asteroid_ratios[1] = asteroid_ratios[2] = 1;
        load_region();
        const char* files[2] = {"hornet.spa", "agamemnon.spa"};
        for (int i = 0; i < 2; ++i) {
            // The path of a slot has to be in place before ship_file_io() is called for that slot.
            strcpy_checked(std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/spaceships/" + files[i],
                           ship_file_paths[i]);
            strcpy_checked(files[i], ship_file_names[i]);
            ship_file_io(998, i);
        }
        ship_count = 2;
        restart_flight();
        ships[1].pos[0] = 0;
        ships[1].pos[1] = 0;
        // The ships are placed after restart_flight(), so these positions are the ones drawn. The
        // distance grows with the design: a bounding radius of 50 puts the other ship at z = -350.
        ships[1].pos[2] = -(3 * ship_designs[1].bounding_radius + 200);
        const float ahead[3] = {0, 0, -1000};
        look_at(ships[0], ahead);
        look_at(ships[1], ahead);
    }

    void frame(int view) {
        view_mode = view;
        gl().reset_frame();
        draw_world();
        // Waits until OpenGL has finished drawing, so the pixel counts that follow see the whole
        // frame.
        glFinish();
    }

    // The probe is a square with the point in its middle: half 6 covers 13 * 13 = 169 pixels, half
    // 3 covers 49 and half 2 covers 25.
    int ink_around(const screen_point& p, int half) {
        return gl().count_ink(p.x - half, p.y - half, 2 * half + 1, 2 * half + 1);
    }
};

TEST_F(RenderTest, OtherShipIsDrawnWhereTheCameraSaysItIs) {
    bool has_parts = false;
    // A design in which each part type is 0 has nothing to draw, so the test is skipped rather
    // than failed.
    for (int i = 0; i < capacity::parts; ++i) has_parts = has_parts || ship_designs[1].part_type[i] != 0;
    if (!has_parts) GTEST_SKIP() << "no ship files in the resource tree";
    frame(914);
    float p[3] = {0, 0, static_cast<float>(ships[1].pos[2])};
    const auto at = project(p);
    ASSERT_TRUE(at.in_front);
    EXPECT_GT(ink_around(at, 6), 60);
    // With the ship gone the same square must be almost dark, so the ink counted before was not
    // stars or cockpit.
    ships[1].present = 0;
    frame(914);
    EXPECT_LT(ink_around(at, 6), 5);
}

TEST_F(RenderTest, AsteroidOfTheDefaultRegionIsDrawnWhereTheCameraSaysItIs) {
    int best = -1;
    // Takes the first rock with a radius of at least 5; the loop stops as soon as best is set.
    for (int i = 0; i < world_object_count && best < 0; ++i) {
        if (world_objects[i].kind == OBJ_ASTEROID && world_objects[i].radius >= 5) best = i;
    }
    ASSERT_GE(best, 0) << "the default region has an asteroid";
    // Only this rock stays, so that what the probe sees is the rock (comet tails reach far).
    for (int i = 0; i < world_object_count; ++i)
        if (i != best) world_objects[i].kind = OBJ_FREE;
    // Fly the player to 30 radii from it, well inside the distance at which bodies are drawn.
    const auto& rock = world_objects[best];
    ships[0].pos[0] = rock.pos[0];
    ships[0].pos[1] = rock.pos[1];
    // The distance scales with the rock, so it looks equally large whichever one was found. As the
    // player looks straight at it, it must fall on the centre of the 1024 by 768 picture.
    ships[0].pos[2] = rock.pos[2] + 30 * rock.radius;
    ships[1].present = 0;
    look_at(ships[0], world_objects[best].pos);
    frame(914);
    const auto at = project(world_objects[best].pos);
    ASSERT_TRUE(at.in_front);
    EXPECT_NEAR(at.x, 512, 2);
    EXPECT_NEAR(at.y, 384, 2);
    EXPECT_GT(ink_around(at, 2), 10);
    world_objects[best].kind = OBJ_FREE;
    frame(914);
    EXPECT_LT(ink_around(at, 2), 3);
}

TEST_F(RenderTest, StarsShowWhereTheyLie) {
    ships[1].present = 0;
    world_object_count = 0;
    // The nearest star gets the least fog.
    int best = 0;
    float best_d = 1e30f;
    for (int i = 0; i < capacity::stars; ++i) {
        const float d = std::sqrt(stars[i][0] * stars[i][0] + stars[i][1] * stars[i][1] + stars[i][2] * stars[i][2]);
        if (d < best_d) best = i, best_d = d;
    }
    look_at(ships[0], stars[best]);
    frame(914);
    // Stars are drawn before the eye translation: they stand where they are seen from the origin.
    const float eye_relative[3] = {stars[best][0] + eye_pos[0], stars[best][1] + eye_pos[1], stars[best][2] + eye_pos[2]};
    const auto at = project(eye_relative);
    ASSERT_TRUE(at.in_front);
    // One bright pixel among the nine is enough, which allows for the star landing a pixel beside
    // the truncated position.
    EXPECT_GT(gl().count(at.x - 1, at.y - 1, 3, 3, [](auto r, auto g, auto b) { return r > 100 && g > 100 && b > 100; }), 0);
    // Many stars over the whole frame.
    EXPECT_GT(gl().count_ink(0, 0, 1024, 768), 30);
}

TEST_F(RenderTest, TorpedoesFaceTheCameraInSideViews) {
    ships[1].present = 0;
    world_object_count = 0;
    const float ahead[3] = {0, 0, -1000};
    look_at(ships[0], ahead);
    // A torpedo 300 m to the right of the player, seen through the right 90 cockpit view.
    ships[1].torp_state[0] = TORP_LAUNCHED;
    ships[1].torp_pos[0][0] = 300;
    ships[1].torp_pos[0][1] = 0;
    ships[1].torp_pos[0][2] = 0;
    ships[1].torp_life[0] = 0;
    frame(904);
    const auto at = project(ships[1].torp_pos[0]);
    ASSERT_TRUE(at.in_front);
    // A sprite turned to the ship's nose instead of the camera would be seen edge-on in this view
    // and leave hardly any ink, so more than 20 of 49 pixels shows that it faces the eye.
    EXPECT_GT(ink_around(at, 3), 20);
    ships[1].torp_state[0] = TORP_NONE;
}

TEST_F(RenderTest, ViewRotationPointsTheScreenCentreAlongTheViewDirection) {
    struct orient_case {
        int view;
        float pitch, heading;
    };
    for (const orient_case c : {orient_case{900, 20, 30}, orient_case{904, 20, 30}, orient_case{907, -35, 200},
                                orient_case{903, 60, -10}}) {
        ShipState& s = ships[0];
        const double h = c.heading * pi / 180, p = c.pitch * pi / 180;
        s.euler[EU_PITCH] = c.pitch;
        s.euler[EU_HEADING] = c.heading;
        s.euler[EU_ROLL] = 0;
        s.attitude_trig[0] = static_cast<float>(std::sin(h));
        s.attitude_trig[1] = static_cast<float>(std::cos(h));
        s.attitude_trig[2] = static_cast<float>(std::sin(p));
        s.attitude_trig[3] = static_cast<float>(std::cos(p));
        s.attitude_trig[4] = 0;
        s.attitude_trig[5] = 1;
        frame(c.view);
        set_camera();  // the view direction of this frame's eye
        const float fwd[3] = {0, 0, -1};
        float dir[3];
        // The straight-ahead vector is turned into world space by attitude_to_world(), while
        // project() uses apply_view_rotation(). A point along that vector lands on the centre only
        // if both agree on signs and order of the angles.
        attitude_to_world(view_attitude.pitch.angle, view_attitude.heading.angle, view_attitude.roll.angle, fwd, dir);
        const float target[3] = {eye_pos[0] + 1000 * dir[0], eye_pos[1] + 1000 * dir[1], eye_pos[2] + 1000 * dir[2]};
        const auto at = project(target);
        ASSERT_TRUE(at.in_front) << c.view;
        EXPECT_NEAR(at.x, 512, 1) << c.view;
        EXPECT_NEAR(at.y, 384, 1) << c.view;
    }
}

// Explosion puffs start evenly spread over the first T - 0.5 s of an effect, each visible 0.5 s;
// torpedo sprites grow with the fourth root of the squared distance beyond 100 m.
TEST(RenderSizes, PuffBirthsAndTorpedoSizes) {
    struct puff_case {
        int kind;
        int puffs;
        float last_birth;
    };
    for (const puff_case c : {puff_case{1, 10, 0.5f}, puff_case{2, 10, 0.5f}, puff_case{3, 10, 0.5f},
                              puff_case{4, 50, 4.5f}, puff_case{5, 10, 0.5f}}) {
        const float life = effect_lifetime[c.kind];
        // Ten puffs for each second of life: 1 s gives 10 with the last born at 0.5 s, and 5 s
        // gives 50 with the last at 4.5 s.
        const int n = static_cast<int>(10 * life);
        EXPECT_EQ(n, c.puffs) << "kind " << c.kind;
        EXPECT_FLOAT_EQ(puff_birth(0, n, life), 0) << "kind " << c.kind;
        EXPECT_NEAR(puff_birth(n - 1, n, life), c.last_birth, 1e-5) << "kind " << c.kind;
        for (int j = 1; j < n; ++j) {
            // n puffs have n - 1 gaps between them: 0.5 / 9 = 0.0556 s for a life of 1 s, and 4.5
            // / 49 = 0.0918 s for 5 s.
            EXPECT_NEAR(puff_birth(j, n, life) - puff_birth(j - 1, n, life), (life - 0.5f) / (n - 1), 1e-5);
        }
    }
    EXPECT_NEAR(puff_birth(1, 10, 1.0f), 0.0556f, 1e-4);
    // With one puff there is no gap to divide by, so it takes the middle of the birth period: (1 -
    // 0.5) / 2 = 0.25.
    EXPECT_FLOAT_EQ(puff_birth(0, 1, 1.0f), 0.25f);  // a single puff is born half-way

    const float sizes[5] = {2000, 1000, 250, 200, 1000};
    // Effect kinds start at 1 and the expected sizes at 0, hence kind - 1.
    for (int kind = 1; kind <= 5; ++kind) EXPECT_FLOAT_EQ(effect_size[kind], sizes[kind - 1]) << kind;

    struct torpedo_case {
        float distance, half_size;
    };
    // Up to 100 m the half size stays 10. From 1000 to 10000 m the squared distance grows 100
    // times and the size by the fourth root of that, 3.16: from 17.8 to 56.2.
    for (const torpedo_case c : {torpedo_case{0, 10}, torpedo_case{50, 10}, torpedo_case{100, 10},
                                 torpedo_case{1000, 10 * std::pow(10.0f, 0.25f)},
                                 torpedo_case{10000, 10 * std::pow(1000.0f, 0.25f)}}) {
        EXPECT_NEAR(torpedo_half_size(c.distance), c.half_size, 1e-3 * c.half_size) << c.distance;
    }
    EXPECT_NEAR(torpedo_half_size(10000), 56.2f, 0.1f);
}

TEST_F(RenderTest, KeyHelpIsDrawnOnlyWhenSwitchedOn) {
    ships[1].present = 0;
    world_object_count = 0;
    key_help_on = 1;
    frame(909);
    // Its box stands in the upper right, beside the display's right column: 300 x 190 with its
    // top right corner 135 units in from the right side of the frame and 14 below its top.
    const int x = 1014 - 135 - 300, y = 758 - 14 - 190;
    const int with_help = gl().count_ink(x, y, 300, 190);
    key_help_on = 0;
    frame(909);
    const int without = gl().count_ink(x, y, 300, 190);
    EXPECT_GT(with_help, 300 * 190 / 2);
    EXPECT_LT(without, 300 * 190 / 10);
}

}  // namespace
