// Cameras: where the eye stands and where it looks for every view code, from a known ship state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_main.h"
#include "Common/Files/io_prefs.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "Common/World/0_plot_utils.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr float rad = static_cast<float>(pi / 180);

struct vec3 {
    float x, y, z;
};

void set_ship_attitude(ShipState& s, float pitch, float heading, float roll) {
    s.euler[EU_PITCH] = pitch;
    s.euler[EU_HEADING] = heading;
    s.euler[EU_ROLL] = roll;
    s.attitude_trig[0] = std::sin(heading * rad);
    s.attitude_trig[1] = std::cos(heading * rad);
    s.attitude_trig[2] = std::sin(pitch * rad);
    s.attitude_trig[3] = std::cos(pitch * rad);
    s.attitude_trig[4] = std::sin(roll * rad);
    s.attitude_trig[5] = std::cos(roll * rad);
}

float wrap180(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    return a;
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        current_window = 0;
        time_step = 0.02f;
        sim_paused = 0;
        first_frame = 0;
        xwin_size[0] = 1024;
        xwin_size[1] = 768;
        screen_setup[8] = 0;
        screen_setup[9] = 0;
        screen_setup[10] = 1024;
        screen_setup[11] = 768;
        use_ip.fill(0);
        field_of_view = 45;
        frustum_shift = {0, 0};
        view_offset = {0, 0, 0};
        monitor_offsets = {0, 0, 0};
        mouse_look = 0;
        view_zoom = {1, 1};
        orbit_distance = 50;
        orbit_angles = {0, 0};
        orbit_smoothed = {0, 0, 0};
        eye_angles = {0, 0, 0};
        current_view = 900;
        external_view = 0;

        std::memset(&ships[0], 0, sizeof(ShipState));
        std::memset(&ship_designs[0], 0, sizeof(ShipDesign));
        ShipState& s = ships[0];
        s.pos[0] = 100;
        s.pos[1] = 200;
        s.pos[2] = 300;
        set_ship_attitude(s, 0, 90, 0);  // nose along +x
        ShipDesign& d = ship_designs[0];
        d.view_point[0] = 0;
        d.view_point[1] = 1;
        d.view_point[2] = -2;
        d.semi_extent[0] = 6;
        d.bounding_radius = 10;
    }

    // Requests a view the way the menu command does, then runs `frames` camera frames.
    void choose(int code, int frames) {
        view_mode = code;
        for (int i = 0; i < frames; ++i) set_camera();
    }
};

TEST_F(CameraTest, EyeAndDirectionForEveryViewCode) {
    struct view_case {
        int code;
        int frames;
        vec3 eye;
        float heading;  // of the combined view direction
        float pitch;
    };
    // The ship stands at (100, 200, 300), nose along +x, view point 1 m up and 2 m ahead: the
    // cockpit eye is at (102, 201, 300). Chase and orbit cameras stand 50 m off; the spot camera
    // at the ship plus 1.5 x the x extent (9 m) on each axis.
    const float d = 50;
    const float az = 0.5f, el = 0.3f;
    const vec3 orbit = {100 - d * std::sin(az) * std::cos(el), 200 + d * std::sin(el), 300 + d * std::cos(az) * std::cos(el)};
    const float orbit_heading = az / rad;  // looking back at the ship
    const view_case cases[] = {
        {900, 1, {102, 201, 300}, 90, 0},
        {901, 1, {102, 201, 300}, 45, 0},
        {902, 1, {102, 201, 300}, 135, 0},
        {903, 1, {102, 201, 300}, 0, 0},
        {904, 1, {102, 201, 300}, 180, 0},
        {905, 1, {102, 201, 300}, 315, 0},
        {906, 1, {102, 201, 300}, 225, 0},
        {907, 1, {102, 201, 300}, 270, 0},
        {914, 1, {102, 201, 300}, 90, 0},
        {909, 1500, {100 - d, 200, 300}, 90, 0},
        {910, 1500, orbit, orbit_heading, -el / rad},
        {911, 1500, orbit, orbit_heading, -el / rad},
        {912, 1500, {109, 209, 309}, 315, -35.26439f},
    };
    for (const auto& c : cases) {
        SetUp();
        if (c.code == 910 || c.code == 911) {
            choose(c.code, 1);
            orbit_angles = {az, el};
            choose(-1, c.frames);
        } else {
            choose(c.code, c.frames);
        }
        EXPECT_EQ(current_view, c.code);
        EXPECT_NEAR(eye_pos[0], c.eye.x, 0.05) << c.code;
        EXPECT_NEAR(eye_pos[1], c.eye.y, 0.05) << c.code;
        EXPECT_NEAR(eye_pos[2], c.eye.z, 0.05) << c.code;
        EXPECT_NEAR(wrap180(view_attitude.heading.angle - c.heading), 0, 0.05) << c.code;
        EXPECT_NEAR(view_attitude.pitch.angle, c.pitch, 0.05) << c.code;
        EXPECT_EQ(external_view, (c.code >= 909 && c.code <= 913) ? 1 : 0) << c.code;
    }
}

