// Parts of the flight view drawn through off-screen images: the comet tail drawn once and laid
// over later frames, and explosions drawn at half resolution. Each must look like drawing it
// afresh at full resolution: the tail within 2/255 on all but 0.5 % of the pixels and never more
// than 8/255 off; the explosions never more than 8/255 off and less than 1.5/255 on average. The
// plain path stays the reference: the whole picture matches it on all but 0.5 % of the pixels.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/half_res_effects.h"
#include "Astrelle/init.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/init_world.h"
#include "Astrelle/render_cache.h"
#include "Astrelle/tail_impostor.h"
#include "Astrelle/world_render.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_graph_offscreen.h"
#include "Common/GenC/capacities.h"
#include "support/large_design.h"
#include "support/picture_difference.h"
#include "support/resource_gl_test.h"
#include "support/tail_drift.h"

namespace {

class ImageTest : public FlightSceneTest {
protected:
    void SetUp() override {
        FlightSceneTest::SetUp();
        if (IsSkipped()) return;
        if (!OGL_offscreen_available()) GTEST_SKIP() << "the driver has no off-screen images";
        render_cache_enabled = true;
        tail_impostors_enabled = true;
        half_res_effects_enabled = true;
        view_offset = {0, 0, 0};
        // Every test from the same start: no ship, effect, camera or cache left by another.
        std::memset(ships, 0, sizeof ships);
        for (VisualEffect& fx : effects) fx = VisualEffect{};
        orbit_distance = 4;
        orbit_angles = {0.785398f, 0.785398f};
        view_zoom = {1, 1};
        sim_time = 0;
        reset_render_cache();
        reset_tail_impostors();
    }
    void TearDown() override {
        render_cache_enabled = true;
        tail_impostors_enabled = true;
        half_res_effects_enabled = true;
        view_offset = {0, 0, 0};
        FlightSceneTest::TearDown();
    }

    // One frame: on the cached path with or without the images, or on the plain path. The flames'
    // flicker and the beams' shimmer are the same in every picture.
    std::vector<std::uint8_t> frame(bool cached = true, bool images = true) {
        render_cache_enabled = cached;
        tail_impostors_enabled = images;
        half_res_effects_enabled = images;
        gl().reset_frame();
        std::srand(7);
        draw_world();
        glFinish();
        render_cache_enabled = true;
        tail_impostors_enabled = true;
        half_res_effects_enabled = true;
        return gl().read_rgb(0, 0, gl().width(), gl().height());
    }

    // The layers of puffs this frame's scene projection shows.
    float effect_layers_seen() {
        scene_projection(scene_near, scene_far);
        apply_view_rotation(true);
        glTranslatef(-eye_pos[0], -eye_pos[1], -eye_pos[2]);
        return effect_layers();
    }

