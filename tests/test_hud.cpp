// The head-up display's rules without drawing: failures from hull damage, the braking cue, marker
// placement and clamping, target validity, fuel gauges, the radar transform, the thruster diagram
// and where the frame and the centred instruments stand on small and large windows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/hud.h"
#include "Astrelle/init_world.h"
#include "Common/GenC/hl_mnw.h"
#include "sim_fixture.h"
#include "support/flight_screen.h"

namespace {

// Table-driven checks call the display's calculating functions directly and compare the numbers,
// texts and flags they give back. Tests whose functions take a state or design build zeroed ones
// of their own. Tests that work through the shared window, camera, world and ship tables use the
// Hud fixture, whose SetUp opens a 1024 x 768 flight screen and stores the frame before each of
// them. The layout test opens the screen itself, once per window size. The thruster extent comes
// back through saved_state_block, so it is read straight after the call that fills it.
constexpr double pi = 3.14159265358979323846;
// Fed to the failure, marker, gauge and arrow rules to pin down a definite result for it. Ordered
// comparisons with it are false, so a clamp's outcome depends on which way round its tests are
// written.
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();

// Counts non-zero entries instead of summing them, so a flag holding a value other than 1 would
// still count once.
int flags_set(const ShipState& s) {
    int n = 0;
    for (const int f : s.failure) n += f != 0;
    return n;
}

// The flight screen of a W x H window, as the program opens it.
void flight_screen(int W, int H) {
    open_flight_screen(W, H);
    // The marker scale depends on these camera globals: at 45 degrees and zoom 1, a window 1024
    // wide gives 1024 pixels per unit of tangent. Tests change them freely and rely on the next
    // call here to put them back.
    field_of_view = 45;
    view_zoom = {1, 1};
    frustum_shift = {0, 0};
}

// Sets a level attitude, keeping the heading in degrees and its sine and cosine in step. Heading
// 90 gives sine 1 and cosine about 0, which turns the nose from -z to +x. The pitch and roll
// cosines must be 1, because the zeros of a cleared state do not describe a rotation.
void face_heading(ShipState& s, float heading_deg) {
    const double h = heading_deg * pi / 180;
    s.euler[EU_HEADING] = heading_deg;
    s.attitude_trig[TRIG_SIN_HEADING] = static_cast<float>(std::sin(h));
    s.attitude_trig[TRIG_COS_HEADING] = static_cast<float>(std::cos(h));
    s.attitude_trig[TRIG_SIN_PITCH] = 0;
    s.attitude_trig[TRIG_COS_PITCH] = 1;
    s.attitude_trig[TRIG_SIN_ROLL] = 0;
    s.attitude_trig[TRIG_COS_ROLL] = 1;
}

class Hud : public SimTest {
protected:
    void SetUp() override {
        // The base set-up runs first, so the screen and frame set after it are what each test
        // starts from.
        SimTest::SetUp();
        flight_screen(1024, 768);
        HUD_store_frame(ship_designs[0], 1024, 768);
    }
};

// ---- Failures -------------------------------------------------------------------------------------

TEST(HudFailures, DamageAsksForFailuresInProportion) {
    // The expected count follows 31 x (1 - hull / max_hull), rounded and held to 0..31. At 98 of
    // 100 that is 0.62, so 1 failure; at 99 it is 0.31, so none.
    struct Case {
        float hull, max_hull;
        int due;
    };
    // A maximum that is zero, negative or not a number asks for no failures. A hugely negative but
    // finite hull counts as a wreck and gives 31, while minus infinity gives 0.
    const Case cases[] = {
        {100, 100, 0},      {0, 100, 31},  {50, 100, 16},  // 15.5 rounds away from zero
        {-1e30f, 100, 31},  {250, 100, 0}, {99, 100, 0},   {98, 100, 1},
        {nan_f, 100, 0},    {0, 0, 0},     {0, -5, 0},     {0, nan_f, 0},
        {-std::numeric_limits<float>::infinity(), 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hull << " of " << c.max_hull);
        EXPECT_EQ(HUD_failures_due(c.hull, c.max_hull), c.due);
    }
}

TEST(HudFailures, FlagsClimbOneAFrameTowardsTheDamageAndNeverPastTheTable) {
    struct Case {
        const char* name;
        float hull, max_hull;
        int final_count;
    };
    const Case cases[] = {
        {"intact", 100, 100, 0},
        {"above its maximum", 150, 100, 0},
        {"half", 50, 100, 16},
        {"wrecked", 0, 100, 31},
        {"far below zero", -1e9f, 100, 31},
        {"no hull figure", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixed seed makes a failing run repeatable, and each case starts the same sequence
        // afresh.
        std::mt19937 random(1234);
        ShipState s{};
        s.hull = c.hull;
        // Draws can repeat, so filling 31 flags may take many more than 31 frames. The long run
        // also shows that the count stays at its final value once it is reached.
        for (int frame = 0; frame < 4000; ++frame) {
            const int before = flags_set(s);
            // The whole range of the source, negatives included: the draw stays within the texts.
            const int k = HUD_failure_step(s, c.max_hull, static_cast<int>(random()));
            const int after = flags_set(s);
            ASSERT_LE(after - before, 1);
            ASSERT_GE(k, -1);
            ASSERT_LT(k, failure_flags - 1);
            // A result of -1 names no flag; any other result is the index of a flag that must read
            // 1 after the step.
            if (k >= 0) {
                ASSERT_EQ(s.failure[k], 1);
            }
        }
        EXPECT_EQ(flags_set(s), c.final_count);
        EXPECT_EQ(s.failure[failure_flags - 1], 0) << "the last flag is never set by damage";
    }
    // The zeroed state has a hull of 0, so all 31 failures are due and the draw alone decides the
    // flag: -7 wraps to -7 + 31 = 24. The language's plain remainder would leave -7, an index
    // before the table.
    ShipState s{};
    EXPECT_EQ(HUD_failure_step(s, 100, -7), 24) << "a negative draw still lands on a flag";
}

// ---- Braking cue ------------------------------------------------------------------------------------

TEST(HudBrakingCue, TextsWithAndWithoutReverseEngines) {
    // Each ratio is the braking force over the thrust available: 50 / 10000 = 0.005 in reverse and
    // 50 / 20000 = 0.0025 forwards. At 1000 m/s with 10 m left the force is 1000000 / 20 x 1000 =
    // 50 MN, beyond both engines, so both lines report an overshoot. The texts are compared
    // exactly, including the two spaces after REVERSE.
    struct Case {
        const char* name;
        bool reverse_engine;
        float vz, distance;
        const char* reverse_text;
        const char* forward_text;
        float reverse_ratio, forward_ratio;  // checked when the line shows it
    };
    // Mass 1000 kg, forward thrust 20 kN, reverse 10 kN when fitted. At 10 m/s and 1 km the
    // braking force is 100 / 2000 x 1000 = 50 N.
    const Case cases[] = {
        {"gentle approach", true, 10, 1000, "REVERSE  THROTTLE:", "FORWARDS THROTTLE:", 0.005f, 0.0025f},
        {"no reverse engine", false, 10, 1000, "REVERSE  ENGINE OVERSHOOT", "FORWARDS THROTTLE:", 0, 0.0025f},
        {"no reverse engine at rest", false, 0, 1000, "REVERSE  THROTTLE:", "FORWARDS THROTTLE:", 0, 0},
        {"too fast for both", true, 1000, 10, "REVERSE  ENGINE OVERSHOOT", "FORWARDS ENGINE OVERSHOOT", 0, 0},
        {"at the target", true, 1, 0, "REVERSE  ENGINE OVERSHOOT", "FORWARDS ENGINE OVERSHOOT", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShipDesign d{};
        d.mass = 1000;
        d.engine_thrust[10] = 20000, d.engine_vector[10][2] = -1;
        // Without this engine the reverse thrust is zero. The line must then read overshoot while
        // there is speed to lose, but show a ratio of 0 at rest, where no force is needed.
        if (c.reverse_engine) d.engine_thrust[11] = 10000, d.engine_vector[11][2] = 1;
        // A sideways thruster pushes neither way along the axis.
        d.engine_thrust[0] = 5000, d.engine_vector[0][0] = 1;
        ShipState s{};
        s.body_vel[2] = c.vz;
        s.target_distance = c.distance;
        const braking_cue cue = HUD_braking_cue(s, d);
        const cue_line reverse = HUD_reverse_line(cue);
        const cue_line forward = HUD_forward_line(cue);
        EXPECT_EQ(reverse.text, c.reverse_text);
        EXPECT_EQ(forward.text, c.forward_text);
        EXPECT_EQ(reverse.shows_ratio, reverse.text == "REVERSE  THROTTLE:");
        EXPECT_EQ(forward.shows_ratio, forward.text == "FORWARDS THROTTLE:");
        // An overshoot line shows no figure, so the zeros in the ratio columns of those cases are
        // only fillers and are not compared.
        if (reverse.shows_ratio) {
            EXPECT_NEAR(cue.reverse_ratio, c.reverse_ratio, 1e-6);
        }
        if (forward.shows_ratio) {
            EXPECT_NEAR(cue.forward_ratio, c.forward_ratio, 1e-6);
        }
    }
}

// ---- Markers ----------------------------------------------------------------------------------------

TEST_F(Hud, MarkersSitOnTheProjectedDirectionAndClampAtTheFrame) {
    // Held markers stop 10 pixels inside the frame, so x stays within 20..1004 and the lowest y is
    // 20. The case behind the ship matters because the tangent of 180 degrees is 0: projected
    // without regard to direction, that marker would land in the middle as if straight ahead.
    struct Case {
        const char* name;
        float fov, zoom, shift_lateral;
        float horizontal, vertical;
        float x, y;
        bool in_view;
    };
    // The tangent is about 0.1763. The scale is 512 x 90 / field of view x zoom, linear in the
    // field of view, so at 45 degrees the marker moves 1024 x 0.1763 = 180.6 pixels and 10 left
    // lands at x 331.4. Zoom 2 at 90 degrees gives the same 1024.
    const float t10 = static_cast<float>(std::tan(10 * pi / 180));
    const Case cases[] = {
        {"straight ahead", 45, 1, 0, 0, 0, 512, 384, true},
        // Positive angles lie left and below: the marker moves the other way from the nose.
        {"10 left at 45", 45, 1, 0, 10, 0, 512 - 1024 * t10, 384, true},
        {"10 right at 90", 90, 1, 0, -10, 0, 512 + 512 * t10, 384, true},
        {"10 below, zoomed twice", 90, 2, 0, 0, 10, 512, 384 - 1024 * t10, true},
        {"frustum shifted right", 45, 1, 0.5f, 0, 0, 256, 384, true},
        {"far left", 45, 1, 0, 60, 0, 20, 384, false},
        {"far right", 45, 1, 0, -60, 0, 1004, 384, false},
        {"far below", 45, 1, 0, 0, 80, 512, 20, false},
        {"behind", 45, 1, 0, 180, 180, 20, 20, false},
        {"not a number", 45, 1, 0, nan_f, 0, 512, 384, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field_of_view = c.fov;
        view_zoom = {c.zoom, c.zoom};
        // The second element is the sideways shift, in units of half the window's width: 0.5 moves
        // the marker from 512 to 512 - 0.5 x 512 = 256.
        frustum_shift = {0, c.shift_lateral};
        const hud_marker m = HUD_marker(HUD_layout(), c.horizontal, c.vertical);
        EXPECT_NEAR(m.x, c.x, 0.01);
        EXPECT_NEAR(m.y, c.y, 0.01);
        EXPECT_EQ(m.in_view, c.in_view);
    }
}

TEST_F(Hud, AMarkerJustInsideTheBorderIsInViewAndOneOnItIsNot) {
    // x = 512 - pix: markers half a pixel inside and outside the in-view band (L + 11 on).
    const auto angle_for = [](float x) {
        // Inverts the marker's projection for the fixture's 45 degrees and zoom 1, so a wanted
        // pixel can be turned into a bearing. It would give wrong angles after a change of field
        // of view, zoom or shift.
        return static_cast<float>(std::atan((512.0 - x) / 1024.0) * 180 / pi);
    };
    EXPECT_TRUE(HUD_marker(HUD_layout(), angle_for(21.5f), 0).in_view);
    EXPECT_FALSE(HUD_marker(HUD_layout(), angle_for(20.5f), 0).in_view);
    // Pixel 12 lies beyond the limit, so the marker is pulled back to 20, the frame's left side at
    // 10 plus the margin of 10.
    EXPECT_NEAR(HUD_marker(HUD_layout(), angle_for(12.0f), 0).x, 20, 0.01);
}

// ---- Target validity ------------------------------------------------------------------------------

TEST_F(Hud, OnlyTargetsInRangeAndInUseAreValid) {
    build_hoop(OBJ_HOOP, 0, 0, -400, 0, 0, 0, 100);
    build_hoop(OBJ_TARGET, 0, 0, -800, 0, 0, 0, 25);
    world_objects[2].kind = OBJ_FREE;  // a slot cleared in the table
    world_objects[5].kind = OBJ_ASTEROID;  // left over beyond the count
    // Set after the hoops are built, so that slot 2 lies within the count and is refused for being
    // free, while slot 5 looks occupied and is refused for lying beyond the count.
    world_object_count = 3;
    ship_count = 2;
    ships[0].present = ships[1].present = 1;
    ships[3].present = 1;  // from an earlier flight with more ships
    struct Case {
        int kind, index;
        bool valid;
    };
    // Besides the slots prepared above, the cases cover negative and very large indices, which
    // must be refused before they reach a table, and a target kind of 7, which is neither an
    // object nor a ship.
    const Case cases[] = {
        {TARGET_OBJECT, 0, true}, {TARGET_OBJECT, 1, true},  {TARGET_OBJECT, 2, false}, {TARGET_OBJECT, 5, false},
        {TARGET_OBJECT, -1, false}, {TARGET_OBJECT, 10000, false}, {TARGET_SHIP, 1, true}, {TARGET_SHIP, 0, true},
        {TARGET_SHIP, 2, false},  {TARGET_SHIP, 3, false},   {TARGET_SHIP, 9, false},   {TARGET_SHIP, -1, false},
        {TARGET_SHIP, 12345, false}, {7, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " index " << c.index);
        ShipState s{};
        s.target_kind = c.kind;
        s.target_index = c.index;
        EXPECT_EQ(HUD_target_valid(s), c.valid);
    }
    // The ship count is still 2 and index 1 was valid above, so the present flag alone makes the
    // difference.
    ships[1].present = 0;
    ShipState s{};
    s.target_kind = TARGET_SHIP;
    s.target_index = 1;
    EXPECT_FALSE(HUD_target_valid(s)) << "a destroyed and removed ship";
}

// ---- Fuel gauges ------------------------------------------------------------------------------------

TEST(HudGauges, FuelGaugeHeight) {
    // A full gauge is 35 high and the fill is proportional: 500 of 1000 gives 17.5. Overfilling
    // stays at 35 and negative fuel at 0. A capacity that is zero, negative, infinite or not a
    // number leaves the gauge empty.
    struct Case {
        float fuel, capacity, height;
    };
    const Case cases[] = {
        {500, 1000, 17.5f}, {1000, 1000, 35}, {1500, 1000, 35}, {-10, 1000, 0}, {0, 1000, 0},
        {100, 0, 0},        {0, 0, 0},        {100, -50, 0},    {nan_f, 1000, 0}, {100, nan_f, 0},
        {100, std::numeric_limits<float>::infinity(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fuel << " of " << c.capacity);
        EXPECT_FLOAT_EQ(HUD_fuel_gauge_height(c.fuel, c.capacity), c.height);
    }
}

// ---- Radar ------------------------------------------------------------------------------------------

TEST_F(Hud, RadarPlaneSpansItsEdges) {
    // Far edge: x 437 to 587 at B + 195; near edge: 287 to 737 at B + 45; B = 10.
    EXPECT_FLOAT_EQ(panel_x(-radar_range, -radar_range), 437);
    // The first argument runs sideways and the second in depth, negative being ahead. The plane
    // narrows from 450 pixels at the near edge to 150 at the far one, both centred on 512, while
    // the height changes evenly: depth 0 gives 130, midway between 205 and 55.
    EXPECT_FLOAT_EQ(panel_x(radar_range, -radar_range), 587);
    EXPECT_FLOAT_EQ(panel_x(-radar_range, radar_range), 287);
    EXPECT_FLOAT_EQ(panel_x(radar_range, radar_range), 737);
    EXPECT_FLOAT_EQ(panel_y(0, -radar_range), 205);
    EXPECT_FLOAT_EQ(panel_y(0, radar_range), 55);
    EXPECT_FLOAT_EQ(panel_y(0, 0), 130);
    EXPECT_FLOAT_EQ(panel_y(100, 0), 131.5f) << "the stem rises 0.015 per metre at the centre";
}

TEST_F(Hud, RadarPutsShipsInThePlayersAxesHeldToItsRange) {
    struct Case {
        const char* name;
        float heading;
        double x, y, z;
        // In the player's axes v is to the right, h is up and e is backwards, so a ship ahead has
        // a negative e.
        float v, h, e;
    };
    // The distant ship shows how the range limit works: its offset (30000, -40000) is 50000 long
    // and is scaled by one fifth to (6000, -8000), 10000 long. The bearing survives, which
    // clamping each axis separately would not ensure.
    const Case cases[] = {
        {"ahead", 0, 0, 0, -3000, 0, 0, -3000},
        {"behind", 0, 0, 0, 2000, 0, 0, 2000},
        {"right", 0, 4000, 0, 0, 4000, 0, 0},
        {"above", 0, 0, 500, 0, 0, 500, 0},
        {"50 km away", 0, 30000, 0, -40000, 6000, 0, -8000},
        // Facing +x (heading 90), a ship at +x world lies ahead and one at -z on the left.
        {"ahead when turned", 90, 3000, 0, 0, 0, 0, -3000},
        {"left when turned", 90, 0, 0, -2000, -2000, 0, 0},
    };
    ship_count = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ships[0].present = ships[1].present = 1;
        // The player stands away from the origin, so a blip taken from world positions instead of
        // differences would fail.
        ships[0].pos[0] = 100, ships[0].pos[1] = 200, ships[0].pos[2] = 300;
        face_heading(ships[0], c.heading);
        ships[1].pos[0] = 100 + c.x, ships[1].pos[1] = 200 + c.y, ships[1].pos[2] = 300 + c.z;
        radar_blip b{};
        ASSERT_TRUE(HUD_radar_blip(1, b));
        EXPECT_NEAR(b.v, c.v, 0.5);
        EXPECT_NEAR(b.h, c.h, 0.5);
        EXPECT_NEAR(b.e, c.e, 0.5);
        radar_blip own{};
        ASSERT_TRUE(HUD_radar_blip(0, own));
        EXPECT_FLOAT_EQ(panel_x(own.v, own.e), 512) << "the player stands at the centre";
    }
    radar_blip b{};
    ships[1].present = 0;
    EXPECT_FALSE(HUD_radar_blip(1, b));
    ships[3].present = 1;
    EXPECT_FALSE(HUD_radar_blip(3, b)) << "a slot beyond the ship count";
    EXPECT_FALSE(HUD_radar_blip(-1, b));
}

// ---- Thruster diagram -----------------------------------------------------------------------------

TEST(HudThrusters, ExtentOfTheThrustersSetsScaleAndMiddle) {
    // The span covers at least -1 to 1 metre, which gives middle 0 and scale 0.5 for a small ship.
    // Otherwise the scale is one over the length: -5 to 15 gives middle 5 and 1 / 20 = 0.05.
    struct Case {
        const char* name;
        float z1, z2;
        int dir2;
        float mid, scale;
    };
    const Case cases[] = {
        {"within one metre", -0.5f, 0.8f, 8, 0, 0.5f},
        {"long ship", -5, 15, 12, 5, 0.05f},
        {"main engines are left out", -0.5f, 40, THRUST_MAIN_FORWARD, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShipDesign d{};
        // Every slot starts as a main engine, which the extent ignores, so only the two slots set
        // below can shape the result.
        for (int& dir : d.engine_dir) dir = THRUST_MAIN_REVERSE;
        d.engine_dir[0] = 3, d.engine_loc[0][2] = c.z1;
        d.engine_dir[1] = c.dir2, d.engine_loc[1][2] = c.z2;
        HUD_thrust_extent(d);
        EXPECT_FLOAT_EQ(saved_state_block.thrust_diagram_mid, c.mid);
        EXPECT_FLOAT_EQ(saved_state_block.thrust_diagram_scale, c.scale);
    }
}

TEST(HudThrusters, ArrowsForATrioAFailedSlotAndAZeroThrustSlot) {
    ShipDesign d{};
    for (int& dir : d.engine_dir) dir = -1;
    ShipState s{};
    // A trio thruster pushing right, down and forwards, at half, a quarter and none of its force.
    d.engine_dir[0] = 3, d.engine_thrust[0] = 1000;
    // The signs of the vector choose the arrow kinds: 13 for right and 12 for left, 10 for up and
    // 11 for down, 15 for backwards and 14 for forwards. The trio slot yields one arrow for each
    // of its three axes.
    d.engine_vector[0][0] = 1, d.engine_vector[0][1] = -1, d.engine_vector[0][2] = -1;
    s.thruster_force[0][0] = 500, s.thruster_force[0][1] = 250;
    // A single thruster pushing up that has failed, idle.
    d.engine_dir[4] = 9, d.engine_thrust[4] = 1000, d.engine_vector[4][1] = 1;
    s.failure[4] = 1;
    // A thruster of no thrust that reports a force all the same, and one pushed past its thrust.
    d.engine_dir[5] = 10, d.engine_thrust[5] = 0, d.engine_vector[5][0] = -1;
    s.thruster_force[5][0] = 300;
    d.engine_dir[6] = 11, d.engine_thrust[6] = 100, d.engine_vector[6][2] = 1;
    s.thruster_force[6][2] = 250;
    // A main engine gets no arrow.
    d.engine_dir[10] = THRUST_MAIN_FORWARD, d.engine_thrust[10] = 1e5f, d.engine_vector[10][2] = -1;

    std::array<thrust_arrow, thrust_arrows_max> arrows{};
    const int n = HUD_thrust_arrows(d, s, arrows);
    struct Expected {
        int kind, slot;
        float fraction;
        int colour;
        float drawn;
    };
    // The fraction is force over thrust, held to 1, so 250 of 100 gives 1, and a thrust of 0 gives
    // 0 whatever the force. A failed slot is drawn in colour 51 at full length although its own
    // fraction is 0, so the failure shows even when idle.
    const Expected expected[] = {
        {13, 0, 0.5f, 50, 0.5f}, {11, 0, 0.25f, 50, 0.25f}, {14, 0, 0, 50, 0},
        {10, 4, 0, 51, 1},       {12, 5, 0, 50, 0},          {15, 6, 1, 50, 1},
    };
    ASSERT_EQ(n, 6);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(arrows[i].kind, expected[i].kind);
        EXPECT_EQ(arrows[i].slot, expected[i].slot);
        EXPECT_FLOAT_EQ(arrows[i].fraction, expected[i].fraction);
        const arrow_look look = HUD_arrow_look(s, arrows[i].slot, arrows[i].fraction);
        EXPECT_EQ(look.colour, expected[i].colour);
        EXPECT_FLOAT_EQ(look.fraction, expected[i].drawn);
    }
    // Slot 0 has not failed, so this shows the fraction itself being replaced by 0 when it is not
    // a number.
    EXPECT_FLOAT_EQ(HUD_arrow_look(s, 0, nan_f).fraction, 0);
}

// Kinds 10 to 13 have one turn each in these cases. Kinds 14 and 15 lean with the side: from 90
// and -90 on the centre line, X = 3 takes off 30 degrees and X = -3 adds 30, giving 60 and 120, or
// -120 and -60.
TEST(HudThrusters, ArrowTurnsByKindAndSide) {
    struct Case {
        int kind;
        float X, turn;
    };
    const Case cases[] = {
        {10, 0, 90},   {11, 5, -90},   {12, -5, 0},     {13, 0, 180}, {14, -3, 120},
        {14, 0, 90},   {14, 3, 60},    {15, -3, -60},   {15, 0, -90}, {15, 3, -120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " at " << c.X);
        EXPECT_FLOAT_EQ(HUD_arrow_turn(c.kind, c.X), c.turn);
    }
}

// ---- Frame and layout -----------------------------------------------------------------------------

TEST(HudLayout, FrameAndCentredInstrumentsOnSmallAndLargeWindows) {
    struct Case {
        int W, H;
        float frame_left_x, frame_right_x, centred_512;
    };
    // On the flight screen the window's pixels are its coordinates; the logical screen's middle
    // (x 512, where the radar and the diagram stand) lands on the window's middle.
    const Case cases[] = {{1024, 768, 10, 1014, 512}, {1280, 1024, 10, 1270, 640}, {1600, 900, 10, 1590, 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
        // Opened anew for each size, which also puts back the 45 degrees that the end of the
        // previous pass changed to 90.
        flight_screen(c.W, c.H);
        ShipDesign d{};
        HUD_store_frame(d, static_cast<float>(c.W), static_cast<float>(c.H));
        EXPECT_FLOAT_EQ(d.hud_frame[0], 10);
        EXPECT_FLOAT_EQ(d.hud_frame[1], static_cast<float>(c.W - 10));
        EXPECT_FLOAT_EQ(d.hud_frame[2], 10);
        EXPECT_FLOAT_EQ(d.hud_frame[3], static_cast<float>(c.H - 10));
        // The centre figures alternate middle and span: for a width of 1280 the middle is 640 and
        // the span between the frame's sides is 1260.
        EXPECT_FLOAT_EQ(d.hud_centre[0], c.W / 2.0f);
        EXPECT_FLOAT_EQ(d.hud_centre[1], static_cast<float>(c.W - 20));
        EXPECT_FLOAT_EQ(d.hud_centre[2], c.H / 2.0f);
        EXPECT_FLOAT_EQ(d.hud_centre[3], static_cast<float>(c.H - 20));
        const hud_layout f = HUD_layout();
        EXPECT_FLOAT_EQ(f.L, c.frame_left_x);
        EXPECT_FLOAT_EQ(f.R, c.frame_right_x);
        EXPECT_FLOAT_EQ(f.cx, c.W / 2.0f);
        EXPECT_FLOAT_EQ(HUD_from_centred_x(512), c.centred_512);
        EXPECT_FLOAT_EQ(HUD_from_centred_x(512), f.cx) << "radar and frame share the middle";
        // The scale of the markers is half the window's width per unit of tangent at 90 degrees.
        field_of_view = 90;
        // The tangent of 45 degrees is 1, so the result is the scale itself: 512 x 90 / 90 for a
        // window 1024 wide, 640 for one of 1280.
        EXPECT_NEAR(HUD_angle_to_pix(45), c.W / 2.0f, 0.01);
    }
}

}  // namespace