TEST_F(CameraTest, FlybyDriftsWithTheShipVelocityOfItsMomentAndStandsWhilePaused) {
    ships[0].vel[0] = 10;
    ships[0].speed = 10;
    choose(913, 1);
    // Placed ahead: 0.5 s of velocity plus max(0.05 x 10, 9) on each axis, then one frame of drift.
    EXPECT_NEAR(eye_pos[0], 100 + 5 + 9 + 10 * 0.02f, 1e-3);
    EXPECT_NEAR(eye_pos[1], 209, 1e-3);
    ships[0].vel[0] = 500;  // the camera keeps the velocity it was given
    set_camera();
    EXPECT_NEAR(eye_pos[0], 114 + 2 * 0.2f, 1e-3);
    sim_paused = 1;
    set_camera();
    set_camera();
    EXPECT_NEAR(eye_pos[0], 114 + 2 * 0.2f, 1e-3);
}

TEST_F(CameraTest, ChaseBlendsHeadingToFlightPathTheShortWayRound) {
    struct chase_case {
        float heading, path, speed, expected;  // expected blended heading
    };
    const chase_case cases[] = {
        {170, -170, 0, 170},    // at rest: the ship's heading
        {170, -170, 30, -170},  // fast: the flight path
        {170, -170, 15, 180},   // halfway, across the wrap, not through 0
        {10, 50, 15, 30},
    };
    for (const auto& c : cases) {
        SetUp();
        set_ship_attitude(ships[0], 0, c.heading, 0);
        ships[0].flight_path[0] = c.path;
        ships[0].flight_path[1] = 0;
        ships[0].speed = c.speed;
        choose(909, 1500);
        // The chase camera stands behind the blended heading: eye - ship = d (-sin a, 0, cos a).
        const float dx = eye_pos[0] - 100, dz = eye_pos[2] - 300;
        const float a = static_cast<float>(std::atan2(-dx, dz) / rad);
        EXPECT_NEAR(wrap180(a - c.expected), 0, 0.1) << c.heading << " " << c.path << " " << c.speed;
        // Never in front of the ship: the camera lies behind the nose direction.
        const float nose[2] = {std::sin(c.heading * rad), -std::cos(c.heading * rad)};
        if (c.speed == 0) {
            EXPECT_LT(dx * nose[0] + dz * nose[1], 0);
        }
    }
}

TEST_F(CameraTest, OrbitElevationIsKeptWithinLimitsWhateverWroteIt) {
    choose(910, 1);
    orbit_angles[1] = 3.0f;  // as the mouse or the designer might write it
    choose(-1, 2000);
    EXPECT_LE(orbit_angles[1], 0.45f * static_cast<float>(pi) + 1e-6f);
    const float height = eye_pos[1] - 200;
    EXPECT_NEAR(height, 50 * std::sin(0.45f * static_cast<float>(pi)), 0.1);
    for (int i = 0; i < 200; ++i) view_key(KEY_UP);
    EXPECT_LE(orbit_angles[1], 0.45f * static_cast<float>(pi) + 1e-6f);
}

