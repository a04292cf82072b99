// Soak: an hour of simulated battle (180,000 frames of 0.02 s) with nine ships flying the three
// authored designs, every ship but the player's an enemy, in a crowded random asteroid field. The
// flight state stays finite, the clock runs on, and ships are hit, destroyed and restarted.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "Common/Files/io_utils.h"
#include "Common/GenH/hl_string.h"
#include "sim_fixture.h"

namespace {

const char* const authored_designs[] = {"hornet.spa", "agamemnon.spa", "default.spa"};

template <typename T, std::size_t N>
bool all_finite(const T (&values)[N]) {
    for (const T& v : values)
        if (!std::isfinite(v)) return false;
    return true;
}
template <typename T, std::size_t N, std::size_t M>
bool all_finite(const T (&values)[N][M]) {
    for (const auto& row : values)
        if (!all_finite(row)) return false;
    return true;
}

// Names the first non-finite block of a ship's state, or returns null.
const char* non_finite_block(const ShipState& s) {
#define ASTRELLE_CHECK(block) \
    if (!all_finite(s.block)) return #block;
    ASTRELLE_CHECK(input) ASTRELLE_CHECK(augment) ASTRELLE_CHECK(command) ASTRELLE_CHECK(thruster_force)
    ASTRELLE_CHECK(body_force) ASTRELLE_CHECK(world_force) ASTRELLE_CHECK(accel) ASTRELLE_CHECK(body_vel)
    ASTRELLE_CHECK(attitude) ASTRELLE_CHECK(moment) ASTRELLE_CHECK(rate) ASTRELLE_CHECK(euler) ASTRELLE_CHECK(vel)
    ASTRELLE_CHECK(pos) ASTRELLE_CHECK(prograde_angles) ASTRELLE_CHECK(retrograde_angles) ASTRELLE_CHECK(flight_path)
    ASTRELLE_CHECK(attitude_trig) ASTRELLE_CHECK(beam_start) ASTRELLE_CHECK(beam_end) ASTRELLE_CHECK(target_rel_pos)
    ASTRELLE_CHECK(target_rel_vel) ASTRELLE_CHECK(target_reverse) ASTRELLE_CHECK(torp_rel_pos)
    ASTRELLE_CHECK(torp_rel_vel) ASTRELLE_CHECK(torp_distance) ASTRELLE_CHECK(torp_pos) ASTRELLE_CHECK(torp_vel)
    ASTRELLE_CHECK(torp_spin_rate) ASTRELLE_CHECK(torp_spin_angle) ASTRELLE_CHECK(torp_life)
#undef ASTRELLE_CHECK
    const float singles[] = {s.speed, s.light_ratio, s.mass_ratio, s.g_load, s.altitude, s.vertical_speed,
                             s.orbital_speed, s.spin_radius, s.spin_rate, s.spin_tilt, s.spin_angle, s.hull,
                             s.target_distance, s.target_elevation, s.target_elevation_rate, s.target_azimuth,
                             s.target_azimuth_rate, s.laser_reach, s.torpedo_reach};
    if (!all_finite(singles)) return "figures";
    return nullptr;
}

class Soak : public SimTest {};

TEST_F(Soak, AnHourOfNineShipBattleInACrowdedField) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // About a minute in the plain build; several times that under the sanitizers.
    GTEST_SKIP() << "the hour-long soak runs in the plain build only";
#endif
    std::filesystem::current_path(ASTRELLE_RES_ROOT);
    build_folder_table();
    ship_count = 9;
    for (int i = 0; i < ship_count; ++i) {
        strcpy_checked(spaceships_folder + authored_designs[i % 3], ship_file_paths[i]);
        ASSERT_EQ(ship_file_io(SHIP_FILE_LOAD, i), 1);
        ASSERT_EQ(std::string(ship_file_paths[i]), spaceships_folder + authored_designs[i % 3]) << "no fallback";
        ships[i].is_enemy = i > 0;
    }
    asteroid_ratios[0] = 2.0f;  // the field course at its most crowded
    build_random_region(308);
    ASSERT_GT(world_object_count, capacity::world_objects / 2);
    restart_flight();

    constexpr int frames = 180000;
    real_time = 0;
    for (double& t : timer_last) t = 0;
    int hits = 0, destructions = 0, restarts = 0;
    float hull[capacity::ships];
    int destroyed[capacity::ships];
    auto remember = [&] {
        for (int i = 0; i < ship_count; ++i) hull[i] = ships[i].hull, destroyed[i] = ships[i].destroyed;
    };
    remember();
    double last_time = sim_time;
    for (int frame = 0; frame < frames; ++frame) {
        // The frame clock of the program, driven by the simulated time.
        real_time = sim_time;
        raise_timer_flags();
        fly_frame();
        ASSERT_GT(sim_time, last_time) << "frame " << frame;
        last_time = sim_time;
        for (int i = 0; i < ship_count; ++i) {
            const ShipState& s = ships[i];
            if (s.hull < hull[i] && !destroyed[i]) ++hits;
            if (s.destroyed && !destroyed[i]) ++destructions;
            if (frame % 16 == 0) {
                const char* bad = non_finite_block(s);
                ASSERT_EQ(bad, nullptr) << "ship " << i << " frame " << frame << ": " << bad;
            }
        }
        remember();
        // The player's destroyed ship is followed by a restart five seconds later, as in the program.
        if (ships[0].destroyed && sim_time > ships[0].destroyed_at + 5.0) {
            restart_flight();
            ++restarts;
            remember();
        }
    }
    EXPECT_NEAR(sim_time, frames * 0.02, 1.0);
    EXPECT_GT(hits, 0);
    EXPECT_GT(destructions, 0);
    EXPECT_GT(restarts, 0);
    RecordProperty("hits", hits);
    RecordProperty("destructions", destructions);
    RecordProperty("restarts", restarts);
    std::printf("soak: %d hits, %d ships destroyed, %d restarts, %d objects\n", hits, destructions, restarts,
                world_object_count);
}

}  // namespace