    // The view comes to rest: the orbit camera starts where it is going, the others ease there,
    // and a zero time step then holds every camera where it is.
    void settle(int view, int frames = 12) {
        view_mode = view;
        orbit_smoothed = {orbit_distance, orbit_angles[0], orbit_angles[1]};
        time_step = 0.02f;
        for (int i = 0; i < frames; ++i) frame();
        time_step = 0;
    }
};

// What moves the picture in flight: the eye along the nose or sideways, a turn of the view, the
// tail's flow, and all of them as a ship flies on at 100 m/s turning a fifth of a degree a second.
struct drift_case {
    const char* name;
    void (*apply)(const ShipState& start, double start_time, float amount);
};
const drift_case drift_cases[] = {
    {"eye along the nose (m)", [](const ShipState& s, double, float m) { move_ship_along(s, 2, m); }},
    {"eye sideways (m)", [](const ShipState& s, double, float m) { move_ship_along(s, 0, m); }},
    {"a turn (degrees)", [](const ShipState&, double, float a) { view_offset = {0.3f * a, a, 0}; }},
    {"the tail's flow (s)", [](const ShipState&, double t0, float t) { sim_time = t0 + t; }},
    {"flying on (frames)", [](const ShipState& s, double t0, float k) {
         move_ship_along(s, 2, 100 * k / 60);
         sim_time = t0 + k / 60;
         view_offset = {0, 0.2f * k / 60, 0};
     }},
};

// The default region with two ships of one authored design, as a flight starts.
class TailImageTest : public ImageTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        if (IsSkipped()) return;
        strcpy_checked(std::string(ASTRELLE_SOURCE_DIR) + "/data/Astrelle Resources/regions/default.reg",
                       region_file_path);
        asteroid_ratios[0] = asteroid_ratios[1] = asteroid_ratios[2] = 1;
        load_region();
        for (int slot = 0; slot < 2; ++slot) {
            strcpy_checked(std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/spaceships/" + GetParam(),
                           ship_file_paths[slot]);
            strcpy_checked(GetParam(), ship_file_names[slot]);
            ship_file_io(998, slot);
        }
        ship_count = 2;
        restart_flight();
        first_frame = 0;  // past the restart's first frame, which resets the zoom
        for (int i = 0; i < world_object_count; ++i)
            if (world_objects[i].kind == OBJ_COMET) comet = i;
        ASSERT_GE(comet, 0) << "the default region has a comet";
        // The chase camera a little out from the hull: close up, the cached and the plain path
        // split a hull's coplanar faces differently (a matter of the ship lists, not the tail).
        orbit_distance = 3 * ship_designs[0].bounding_radius;
    }

    // The image of this frame against the tail drawn afresh from the same place.
    void expect_like_afresh(const std::vector<std::uint8_t>& from_image, const char* what) {
        const auto afresh = frame(true, false);
        const picture_difference d = compare_pictures(from_image, afresh);
        EXPECT_LE(d.over_two, 0.005) << what << ": " << d;
        EXPECT_LE(d.largest, 8) << what << ": " << d;
    }

    // The view at rest in `view`, where each drift starts from.
    void settle_at(int view) {
        settle(view);
        start = ships[0];
        start_time = sim_time;
        limits = tail_impostor_limit;
    }

    // The image drawn from the start (and checked against the tail drawn afresh unless the limit
    // is `lifted`), then `amount` of drift `c` applied, the counts cleared for the frame that
    // follows.
    void drift_by(const drift_case& c, float amount, bool lifted) {
        restart_tail_image(start, start_time, limits);
        const auto built = frame();
        EXPECT_EQ(tail_impostor_stats.built, 1) << "the first frame draws the image";
        if (!lifted) expect_like_afresh(built, "the frame that draws the image");
        if (lifted) tail_impostor_limit.expected_percent = 1e9f;
        c.apply(start, start_time, amount);
        tail_impostor_stats = {};
    }

    // Where drift `c` reaches the image's limit: from a probe, the expectation growing with its
    // amount (with the square of the flow).
    float amount_at_limit(const drift_case& c) {
        const bool squared = c.apply == drift_cases[3].apply;
        const float probe = squared ? 0.1f : (c.apply == drift_cases[2].apply ? 0.002f : 1.0f);
        drift_by(c, probe, true);
        frame();
        const float expected = tail_image_drift_of(comet).expected_percent;
        EXPECT_GT(expected, 0);
        if (!(expected > 0)) return 0;
        const float ratio = limits.expected_percent / expected;
        return probe * (squared ? std::sqrt(ratio) : ratio);
    }

    // Back to the start with the limits as they were.
    void back_to_start() {
        ships[0] = start;
        sim_time = start_time;
        view_offset = {0, 0, 0};
        tail_impostor_limit = limits;
    }

    int comet = -1;
    ShipState start{};
    double start_time = 0;
    tail_impostor_limits limits{};
};