TEST_F(CameraTest, ZoomRequestsActOnOrbitDistanceOrViewZoom) {
    choose(910, 1);
    view_zoom_request = 916;
    set_camera();
    EXPECT_NEAR(orbit_distance, 50 * (1 - 4 * 0.02f), 1e-3);
    EXPECT_EQ(view_zoom[0], 1);
    view_zoom_request = 917;
    set_camera();
    EXPECT_NEAR(orbit_distance, 50 * (1 - 4 * 0.02f) * (1 + 4 * 0.02f), 1e-3);

    choose(900, 1);
    view_zoom_request = 916;
    set_camera();
    EXPECT_FLOAT_EQ(view_zoom[0], 1.5f);
    // The shown zoom follows at most 6 x dt x its value per frame.
    EXPECT_NEAR(view_zoom[1], 1 + 6 * 0.02f, 1e-5);
    for (int i = 0; i < 100; ++i) set_camera();
    EXPECT_NEAR(view_zoom[1], 1.5f, 1e-5);
    // Choosing a view resets both zoom values, and 909 the orbit angles too.
    orbit_angles = {1, 1};
    choose(909, 1);
    EXPECT_EQ(view_zoom[0], 1);
    EXPECT_EQ(orbit_angles[0], 0);
    EXPECT_EQ(orbit_angles[1], 0);
}

TEST_F(CameraTest, OrbitDistanceNeverBelowTheShipsSize) {
    orbit_distance = 1;
    choose(910, 1);
    EXPECT_FLOAT_EQ(orbit_distance, 15);
}

TEST_F(CameraTest, ForcedViewsOfTheNetworkSlotsAlternate) {
    use_ip[14] = 1;
    use_ip[15] = 1;
    int previous = current_view;
    for (int i = 0; i < 6; ++i) {
        set_camera();
        EXPECT_NE(current_view, previous) << i;
        EXPECT_TRUE(current_view == 900 || current_view == 914);
        previous = current_view;
    }
}

TEST_F(CameraTest, PitchBeyondNinetyIsFoldedBack) {
    set_ship_attitude(ships[0], 100, 30, 10);
    choose(900, 1);
    EXPECT_NEAR(eye_angles[0], 80, 1e-3);
    EXPECT_NEAR(eye_angles[1], 210, 1e-3);
    EXPECT_NEAR(eye_angles[2], 170, 1e-3);
}

