// Lasers, torpedoes and damage.
#include <cmath>
#include <cstring>
#include <limits>

#include "sim_fixture.h"
#include "Astrelle/trajectory_internal.h"
#include "Common/JoyNetSoundHard/hl_joy.h"

namespace {

class WeaponsTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        ship_count = 2;
        small_design(ship_designs[0]);
        small_design(ship_designs[1]);
        restart_flight();
        ships[1].pos[0] = ships[1].pos[1] = ships[1].pos[2] = 0;
        // The fire button drives only the selected slot: select an empty one, so the tests set lasers.
        ships[0].weapon_slot = 9;
    }
    void beam(const float a[3], const float b[3]) {
        for (int k = 0; k < 3; ++k) ships[0].beam_start[0][k] = a[k], ships[0].beam_end[0][k] = b[k];
    }
};

TEST_F(WeaponsTest, BeamBoxHitTable) {
    const float centre[3] = {0, 0, 0}, half[3] = {10, 10, 10}, level[6] = {0, 1, 0, 1, 0, 1};
    struct Case {
        float a[3], b[3];
        int hit;
        float end_z;  // where the beam ends after the test
    };
    const Case cases[] = {
        {{5, 5, 100}, {5, 5, -100}, 1, 10},       // through, parallel in x and y inside the slabs
        {{15, 5, 100}, {15, 5, -100}, 0, -100},   // parallel in x, outside the slab
        {{0, 0, 5}, {0, 0, -100}, 1, 5},          // muzzle inside the box: cut at the muzzle
        {{0, 0, 100}, {0, 0, 50}, 0, 50},         // stops short
        {{0, 0, -50}, {0, 0, -100}, 0, -100},     // points away
        {{-100, 0, 0}, {100, 0, 0}, 1, 0},
    };
    for (const Case& c : cases) {
        beam(c.a, c.b);
        EXPECT_EQ(beam_hits_box(0, 0, centre, half, level, 17.4f), c.hit);
        EXPECT_NEAR(ships[0].beam_end[0][2], c.end_z, 1e-3);
    }
    // A box turned 45 degrees about y: a beam past its face corner now hits.
    const float turned[6] = {std::sin(-0.785398f), std::cos(-0.785398f), 0, 1, 0, 1};
    const float a[3] = {12, 0, 100}, b[3] = {12, 0, -100};
    beam(a, b);
    EXPECT_EQ(beam_hits_box(0, 0, centre, half, turned, 20), 1);
}

// A beam with an end that is not a number would pass every slab test (the min and max drop the
// NaN): it must hit nothing and stay as it was.
TEST_F(WeaponsTest, NonFiniteBeamOrBoxHitsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float half[3] = {10, 10, 10}, level[6] = {0, 1, 0, 1, 0, 1};
    struct Case {
        const char* name;
        float a[3], b[3], centre[3];
    };
    const Case cases[] = {
        {"start NaN", {nan, 0, 100}, {0, 0, -100}, {0, 0, 0}},
        {"end NaN", {0, 0, 100}, {0, nan, -100}, {0, 0, 0}},
        {"both NaN", {nan, nan, nan}, {nan, nan, nan}, {0, 0, 0}},
        {"end infinite", {0, 0, 100}, {0, 0, -inf}, {0, 0, 0}},
        {"box centre NaN", {0, 0, 100}, {0, 0, -100}, {nan, nan, nan}},
    };
    for (const Case& c : cases) {
        beam(c.a, c.b);
        EXPECT_EQ(beam_hits_box(0, 0, c.centre, half, level, 17.4f), 0) << c.name;
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(std::memcmp(&ships[0].beam_end[0][k], &c.b[k], 4) == 0) << c.name << " beam cut";
    }
}