TEST_P(TailImageTest, ImageGivesTheTailDrawnAfreshWhenBuiltAndUpToItsLimits) {
    for (const int view : {900, 909}) {
        SCOPED_TRACE("view " + std::to_string(view));
        settle_at(view);
        for (const drift_case& c : drift_cases) {
            SCOPED_TRACE(c.name);
            const float at_limit = amount_at_limit(c);
            ASSERT_GT(at_limit, 0);

            // Built, and at 0.95 of the limit: laid over, within 2/255 on all but 0.5 % of the
            // pixels and never more than 8/255 off.
            drift_by(c, 0.95f * at_limit, false);
            const auto near_limit = frame();
            EXPECT_EQ(tail_impostor_stats.reused, 1) << "laid over near its limit (" << 0.95f * at_limit << ")";
            expect_like_afresh(near_limit, "near the limit");

            // A little past it: drawn again.
            drift_by(c, 1.2f * at_limit, false);
            const auto past = frame();
            EXPECT_EQ(tail_impostor_stats.reused, 0) << "not laid over past its limit (" << 1.2f * at_limit << ")";
            EXPECT_EQ(tail_impostor_stats.built + tail_impostor_stats.direct, 1);
            expect_like_afresh(past, "past the limit");

            // And for a turn and the flow, which the expectation is fitted to, the limit is not far
            // from where the image stops matching: laid over at three times it, the picture
            // breaks the bound. (Eye travel moves the tail's picture less than the expectation
            // allows for, the more so with the ship in front of it in view 909.)
            if (c.apply != drift_cases[2].apply && c.apply != drift_cases[3].apply) continue;
            drift_by(c, 3 * at_limit, true);
            const auto far_past = frame();
            EXPECT_EQ(tail_impostor_stats.reused, 1);
            const picture_difference d = compare_pictures(far_past, frame(true, false));
            EXPECT_TRUE(d.over_two > 0.005 || d.largest > 8) << "laid over three times past its limit: " << d;
        }
        back_to_start();
    }
}

// Where the tail starts from a point, its picture holds only while nothing moves: there its first
// segments come from an image of their own once the view has stood still for a frame, and the
// least drift of any kind, far within what the rest's image allows, draws them afresh again. (In
// the cockpit view; the chase view has the head above the picture.)
TEST_P(TailImageTest, ItsHeadComesFromAnImageOnlyWhileTheViewStandsStill) {
    settle_at(900);
    restart_tail_image(start, start_time, limits);
    frame();
    EXPECT_EQ(tail_impostor_stats.head_laid_over, 0) << "the frame that draws the rest's image";
    const auto first_still = frame();
    EXPECT_EQ(tail_impostor_stats.head_laid_over, 1) << "the first frame that stands still draws the head's image";
    expect_like_afresh(first_still, "the frame that draws the head's image");
    tail_impostor_stats = {};
    const auto still = frame();
    EXPECT_EQ(tail_impostor_stats.reused, 1);
    EXPECT_EQ(tail_impostor_stats.head_laid_over, 1) << "laid over while the view stands still";
    expect_like_afresh(still, "standing still");

    for (const drift_case& c : drift_cases) {
        SCOPED_TRACE(c.name);
        // A third of the way to the rest's limit, the flow a tenth of it: the rest still
        // laid over, the head drawn afresh.
        const bool flow = c.apply == drift_cases[3].apply;
        const float amount = (flow ? 0.1f : 0.3f) * amount_at_limit(c);
        restart_tail_image(start, start_time, limits);
        frame();
        frame();
        c.apply(start, start_time, amount);
        tail_impostor_stats = {};
        const auto moved = frame();
        EXPECT_EQ(tail_impostor_stats.reused, 1) << "the rest laid over (" << amount << ")";
        EXPECT_EQ(tail_impostor_stats.head_laid_over, 0) << "the head drawn afresh (" << amount << ")";
        expect_like_afresh(moved, "moved a little");
    }
    back_to_start();
}

INSTANTIATE_TEST_SUITE_P(Ships, TailImageTest, ::testing::Values("hornet.spa", "agamemnon.spa", "default.spa"));

// What makes the image another picture than the tail now: the tail's flow with time, the light's
// direction, another zoom. Each draws the tail again; so does a selection or feedback pass, which
// needs every vertex.
class TailRedrawTest : public TailImageTest {};

