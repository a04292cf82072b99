// World objects, effects and builders; the world step; the static-object index against plain scans.
#include <cmath>
#include <vector>

#include "Astrelle/trajectory_internal.h"
#include "Common/GenC/corvane_exception.h"
#include "sim_fixture.h"

namespace {

// Builders append to the global world_objects table and raise world_object_count, and the tests
// read the filled slots back directly. Hoops take one slot, asteroids and planets two, which fixes
// the slot numbers used throughout. world_step advances objects and effects by time_step, so
// expected positions are speed times elapsed time. The closing test runs each query on the same
// world with use_world_index off and then on, and puts back what the first run changed in between.
class WorldTest : public SimTest {};

// Returns the first text of the alert, or an empty string when the build succeeds, which the
// full-table test uses as its success case. The parameter is a plain function pointer, so only
// lambdas without captures can be passed.
std::string fatal_line(void (*build)()) {
    try {
        build();
    } catch (const CorvaneException& e) {
        return e.line1;
    }
    return "";
}

TEST_F(WorldTest, HoopTakesOneSlotWithItsAnglesReadyForUse) {
    build_hoop(OBJ_TARGET, 1, 2, 3, 10, 20, 30, 50);
    ASSERT_EQ(world_object_count, 1);
    const WorldObject& o = world_objects[0];
    EXPECT_EQ(o.kind, OBJ_TARGET);
    EXPECT_EQ(o.radius, 50);
    EXPECT_EQ(o.half_size[2], 50);
    // The table holds sines and cosines of the negated angles, converted from degrees. Entry 0
    // belongs to the second angle (20), entry 3 to the first (10) and entry 4 to the third (30).
    EXPECT_NEAR(o.angle_trig[0], std::sin(-20 * 0.0174533), 1e-6);
    EXPECT_NEAR(o.angle_trig[3], std::cos(-10 * 0.0174533), 1e-6);
    EXPECT_NEAR(o.angle_trig[4], std::sin(-30 * 0.0174533), 1e-6);
}

TEST_F(WorldTest, AsteroidsTakeTwoSlotsAndGetMeshesBySize) {
    struct Case {
        float size, detail;
        int rows, cols;
    };
    // Mesh size grows with both radius and detail: at size 200, halving the detail turns 4 by 13
    // into 2 by 6. The smallest case still has 1 row and 3 columns.
    const Case cases[] = {{10, 1, 1, 3}, {500, 1, 9, 29}, {200, 0.5f, 2, 6}, {200, 1, 4, 13}};
    for (const Case& c : cases) {
        clear_world();
        asteroid_ratios[2] = c.detail;
        build_asteroid(OBJ_ASTEROID, 0, 0, 0, 0, 0, 0, c.size);
        build_asteroid(OBJ_COMET, 0, 0, 0, 0, 0, 0, c.size);
        EXPECT_EQ(world_object_count, 4);
        EXPECT_EQ(world_objects[1].kind, OBJ_FREE);
        EXPECT_EQ(world_objects[2].kind, OBJ_COMET);
        const WorldObject& o = world_objects[0];
        EXPECT_EQ(o.mesh_rows, c.rows) << c.size;
        EXPECT_EQ(o.mesh_cols, c.cols) << c.size;
        for (int j = 0; j <= o.mesh_rows; ++j) {
            // The extra last column repeats column 0 so the surface closes without a seam. Both
            // indexes therefore run up to and including the mesh counts.
            for (int k = 0; k < 3; ++k) EXPECT_EQ(o.mesh_vertex[j][o.mesh_cols][k], o.mesh_vertex[j][0][k]);
            const float* n = o.mesh_normal[j][1];
            EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-4);
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(o.half_size[k], 0.5f * c.size - 1e-3f);
            EXPECT_LE(o.half_size[k], 1.5f * c.size + 1e-3f);
        }
    }
}

TEST_F(WorldTest, SizeRatioScalesAsteroidsAndFieldMembersStaySmall) {
    asteroid_ratios[1] = 2;
    build_asteroid(OBJ_ASTEROID, 5, 6, 7, 0, 0, 0, 50);
    EXPECT_EQ(world_objects[0].radius, 100);
    EXPECT_EQ(world_objects[0].pos[2], 7);
    // The size passed here does not set the result: 1000, with the ratio of 2 still in force,
    // yields radii of at most 200. The members are stored as ordinary OBJ_ASTEROID entries.
    for (int n = 0; n < 50; ++n) build_asteroid(OBJ_FIELD, 0, 0, 0, 0, 0, 0, 1000);
    for (int s = 2; s < world_object_count; s += 2) {
        EXPECT_EQ(world_objects[s].kind, OBJ_ASTEROID);
        EXPECT_GE(world_objects[s].radius, 0.064f - 1e-4f);
        EXPECT_LE(world_objects[s].radius, 200.0f);
    }
}