// A ship whose state went bad must not wreck the others' hulls, and the others must still be
// able to destroy it.
TEST_F(WeaponsTest, ShipWithANonFiniteStateNeitherDamagesNorSurvivesForever) {
    ShipDesign& d = ship_designs[0];
    d.weapon_type[0] = WEAPON_LASER;
    d.laser_range[0] = 1000;
    ships[0].laser_on[0] = 1;
    ships[0].vel[0] = std::numeric_limits<float>::quiet_NaN();
    ships[1].pos[2] = -250;
    const float hull = ships[1].hull;
    timer_flags[TIMER_TENTH] = 1;
    ship_physics_step(0);
    EXPECT_TRUE(std::isfinite(ships[1].hull));
    EXPECT_LE(ships[1].hull, hull);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(std::isfinite(ships[0].vel[k])) << k;
        EXPECT_TRUE(std::isfinite(static_cast<double>(ships[0].pos[k]))) << k;
    }
    // Ship 1 turns to fire back at it: the damage lands and the hull can go below 0.
    ship_designs[1].weapon_type[0] = WEAPON_LASER;
    ship_designs[1].laser_range[0] = 1000;
    ships[1].laser_on[0] = 1;
    ships[1].attitude_trig[TRIG_COS_HEADING] = -1;  // facing +z, towards ship 0
    ships[1].attitude_trig[TRIG_SIN_HEADING] = 0;
    ships[1].attitude_trig[TRIG_COS_PITCH] = ships[1].attitude_trig[TRIG_COS_ROLL] = 1;
    ships[0].laser_on[0] = 0;
    const float before = ships[0].hull;
    traj::lasers(1);
    EXPECT_TRUE(std::isfinite(ships[0].hull));
    EXPECT_LT(ships[0].hull, before);
}

TEST_F(WeaponsTest, LaserDamagesAnotherShipByRange) {
    ShipDesign& d = ship_designs[0];
    d.weapon_type[0] = WEAPON_LASER;
    d.laser_range[0] = 1000;
    ships[1].pos[2] = -250;
    ships[0].laser_on[0] = 1;
    const float hull = ships[1].hull;
    timer_flags[TIMER_TENTH] = 1;
    ship_physics_step(0);
    EXPECT_NEAR(hull - ships[1].hull, 0.075, 1e-4);
    EXPECT_GT(ships[0].beam_end[0][2], -250);  // cut at the target's box
    timer_flags[TIMER_TENTH] = 0;
    const float after = ships[1].hull;
    ship_physics_step(0);
    EXPECT_EQ(ships[1].hull, after);  // hits only on the tenth-second tick
}

TEST_F(WeaponsTest, LaserClearsObjectsInSlotOrderAlongTheBeam) {
    ship_designs[0].weapon_type[0] = WEAPON_LASER;
    ship_designs[0].laser_range[0] = 5000;
    ships[1].pos[0] = 1e6;
    build_hoop(OBJ_TARGET, 0, 0, -1000, 0, 0, 0, 20);
    build_asteroid(OBJ_ASTEROID, 0, 0, -2000, 0, 0, 0, 30);  // behind the target: missed
    build_asteroid(OBJ_ASTEROID, 0, 0, -500, 0, 0, 0, 30);   // in front: still hit
    ships[0].laser_on[0] = 1;
    timer_flags[TIMER_TENTH] = 1;
    ship_physics_step(0);
    EXPECT_EQ(world_objects[0].kind, 0);
    EXPECT_EQ(world_objects[1].kind, OBJ_ASTEROID);
    EXPECT_EQ(world_objects[3].kind, 0);
}

TEST_F(WeaponsTest, TorpedoesLaunchFromTheTopSlotDown) {
    ShipDesign& d = ship_designs[0];
    d.weapon_type[1] = WEAPON_TORPEDO;
    d.tube_length[1] = 5;
    ships[0].torpedoes_left = 3;
    for (int expected : {2, 1, 0}) {
        launch_torpedo(0, 1);
        EXPECT_EQ(ships[0].torp_state[expected], TORP_LAUNCHED);
    }
    launch_torpedo(0, 1);
    EXPECT_EQ(ships[0].torpedoes_left, 0);
    EXPECT_NEAR(-ships[0].torp_vel[2][2], 316.23, 0.01);
    EXPECT_NEAR(tube_muzzle_speed(-3), 0, 1e-6);
}

