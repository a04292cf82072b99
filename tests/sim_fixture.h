// Shared set-up of the simulation tests: a clean world, clean ships and a small flyable design.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Astrelle/app_state.h"
#include "Astrelle/init.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/trajectory.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"

// Puts the simulation's globals back to one known state before each test. No ship is present
// afterwards, although ship_count is 2: the test has to set up the ships it flies. Fatal alerts
// throw, so a test can catch them.
inline void reset_simulation() {
    std::memset(ships, 0, sizeof ships);
    std::memset(ship_designs, 0, sizeof ship_designs);
    clear_world_tables();
    clear_world();
    ship_count = 2;
    scatter_distance = 1000;
    asteroid_ratios[0] = asteroid_ratios[1] = asteroid_ratios[2] = 1.0f;
    time_step = 0.02f;
    sim_time = 0;
    for (int& f : timer_flags) f = 0;
    use_world_index = true;
    fatal_alerts_throw = true;
    current_window = 0;
}

// A box-shaped ship: one forward and one reverse main engine, eight corner trios, one tank.
inline void small_design(ShipDesign& d) {
    // Zeroed first, so the slots not set below stay empty, such as engines 8 and 9.
    std::memset(&d, 0, sizeof d);
    d.part_type[0] = PART_OCTO_BODY;
    d.part_size[0][0] = 4, d.part_size[0][1] = 4, d.part_size[0][2] = 10;
    for (int c = 0; c < 8; ++c) {
        d.engine_type[c] = 7;
        d.engine_dir[c] = c;
        d.engine_thrust[c] = 10000;
        d.engine_isp[c] = 600;
        // The three bits of c choose the signs of x, y and z, so the loop reaches each corner
        // once: c = 5 (binary 101) gives (2, -2, 5).
        d.engine_loc[c][0] = (c & 1) ? 2.0f : -2.0f;
        d.engine_loc[c][1] = (c & 2) ? 2.0f : -2.0f;
        d.engine_loc[c][2] = (c & 4) ? 5.0f : -5.0f;
    }
    d.engine_type[10] = 4, d.engine_dir[10] = THRUST_MAIN_FORWARD, d.engine_thrust[10] = 100000;
    d.engine_isp[10] = 2000, d.engine_loc[10][2] = 6;
    d.engine_type[11] = 4, d.engine_dir[11] = THRUST_MAIN_REVERSE, d.engine_thrust[11] = 50000;
    d.engine_isp[11] = 2000, d.engine_loc[11][2] = -6;
    d.tank_fuel_type[0] = 4, d.tank_max_fuel[0] = 5000, d.tank_fuel[0] = 5000, d.tank_radius[0] = 1;
    d.empty_mass = 10000, d.max_payload = 1000, d.payload = 1000;
    d.max_rate_roll = d.max_rate_pitch = d.max_rate_yaw = 30;
    d.sas_gain_roll = d.sas_gain_pitch = d.sas_gain_yaw = 0.1f;
    d.max_drift_lat = d.max_drift_vert = d.max_drift_long = 10;
    d.drift_arrest_lat = d.drift_arrest_vert = d.drift_arrest_long = 0.5f;
    d.drift_arrest_limit_lat = d.drift_arrest_limit_vert = d.drift_arrest_limit_long = 10000;
    d.max_speed_main = 200, d.speed_arrest_main = 0.2f, d.rotation_share = 1;
    // Runs last so that it sees the completed design; a test that changes a field afterwards has
    // to call it again to have the change checked.
    check_ship_design(d);
}

// Steps every present ship in flight and then the world, as the application frame does.
inline void fly_frame() {
    for (int i = 0; i < ships_in_flight(); ++i)
        if (ships[i].present) ship_physics_step(i);
    world_step();
}

// Points into the resource tree itself and not into a copy, so tests should only read through it.
inline std::string resource_path(const std::string& tail) { return std::string(ASTRELLE_RES_ROOT) + "/" + tail; }

// SetUp resets everything a previous test changed in these globals; TearDown only turns throwing
// off again, so that it does not outlast the test.
class SimTest : public ::testing::Test {
protected:
    void SetUp() override { reset_simulation(); }
    void TearDown() override { fatal_alerts_throw = false; }
};
