// The cached and culled drawing path against the plain immediate one: the same flight drawn both
// ways must give the same picture, in the frame that compiles the caches and in the frames that
// replay them, and an edited design must never be drawn from a stale cache.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init.h"
#include "Astrelle/init_resources.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/init_world.h"
#include "Astrelle/render_cache.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/ship_model.h"
#include "Astrelle/world_render.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenH/hl_string.h"
#include "support/large_design.h"
#include "support/resource_gl_test.h"

namespace {

struct design_case {
    const char* name;
    const char* file;  // nullptr: the generated 500-part design
};
const design_case designs[] = {
    {"hornet", "hornet.spa"}, {"agamemnon", "agamemnon.spa"}, {"default", "default.spa"}, {"500 parts", nullptr}};

class RenderCacheTest : public FlightSceneTest {
protected:
    void SetUp() override {
        FlightSceneTest::SetUp();
        if (IsSkipped()) return;
        asteroid_ratios[0] = asteroid_ratios[1] = asteroid_ratios[2] = 1;
        clear_world();
        // Rocks near and far, one of them half off the left edge of the forward view.
        build_asteroid(3, 0, 40, -900, 0, 0, 0, 60);
        build_asteroid(3, -800, 0, -1200, 0, 0, 0, 120);
        build_asteroid(3, 300, -200, -6000, 0, 0, 0, 40);
        build_asteroid(3, -100, 100, -30000, 0, 0, 0, 30);
        build_asteroid(3, 0, 0, 2000, 0, 0, 0, 80);  // behind
        render_cache_enabled = true;
    }
    void TearDown() override {
        render_cache_enabled = true;
        FlightSceneTest::TearDown();
    }

    void load(const design_case& c) {
        for (int slot = 0; slot < 2; ++slot) {
            if (c.file) {
                strcpy_checked(std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/spaceships/" + c.file,
                               ship_file_paths[slot]);
                strcpy_checked(c.file, ship_file_names[slot]);
                ship_file_io(998, slot);
            } else {
                make_large_design(ship_designs[slot]);
            }
        }
        ship_count = 2;
        restart_flight();
        // The other ship straight ahead, far enough to be seen whole from the cockpit.
        ships[1].pos[0] = 20;
        ships[1].pos[1] = 10;
        ships[1].pos[2] = -(3 * ship_designs[1].bounding_radius + 300);
        for (int s = 0; s < 2; ++s)
            for (int e = 0; e < capacity::engine_slots; ++e) ships[s].thruster_force[e][2] = 0.5f * ship_designs[s].engine_thrust[e];
    }

    // One frame of the flight in `view` on the chosen path; the flames' flicker is made repeatable.
    std::vector<std::uint8_t> frame(int view, bool cached) {
        render_cache_enabled = cached;
        view_mode = view;
        gl().reset_frame();
        std::srand(7);
        draw_world();
        glFinish();
        return gl().read_rgb(0, 0, gl().width(), gl().height());
    }

    // The cameras ease towards their places at the time step: after the view has switched, a zero
    // step holds the camera still, so that every later frame looks from the same place.
    void settle(int view) {
        time_step = 0.02f;
        for (int i = 0; i < 3; ++i) frame(view, true);
        time_step = 0;
        invalidate_ship_cache();
    }

    // Pixels whose colour differs by more than a rounding step in any channel.
    static int differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        return pixels_differing(a, b, 6);
    }
};

TEST_F(RenderCacheTest, CachedPathDrawsTheSamePictureAsThePlainPath) {
    for (const design_case& c : designs) {
        for (int view : {900, 909}) {
            SCOPED_TRACE(std::string(c.name) + ", view " + std::to_string(view));
            load(c);
            settle(view);
            const auto plain = frame(view, false);
            const auto compiling = frame(view, true);
            const auto replaying = frame(view, true);
            const int total = gl().width() * gl().height();
            // Distant rocks lose segments; everything else matches to the rounding step.
            EXPECT_LE(differing(plain, compiling), total / 500);
            EXPECT_LE(differing(plain, replaying), total / 500);
            EXPECT_EQ(differing(compiling, replaying), 0);
        }
    }
}

TEST_F(RenderCacheTest, EditedDesignIsNeverDrawnFromAStaleList) {
    load(designs[0]);
    settle(909);
    frame(909, true);  // fills the caches
    // A designer-style live edit: one part grows and a tank goes.
    ShipDesign& d = ship_designs[0];
    int part = 0;
    while (part < capacity::parts && d.part_type[part] == 0) ++part;
    ASSERT_LT(part, capacity::parts);
    d.part_size[part][0] *= 3;
    d.part_semi_length[part] *= 3;
    d.part_radius[part] *= 2;
    for (int t = 0; t < capacity::tanks; ++t) d.tank_fuel_type[t] = 0;
    const auto cached = frame(909, true);
    const auto plain = frame(909, false);
    EXPECT_LE(differing(plain, cached), gl().width() * gl().height() / 500);
}