// The space bar: a tap whose press and release both arrive before the next physics step still
// fires once; a press is read in every step, whatever weapon is selected.
TEST_F(WeaponsTest, FireTapBetweenStepsLaunchesOnceAndLasersFlashOnce) {
    ShipDesign& d = ship_designs[0];
    d.weapon_type[0] = WEAPON_LASER;
    d.laser_range[0] = 1000;
    d.weapon_type[1] = WEAPON_TORPEDO;
    d.tube_length[1] = 5;
    ships[1].pos[0] = 1e6;
    ships[0].torpedoes_left = 5;
    ships[0].weapon_slot = 1;
    fire_button = fire_button_prev = fire_press_latched = 0;

    JOY_fire_down();
    JOY_fire_up();
    ship_physics_step(0);
    EXPECT_EQ(ships[0].torpedoes_left, 4) << "a tap within one frame launched nothing";
    ship_physics_step(0);
    EXPECT_EQ(ships[0].torpedoes_left, 4) << "one tap, one torpedo";

    // Held over several steps: still one torpedo.
    JOY_fire_down();
    for (int k = 0; k < 3; ++k) ship_physics_step(0);
    JOY_fire_up();
    EXPECT_EQ(ships[0].torpedoes_left, 3);

    // With the laser selected a tap shows the beam for one step only.
    ships[0].weapon_slot = 0;
    JOY_fire_down();
    JOY_fire_up();
    ship_physics_step(0);
    EXPECT_EQ(ships[0].laser_on[0], 1);
    ship_physics_step(0);
    EXPECT_EQ(ships[0].laser_on[0], 0);

    // A press made with the laser selected does not launch when the tube is chosen afterwards.
    JOY_fire_down();
    ship_physics_step(0);
    ships[0].weapon_slot = 1;
    ship_physics_step(0);
    JOY_fire_up();
    EXPECT_EQ(ships[0].torpedoes_left, 3);
}

TEST_F(WeaponsTest, GuidedTorpedoReachesItsTargetAndBlowsUp) {
    ShipDesign& d = ship_designs[0];
    d.weapon_type[1] = WEAPON_TORPEDO;
    d.tube_length[1] = 5;
    ships[0].torpedoes_left = 1;
    ships[1].pos[0] = 1500;  // off to the side, drifting away
    ships[1].pos[2] = -3000;
    ships[1].vel[0] = 50;
    ships[0].target_kind = TARGET_SHIP;
    ships[0].target_index = 1;
    launch_torpedo(0, 1);
    const float hull = ships[1].hull;
    float closest = 1e9f;
    for (int n = 0; n < 250 && ships[0].torp_state[0] != TORP_SPENT; ++n) {
        fly_frame();
        closest = std::min(closest, ships[0].torp_distance[0]);
    }
    EXPECT_EQ(ships[0].torp_state[0], TORP_SPENT);
    EXPECT_LT(closest, 200);  // passes within a few steps of flight
    EXPECT_GT(hull - ships[1].hull, 20);  // blast close by: nearly the full 25
    EXPECT_EQ(ships[0].hull, ship_designs[0].bounding_radius);  // far from its own blast
}

TEST_F(WeaponsTest, TorpedoAtARecedingTargetIsSpentWithoutBlast) {
    ShipDesign& d = ship_designs[0];
    d.weapon_type[1] = WEAPON_TORPEDO;
    ships[0].torpedoes_left = 1;
    ships[1].pos[2] = 20000;  // behind, and running away fast
    ships[1].vel[2] = 3000;
    ships[0].target_kind = TARGET_SHIP;
    ships[0].target_index = 1;
    launch_torpedo(0, 1);
    fly_frame();
    fly_frame();
    EXPECT_EQ(ships[0].torp_state[0], TORP_LAUNCHED);
    for (int n = 0; n < 260; ++n) fly_frame();
    EXPECT_EQ(ships[0].torp_state[0], TORP_SPENT);
    for (const VisualEffect& e : effects) EXPECT_NE(e.kind, EFFECT_TORPEDO_BLAST);
}

TEST_F(WeaponsTest, BlastDamageFallsWithDistanceAndHitsTheLauncherToo) {
    ships[0].torpedoes_left = 1;
    ships[1].pos[2] = -1000;
    ships[0].target_kind = TARGET_OBJECT;
    build_asteroid(OBJ_ASTEROID, 0, 0, -40, 0, 0, 0, 30);  // the torpedo flies into it
    ships[0].target_index = 0;
    launch_torpedo(0, 0);
    const float h0 = ships[0].hull, h1 = ships[1].hull;
    for (int n = 0; n < 50 && ships[0].torp_state[0] != TORP_SPENT; ++n) fly_frame();
    EXPECT_EQ(world_objects[0].kind, 0);
    EXPECT_GT(h0 - ships[0].hull, 24);
    const float d = 1000 - std::fabs(ships[0].torp_pos[0][2]);
    EXPECT_NEAR(h1 - ships[1].hull, 25 - 0.00000625 * d * d, 0.2);
}

}  // namespace