// One press of a camera key from a known state: which camera moves, by how much, and what the
// other views and windows leave alone (dt 0.02 s, orbit distance 50 m unless the case says).
TEST_F(CameraTest, CameraKeysSteerEachViewByItsOwnRule) {
    struct key_case {
        const char* name;
        int view;
        int window;
        int code;
        float distance;
        float azimuth, elevation, new_distance;
        float free_x, free_y, free_z;
        float zoom;
    };
    const float two_pi = static_cast<float>(2 * pi);
    // Orbit rate 0.4 rad/s at any distance above 0.002 m; hat codes turn ten times as fast.
    const key_case cases[] = {
        {"orbit up", 910, 0, KEY_UP, 50, 1, 0.008f, 50, 0, 0, 0, 1},
        {"orbit down", 911, 0, KEY_DOWN, 50, 1, -0.008f, 50, 0, 0, 0, 1},
        {"orbit left", 910, 0, KEY_LEFT, 50, 1.008f, 0, 50, 0, 0, 0, 1},
        {"orbit right", 999, 0, KEY_RIGHT, 50, 0.992f, 0, 50, 0, 0, 0, 1},
        {"chase hat up", 909, 0, VIEW_KEY_HAT_UP, 50, 1, 0.08f, 50, 0, 0, 0, 1},
        {"orbit hat left", 910, 0, VIEW_KEY_HAT_LEFT, 50, 1.08f, 0, 50, 0, 0, 0, 1},
        {"orbit hat down", 910, 0, VIEW_KEY_HAT_DOWN, 50, 1, -0.08f, 50, 0, 0, 0, 1},
        {"orbit hat right", 910, 0, VIEW_KEY_HAT_RIGHT, 50, 0.92f, 0, 50, 0, 0, 0, 1},
        {"orbit rate at 0 m", 910, 0, KEY_UP, 0, 1, 0.08f, 0, 0, 0, 0, 1},
        {"orbit rate at 1 mm", 910, 0, KEY_UP, 0.001f, 1,
         (4 - 3.6f * std::sqrt(0.5f)) * 0.02f, 0.001f, 0, 0, 0, 1},
        {"orbit zoom in", 909, 0, VIEW_KEY_ZOOM_IN, 50, 1, 0, 46, 0, 0, 0, 1},
        {"orbit zoom out", 999, 0, VIEW_KEY_ZOOM_OUT, 50, 1, 0, 54, 0, 0, 0, 1},
        // Spot camera, view heading 90 (sine 1, cosine 0) and pitch 0: 50 m/s.
        {"spot left", 912, 0, KEY_LEFT, 50, 1, 0, 50, 0, 0, -1, 1},
        {"spot right", 912, 0, KEY_RIGHT, 50, 1, 0, 50, 0, 0, 1, 1},
        {"spot up", 912, 0, KEY_UP, 50, 1, 0, 50, 0, 1, 0, 1},
        {"spot down", 912, 0, KEY_DOWN, 50, 1, 0, 50, 0, -1, 0, 1},
        {"spot hat does nothing", 912, 0, VIEW_KEY_HAT_UP, 50, 1, 0, 50, 0, 0, 0, 1},
        {"spot zooms the view", 912, 0, VIEW_KEY_ZOOM_IN, 50, 1, 0, 50, 0, 0, 0, 1.5f},
        {"cockpit zoom out", 900, 0, VIEW_KEY_ZOOM_OUT, 50, 1, 0, 50, 0, 0, 0, 0.75f},
        {"fly-by zoom in", 913, 0, VIEW_KEY_ZOOM_IN, 50, 1, 0, 50, 0, 0, 0, 1.5f},
        {"cockpit arrow does nothing", 900, 0, KEY_UP, 50, 1, 0, 50, 0, 0, 0, 1},
        {"reserved code does nothing", 910, 0, 50004, 50, 1, 0, 50, 0, 0, 0, 1},
        {"designer window: nothing", 910, 1, KEY_UP, 50, 1, 0, 50, 0, 0, 0, 1},
        {"designer window: no zoom", 900, 1, VIEW_KEY_ZOOM_IN, 50, 1, 0, 50, 0, 0, 0, 1},
    };
    for (const key_case& c : cases) {
        current_window = c.window;
        current_view = c.view;
        orbit_distance = c.distance;
        orbit_angles = {1, 0};
        free_camera_pos = {0, 0, 0};
        view_zoom = {1, 1};
        view_attitude.heading = {90, 1, 0};
        view_attitude.pitch = {0, 0, 1};
        view_key(c.code);
        EXPECT_NEAR(orbit_angles[0], c.azimuth, 1e-5) << c.name;
        EXPECT_NEAR(orbit_angles[1], c.elevation, 1e-5) << c.name;
        EXPECT_NEAR(orbit_distance, c.new_distance, 1e-4) << c.name;
        EXPECT_NEAR(free_camera_pos[0], c.free_x, 1e-5) << c.name;
        EXPECT_NEAR(free_camera_pos[1], c.free_y, 1e-5) << c.name;
        EXPECT_NEAR(free_camera_pos[2], c.free_z, 1e-5) << c.name;
        EXPECT_FLOAT_EQ(view_zoom[0], c.zoom) << c.name;
        EXPECT_FLOAT_EQ(view_zoom[1], 1) << c.name;
    }
    // The azimuth stays within 0 .. 2 pi, the elevation within 0.45 pi either way.
    current_window = 0;
    current_view = 910;
    orbit_distance = 50;
    orbit_angles = {0, 0.45f * static_cast<float>(pi)};
    view_key(KEY_RIGHT);
    EXPECT_NEAR(orbit_angles[0], two_pi - 0.008f, 1e-5);
    view_key(VIEW_KEY_HAT_UP);
    EXPECT_NEAR(orbit_angles[1], 0.45 * pi, 1e-6);
    orbit_angles[0] = two_pi;
    view_key(KEY_LEFT);
    EXPECT_NEAR(orbit_angles[0], 0.008f, 1e-5);
}