TEST_P(TailRedrawTest, WhatChangesTheTailsPictureDrawsItAgain) {
    settle(900);
    struct change_case {
        const char* name;
        void (*apply)();
        void (*undo)();
    };
    static double held_time = 0;
    static float held_sun = 0;
    const change_case cases[] = {
        {"the tail's flow", [] { held_time = sim_time; sim_time += 5; }, [] { sim_time = held_time; }},
        {"the light's direction", [] { held_sun = sun_angles[0]; sun_angles[0] += 0.5f; }, [] { sun_angles[0] = held_sun; }},
        {"a zoom", [] { view_zoom[1] *= 1.01f; }, [] { view_zoom[1] /= 1.01f; }},
    };
    for (const change_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_tail_impostors();
        tail_impostor_stats = {};
        frame();
        frame();
        ASSERT_EQ(tail_impostor_stats.reused, 1);
        c.apply();
        // Zoom eases towards its target: hold it where it was set.
        view_zoom[0] = view_zoom[1];
        const auto changed = frame();
        EXPECT_EQ(tail_impostor_stats.reused, 1) << "not laid over from the old image";
        expect_like_afresh(changed, c.name);
        c.undo();
        view_zoom[0] = view_zoom[1];
    }

    // A feedback pass sees every vertex of the tail.
    tail_impostor_stats = {};
    std::vector<GLfloat> feedback(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D, feedback.data());
    glRenderMode(GL_FEEDBACK);
    draw_world();
    glRenderMode(GL_RENDER);
    EXPECT_EQ(tail_impostor_stats.built + tail_impostor_stats.reused, 0);
    EXPECT_GE(tail_impostor_stats.direct, 1);
}

INSTANTIATE_TEST_SUITE_P(DefaultShip, TailRedrawTest, ::testing::Values("hornet.spa"));

// Explosions among the heaviest ships: nine of 500 parts, every torpedo armed, 10,000 rocks.
class HalfResolutionEffectsTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        if (IsSkipped()) return;
        make_heavy_scene();
        first_frame = 0;
        orbit_distance = 3000;
    }

    // This frame's explosions through the buffer, against the same drawn one by one.
    void expect_like_full_resolution(const char* what) {
        half_res_stats = {};
        const auto half = frame();
        ASSERT_EQ(half_res_stats.buffered, 1) << what << ": the explosions go through the buffer";
        const picture_difference d = compare_pictures(half, frame(true, false));
        EXPECT_LE(d.largest, 8) << what << ": " << d;
        EXPECT_LT(d.mean, 1.5) << what << ": " << d;
    }
};

// The heavy scene's hundred explosions are twenty each of five puffs at one place and age: the
// same puffs piled up, whose 8-bit steps add up on the same rings. They are drawn one by one.
TEST_F(HalfResolutionEffectsTest, APileOfIdenticalExplosionsIsDrawnOneByOne) {
    std::vector<VisualEffect> pile(std::begin(effects), std::end(effects));
    for (const int view : {909, 900}) {
        SCOPED_TRACE("view " + std::to_string(view));
        for (VisualEffect& fx : effects) fx = VisualEffect{};  // the camera settles without them
        settle(view, 4);
        std::copy(pile.begin(), pile.end(), effects);
        half_res_stats = {};
        const auto drawn = frame();
        EXPECT_EQ(half_res_stats.buffered, 0);
        EXPECT_EQ(half_res_stats.direct, 1);
        EXPECT_EQ(compare_pictures(drawn, frame(true, false)).largest, 0);
    }
}

// One torpedo blast close up, over ships, rocks and torpedoes, from the chase camera and from
// the cockpit; then a ship's torpedoes gone from under it.
TEST_F(HalfResolutionEffectsTest, AnExplosionCloseUpMatchesTheFullResolutionPicture) {
    for (const int view : {909, 900}) {
        SCOPED_TRACE("view " + std::to_string(view));
        for (VisualEffect& fx : effects) fx = VisualEffect{};
        settle(view, 4);
        // 600 m ahead of the eye, half grown.
        float ahead[3];
        const float fwd[3] = {0, 0, -1};
        attitude_to_world(view_attitude.pitch.angle, view_attitude.heading.angle, view_attitude.roll.angle, fwd, ahead);
        const int next =
            add_effect(1, eye_pos[0] + 600 * ahead[0], eye_pos[1] + 600 * ahead[1], eye_pos[2] + 600 * ahead[2], 0, 0, 0);
        effects[static_cast<std::size_t>((next + capacity::effects - 1) % capacity::effects)].age = 0.45f;
        ASSERT_GT(effect_layers_seen(), half_res_min_layers);
        expect_like_full_resolution("over the torpedoes");
        for (int s = 0; s < ship_count; ++s)
            for (int& t : ships[s].torp_state) t = TORP_NONE;
        expect_like_full_resolution("without torpedoes");
        make_heavy_scene();
        first_frame = 0;
    }
}