TEST_F(WorldTest, BuilderFailuresStopWithTheirAlerts) {
    EXPECT_EQ(fatal_line([] { build_hoop(OBJ_HOOP, 0, 0, 0, 0, 0, 0, 0.5f); }), "Too small an object!");
    EXPECT_EQ(fatal_line([] { build_planet(0, 0, 0, 0.9f); }), "Too small an object!");
    // NaN makes every ordered comparison false, so a plain "size < 1" test would let it through;
    // the builder's check has to refuse it too.
    EXPECT_EQ(fatal_line([] { build_asteroid(OBJ_ASTEROID, 0, 0, 0, 0, 0, 0, std::nanf("")); }), "Too small an object!");
    EXPECT_EQ(fatal_line([] { build_asteroid(7, 0, 0, 0, 0, 0, 0, 10); }), "Bad build_asteroid type!");
}

TEST_F(WorldTest, FullTableStopsAndNeverWrapsOntoSlotZero) {
    // Slot 0 gets a kind that none of the later builds use, so a wrapped write would show in the
    // check on it below.
    build_hoop(OBJ_TARGET, 1, 1, 1, 0, 0, 0, 5);
    while (world_object_count < 9998) build_hoop(OBJ_HOOP, 0, 0, 0, 0, 0, 0, 5);
    EXPECT_EQ(fatal_line([] { build_asteroid(OBJ_ASTEROID, 9, 9, 9, 0, 0, 0, 10); }), "")
        << "an asteroid still fits in slots 9998 and 9999";
    EXPECT_EQ(world_object_count, 10000);
    EXPECT_EQ(fatal_line([] { build_asteroid(OBJ_ASTEROID, 9, 9, 9, 0, 0, 0, 10); }), "Too many objects!");
    EXPECT_EQ(fatal_line([] { build_planet(9, 9, 9, 10); }), "Too many objects!");
    EXPECT_EQ(fatal_line([] { build_hoop(OBJ_HOOP, 0, 0, 0, 0, 0, 0, 5); }), "Too many objects!");
    EXPECT_EQ(world_objects[0].kind, OBJ_TARGET);
    EXPECT_LE(world_object_count, capacity::world_objects);
}

TEST_F(WorldTest, PlanetMeshLiesOnTheSphere) {
    build_planet(0, 0, -5000, 1000);
    EXPECT_EQ(planet_present, 1);
    EXPECT_EQ(planet_index, 0);
    EXPECT_EQ(world_object_count, 2);
    // The first index is the longitude in degrees; the second runs over latitude, with 90 on the
    // equator and 180 at the north pole.
    EXPECT_NEAR(planet_mesh[90][90][0], 1000, 1e-2);  // longitude 90 on the equator: +x
    EXPECT_NEAR(planet_mesh[0][180][1], 1000, 1e-2);  // the north pole
    EXPECT_NEAR(planet_normals[180][90][2], 1, 1e-5);
}

TEST_F(WorldTest, EffectRingOverwritesTheOldestAndAgesByKind) {
    // The ring has 100 slots, so the 101st effect, with n = 100, lands in slot 0 and leaves
    // effect_next at 1.
    for (int n = 0; n < 101; ++n) add_effect(n == 100 ? EFFECT_SHIP_DESTROYED : EFFECT_SHIP_HIT, n, 0, 0, 10, 0, 0);
    EXPECT_EQ(effect_next, 1);
    EXPECT_EQ(effects[0].kind, EFFECT_SHIP_DESTROYED);
    EXPECT_EQ(effects[0].pos[0], 100);
    time_step = 0.5f;
    world_step();
    world_step();
    world_step();
    EXPECT_EQ(effects[1].kind, 0);  // 1.5 s: a hit is gone
    EXPECT_EQ(effects[0].kind, EFFECT_SHIP_DESTROYED);
    // Three steps of 0.5 s at speed 10 move it from 100 to 115.
    EXPECT_NEAR(effects[0].pos[0], 115, 1e-3);
}

TEST_F(WorldTest, WorldStepSpinsMovesAndWraps) {
    build_asteroid(OBJ_ASTEROID, 0, 0, 0, 10, -20, 30, 10);
    WorldObject& o = world_objects[0];
    o.angle[0] = o.angle[1] = o.angle[2] = 350;
    // Rates and angles are not paired by index: rate 2 drives angle 1, so -400 * 0.1 takes it from
    // 350 to 310, while rate 0 carries angle 2 past 360.
    o.rot_rate[0] = 110, o.rot_rate[1] = 0, o.rot_rate[2] = -400;
    time_step = 0.1f;
    world_step();
    EXPECT_NEAR(o.angle[2], 1.0f, 1e-3);  // 350 + 11, rate 0 drives angle 2
    EXPECT_NEAR(o.angle[0], 350.0f, 1e-3);
    EXPECT_NEAR(o.angle[1], 310.0f, 1e-3);
    EXPECT_NEAR(o.pos[1], -2.0f, 1e-5);
    EXPECT_NEAR(o.angle_trig[0], std::sin(-310 * 0.0174533), 1e-5);
}