TEST_F(RenderCacheTest, ListsOfAnotherContextAreRebuilt) {
    load(designs[1]);
    settle(909);
    const auto plain = frame(909, false);
    frame(909, true);
    // A cache that believes in lists the context does not hold draws nothing; it must notice.
    reset_render_cache();
    const auto after = frame(909, true);
    EXPECT_LE(differing(plain, after), gl().width() * gl().height() / 500);
}

TEST_F(RenderCacheTest, CullingKeepsWhatShowsAndDropsWhatCannot) {
    load(designs[0]);
    view_mode = 900;
    gl().reset_frame();
    set_camera();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    OGL_projection(3, view_frustum[0], view_frustum[1], view_frustum[2], view_frustum[3], screen_setup[8],
                   screen_setup[9], screen_setup[10], screen_setup[11], scene_near, scene_far, view_zoom[1]);
    apply_view_rotation(true);
    glTranslatef(-eye_pos[0], -eye_pos[1], -eye_pos[2]);
    capture_view_volume();
    const float e[3] = {eye_pos[0], eye_pos[1], eye_pos[2]};
    struct sphere_case {
        const char* name;
        float offset[3];
        float radius;
        bool visible;
    };
    const sphere_case cases[] = {
        {"ahead", {0, 0, -1000}, 10, true},
        {"behind", {0, 0, 1000}, 10, false},
        {"centre off the left edge, rim inside", {-1000, 0, -1000}, 800, true},
        {"far off to the left", {-5000, 0, -1000}, 800, false},
        {"ahead but under half a pixel", {0, 0, -1.0e6f}, 0.1f, false},
        {"around the eye", {0, 0, 0}, 50, true},
    };
    for (const sphere_case& c : cases) {
        SCOPED_TRACE(c.name);
        const float p[3] = {e[0] + c.offset[0], e[1] + c.offset[1], e[2] + c.offset[2]};
        EXPECT_EQ(sphere_visible(p, c.radius), c.visible);
    }
    clear_view_volume();
    const float behind[3] = {e[0], e[1], e[2] + 1000};
    EXPECT_TRUE(sphere_visible(behind, 10)) << "without a view volume nothing is culled";
}

// A circle of radius r pixels drawn with chords of angle A lies r (1 - cos A/2) inside: the
// coarsest step whose chords stay within half a pixel, and all twelve segments at full detail.
TEST(ShipDetailLevel, CircleStepsKeepTheOutlineWithinHalfAPixel) {
    struct step_case {
        float pixels_per_metre, radius;
        int step;
    };
    const step_case cases[] = {
        {INFINITY, 0.01f, 30}, {1, 0.9f, 120}, {1, 1.0f, 120}, {1, 1.5f, 90}, {1, 3, 60},
        {0.5f, 6, 60},         {1, 6, 45},     {1, 10, 30},    {0.25f, 2, 120}, {0.25f, 40, 30},
        {1, -3, 60},  // a radius is a size
    };
    const float held = model_detail_pixels_per_metre;
    for (const step_case& c : cases) {
        model_detail_pixels_per_metre = c.pixels_per_metre;
        const int step = circle_step(c.radius);
        EXPECT_EQ(step, c.step) << c.radius << " m at " << c.pixels_per_metre << " px/m";
        EXPECT_EQ(360 % step, 0);
        if (std::isfinite(c.pixels_per_metre)) {
            const float px = std::fabs(c.radius) * c.pixels_per_metre;
            EXPECT_LE(px * (1 - std::cos(0.5f * static_cast<float>(step) * 3.14159265f / 180)), 0.5f);
        }
    }
    model_detail_pixels_per_metre = held;
}

TEST(ShipDetailLevel, FollowsPixelsPerMetre) {
    struct level_case {
        float pixels_per_metre;
        int level;
    };
    const level_case cases[] = {{5, 0},     {1, 0},    {0.99f, 1}, {0.5f, 1}, {0.49f, 2}, {0.25f, 2},
                                {0.2f, 3},  {0, 3},    {NAN, 0},   {INFINITY, 0}};
    for (const level_case& c : cases) EXPECT_EQ(ship_detail_level_for(c.pixels_per_metre), c.level) << c.pixels_per_metre;
}

}  // namespace