TEST(CombineAngles, ZeroOffsetsGiveTheEyeAttitude) {
    struct c3 {
        float h, p, r;
    };
    for (const c3 e : {c3{0, 0, 0}, c3{90, 0, 0}, c3{-30, 20, 40}, c3{350, -60, -120}, c3{720, 10, 0}}) {
        float h, p, r;
        combine_angles(0, e.h, 0, &h, 0, e.p, 0, &p, 0, e.r, 0, &r);
        EXPECT_NEAR(wrap180(h - e.h), 0, 1e-3);
        EXPECT_GE(h, 0);
        EXPECT_LT(h, 360);
        EXPECT_NEAR(p, e.p, 1e-3);
        EXPECT_NEAR(wrap180(r - e.r), 0, 1e-3);
    }
}

TEST(CombineAngles, FirstTripleIsAppliedFirst) {
    // Look 90 right of an eye pitched up 45: the view stays level and points along the eye's
    // right wing. Applied the other way round it would climb at 45.
    float h, p, r;
    combine_angles(90, 0, 0, &h, 0, 45, 0, &p, 0, 0, 0, &r);
    EXPECT_NEAR(h, 90, 1e-3);
    EXPECT_NEAR(p, 0, 1e-3);
    EXPECT_NEAR(std::fabs(r), 45, 1e-3);
    combine_angles(0, 90, 0, &h, 45, 0, 0, &p, 0, 0, 0, &r);
    EXPECT_NEAR(h, 90, 1e-3);
    EXPECT_NEAR(p, 45, 1e-3);
    EXPECT_NEAR(r, 0, 1e-3);
}

TEST(AttitudeRule, SignsOfTheThreeAngles) {
    const float fwd[3] = {0, 0, -1}, up[3] = {0, 1, 0};
    float out[3];
    attitude_to_world(0, 90, 0, fwd, out);
    EXPECT_NEAR(out[0], 1, 1e-6);
    attitude_to_world(90, 0, 0, fwd, out);
    EXPECT_NEAR(out[1], 1, 1e-6);
    attitude_to_world(0, 0, 90, up, out);
    EXPECT_NEAR(out[0], 1, 1e-6);
}

TEST(SpaceDust, OffsetWrapsIntoItsCellAtAnySpeed) {
    space_dust_offset = {0, 0, 0};
    const float slow[3] = {100, 0, 0};
    for (int i = 0; i < 600; ++i) advance_space_dust(slow, 0.02f);  // 1200 m
    EXPECT_NEAR(space_dust_offset[0], 1200 - 2000, 1e-2);
    const float fast[3] = {1.0e8f, -3.0e7f, 12345.0f};
    for (int i = 0; i < 10; ++i) {
        advance_space_dust(fast, 0.02f);
        for (float o : space_dust_offset) {
            EXPECT_GE(o, -1000.0f);
            EXPECT_LE(o, 1000.0f);
        }
    }
}

TEST(SpaceDust, CellsReachTowardsTheViewDirection) {
    eye_pos = {0, 0, 0};
    // Looking along -z: one cell on x and y, two on z (from -1 to 0).
    view_box = {0, 0, -1, 0, 0, 0};
    int first[3], last[3];
    space_dust_cells(first, last);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(last[0], 0);
    EXPECT_EQ(first[1], 0);
    EXPECT_EQ(last[1], 0);
    EXPECT_EQ(first[2], -1);
    EXPECT_EQ(last[2], 0);
    view_box = {0, 0, 0, 0.7f, 0.7f, 0};
    space_dust_cells(first, last);
    EXPECT_EQ(last[0], 1);
    EXPECT_EQ(last[1], 1);
    EXPECT_EQ(first[2], 0);
}

}  // namespace