TEST_F(HalfResolutionEffectsTest, ExplosionsAtManyDepthsOrFewAreDrawnAsEver) {
    struct scatter_case {
        const char* name;
        int count;
    };
    for (const scatter_case c : {scatter_case{"thirty about the battle", 30}, scatter_case{"one small far off", 1}}) {
        SCOPED_TRACE(c.name);
        for (VisualEffect& fx : effects) fx = VisualEffect{};
        const float centre[3] = {0, 0, c.count > 1 ? -1000.0f : -20000.0f};
        scatter_explosions(c.count, centre, c.count > 1 ? 1500.0f : 1.0f);
        settle(909, 2);
        half_res_stats = {};
        const auto drawn = frame();
        EXPECT_EQ(half_res_stats.buffered, 0);
        EXPECT_EQ(compare_pictures(drawn, frame(true, false)).largest, 0);
    }
}

// Explosions alone, near and far, from the chase camera of a ship with nothing to draw: on the
// cached path the puffs skip their fragments of no alpha and, where their texels are larger than
// the pixels, the atlas's finer levels; the picture is the plain path's to the last bit.
TEST_F(ImageTest, PuffsOnTheCachedPathGiveThePlainPathsPicture) {
    clear_world();
    std::memset(&ship_designs[0], 0, sizeof(ShipDesign));
    ship_designs[0].bounding_radius = 10;
    ship_count = 1;
    restart_flight();
    first_frame = 0;
    orbit_distance = 40;
    settle(909, 2);
    struct scatter_case {
        const char* name;
        float ahead, spread;
        int count;
    };
    const scatter_case cases[] = {
        {"a battle from 300 m to 5 km", 2500, 2300, 40},
        {"a pile close up", 400, 0, 20},
        {"small and far", 20000, 3000, 30},
    };
    for (const scatter_case& c : cases) {
        SCOPED_TRACE(c.name);
        for (VisualEffect& fx : effects) fx = VisualEffect{};
        float ahead[3];
        const float fwd[3] = {0, 0, -1};
        attitude_to_world(view_attitude.pitch.angle, view_attitude.heading.angle, view_attitude.roll.angle, fwd, ahead);
        const float centre[3] = {eye_pos[0] + c.ahead * ahead[0], eye_pos[1] + c.ahead * ahead[1],
                                 eye_pos[2] + c.ahead * ahead[2]};
        scatter_explosions(c.count, centre, c.spread);
        const auto cached = frame(true, false);
        const auto plain = frame(false, false);
        const picture_difference d = compare_pictures(cached, plain);
        EXPECT_EQ(d.largest, 0) << d;
        std::vector<VisualEffect> held(std::begin(effects), std::end(effects));
        for (VisualEffect& fx : effects) fx = VisualEffect{};
        EXPECT_GT(pixels_differing(cached, frame(true, false), 0), 1000) << "the puffs show";
        std::copy(held.begin(), held.end(), effects);
    }
}

TEST(OffscreenCapabilities, FollowTheVersionAndTheExtensions) {
    struct caps_case {
        const char* version;
        const char* extensions;
        bool framebuffers, blend_separate;
    };
    const caps_case cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", "", true, true},
        {"2.1 Mesa 22.3.6", "GL_ARB_framebuffer_object GL_ARB_multitexture", true, true},
        {"1.3", "GL_EXT_framebuffer_object GL_EXT_blend_func_separate", true, true},
        {"1.3", "GL_EXT_framebuffer_object", true, false},
        {"1.5", "", false, true},
        // A longer name that begins with the one asked for offers nothing.
        {"1.5", "GL_EXT_framebuffer_object_x GL_ARB_framebuffer_objects", false, true},
        {"", "", false, false},
        {nullptr, nullptr, false, false},
    };
    for (const caps_case& c : cases) {
        const OGL_offscreen_caps caps = OGL_offscreen_caps_for(c.version, c.extensions);
        const std::string label = std::string(c.version ? c.version : "(none)") + " / " + (c.extensions ? c.extensions : "(none)");
        EXPECT_EQ(caps.framebuffers, c.framebuffers) << label;
        EXPECT_EQ(caps.blend_separate, c.blend_separate) << label;
    }
}

}  // namespace