TEST_F(WorldTest, ClearsLeaveAnEmptyWorld) {
    build_planet(0, 0, -5000, 1000);
    build_hoop(OBJ_HOOP, 0, 0, 0, 0, 0, 0, 5);
    sun_angles[0] = 3;
    clear_world();
    EXPECT_EQ(world_object_count, 0);
    EXPECT_EQ(planet_present, 0);
    // The planet held slots 0 and 1, so this was the hoop's; its kind must be cleared too, not
    // just the count.
    EXPECT_EQ(world_objects[2].kind, 0);
    EXPECT_EQ(sun_angles[0], 45);
    EXPECT_EQ(sun_angles[1], -45);
}

// The index must give exactly the hits of a plain scan: random scenes, random beams and points.
TEST_F(WorldTest, IndexedScansEqualPlainScans) {
    for (int scene = 0; scene < 6; ++scene) {
        clear_world();
        // Odd scenes are crowded and even ones sparse, so the index is tried at both densities.
        const float spread = scene % 2 ? 3000.0f : 40000.0f;
        for (int n = 0; n < 1500; ++n) {
            const float x = static_cast<float>((sim_random() - 0.5) * spread);
            const float y = static_cast<float>((sim_random() - 0.5) * spread);
            const float z = static_cast<float>((sim_random() - 0.5) * spread);
            if (n % 3 == 0) {
                build_hoop(n % 2 ? OBJ_TARGET : OBJ_HOOP, x, y, z, 360 * sim_random(), 360 * sim_random(), 0,
                           static_cast<float>(1 + 80 * sim_random()));
            } else {
                const float v = n % 17 == 0 ? 30.0f : 0.0f;  // a few move
                build_asteroid(OBJ_ASTEROID, x, y, z, v, 0, -v, static_cast<float>(1 + (n % 50 == 0 ? 3000 : 120) * sim_random()));
            }
        }
        world_step();  // moving ones leave their first place
        ship_count = 2;
        const int count = world_object_count;
        std::vector<int> before(count), plain(count);
        auto save = [&](std::vector<int>& kinds) {
            for (int o = 0; o < count; ++o) kinds[o] = world_objects[o].kind;
        };
        // Kinds are written straight into the table here, so world_objects_changed must follow to
        // tell the index about them.
        auto restore = [&](const std::vector<int>& kinds) {
            for (int o = 0; o < count; ++o) world_objects[o].kind = kinds[o];
            world_objects_changed();
        };
        for (int trial = 0; trial < 300; ++trial) {
            ShipState& s = ships[0];
            for (int k = 0; k < 3; ++k) {
                s.beam_start[0][k] = static_cast<float>((sim_random() - 0.5) * spread);
                s.beam_end[0][k] = s.beam_start[0][k] + static_cast<float>((sim_random() - 0.5) * 20000);
            }
            // Same beam, same world, both ways; compare the world and the cut beam.
            save(before);
            // The scan shortens the beam inside the ship, so the whole ship is kept and put back
            // before the indexed run.
            const ShipState start = ships[0];
            use_world_index = false;
            traj::laser_hits_objects(0, 0);
            save(plain);
            const ShipState plain_ship = ships[0];
            restore(before);
            ships[0] = start;
            use_world_index = true;
            traj::laser_hits_objects(0, 0);
            // Compared without tolerance: both paths must cut the beam at the identical float
            // value.
            for (int k = 0; k < 3; ++k) ASSERT_EQ(ships[0].beam_end[0][k], plain_ship.beam_end[0][k]);
            for (int o = 0; o < count; ++o) ASSERT_EQ(world_objects[o].kind, plain[o]) << o;

            const float p[3] = {static_cast<float>((sim_random() - 0.5) * spread),
                                static_cast<float>((sim_random() - 0.5) * spread),
                                static_cast<float>((sim_random() - 0.5) * spread)};
            use_world_index = false;
            const bool plain_inside = traj::inside_any_asteroid(p);
            use_world_index = true;
            ASSERT_EQ(traj::inside_any_asteroid(p), plain_inside);
            // Points inside known asteroids too, since random points rarely are.
            int slot = (trial * 37) % count;
            while (world_objects[slot].kind != OBJ_ASTEROID && world_objects[slot].kind != OBJ_FREE) slot = (slot + 1) % count;
            const WorldObject& a = world_objects[slot];
            // The offsets put the point sqrt(0.25 + 0.81), about 1.03 radii, from the centre,
            // close to the surface where a wrongly left out candidate would matter.
            const float q[3] = {a.pos[0] + 0.5f * a.radius, a.pos[1], a.pos[2] - 0.9f * a.radius};
            use_world_index = false;
            const bool plain_q = traj::inside_any_asteroid(q);
            use_world_index = true;
            ASSERT_EQ(traj::inside_any_asteroid(q), plain_q);

            // Saved afresh because the laser may have changed kinds. Nothing is restored after the
            // indexed blast, so hits add up over the 300 trials of a scene.
            save(before);
            use_world_index = false;
            traj::blast_objects(p);
            save(plain);
            restore(before);
            use_world_index = true;
            traj::blast_objects(p);
            for (int o = 0; o < count; ++o) ASSERT_EQ(world_objects[o].kind, plain[o]) << o;
        }
    }
}

}  // namespace
