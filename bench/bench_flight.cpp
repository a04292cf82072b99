// One flight frame: every present ship stepped, then the world step. On the default region, and on
// the worst case the tables allow: 10,000 objects, nine ships, every torpedo in flight, lasers on.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "Astrelle/app_state.h"
#include "Astrelle/init.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/trajectory.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenH/hl_string.h"

namespace {

void load_ships(int count) {
    ship_count = count;
    for (int i = 0; i < count; ++i) {
        const std::string name = i == 0 ? "hornet.spa" : "agamemnon.spa";
        strcpy_checked(std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/spaceships/" + name, ship_file_paths[i]);
        ship_file_io(SHIP_FILE_LOAD, i);
    }
    scatter_distance = 3000;
    restart_flight();
    for (int i = 1; i < count; ++i) ships[i].is_enemy = 1;
}

void frame() {
    for (int i = 0; i < ships_in_flight(); ++i)
        if (ships[i].present) ship_physics_step(i);
    world_step();
}

void set_up_common() {
    asteroid_ratios[0] = asteroid_ratios[1] = asteroid_ratios[2] = 1;
    time_step = 0.02f;
    for (int& f : timer_flags) f = 1;  // every tick at once: hits, damage and destruction tested
}

void BM_FrameDefaultRegion(benchmark::State& state) {
    set_up_common();
    strcpy_checked(std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/regions/default.reg", region_file_path);
    load_region();
    load_ships(9);
    for (auto _ : state) frame();
}
BENCHMARK(BM_FrameDefaultRegion)->Unit(benchmark::kMicrosecond);

void fill_worst_case_world() {
    clear_world();
    // Asteroids and targets over a 40 km cube round the ships, the table full to its last slot.
    while (world_object_count < capacity::world_objects - 3) {
        const float x = static_cast<float>(sim_random() * 40000 - 20000);
        const float y = static_cast<float>(sim_random() * 40000 - 20000);
        const float z = static_cast<float>(sim_random() * 40000 - 20000);
        if (world_object_count % 3 == 0)
            build_hoop(OBJ_TARGET, x, y, z, 0, 0, 0, 30);
        else
            build_asteroid(OBJ_ASTEROID, x, y, z, 0, 0, 0, static_cast<float>(10 + 60 * sim_random()));
    }
    while (world_object_count < capacity::world_objects - 1) build_hoop(OBJ_HOOP, 0, 0, -50000, 0, 0, 0, 100);
}

void arm_everything() {
    for (int i = 0; i < 9; ++i) {
        ShipState& s = ships[i];
        ShipDesign& d = ship_designs[i];
        s.hull = 1e9f;  // nobody dies during the measurement
        for (int k = 0; k < capacity::weapons; ++k)
            if (d.weapon_type[k] == WEAPON_LASER) s.laser_on[k] = 1;
        s.target_kind = TARGET_SHIP;
        s.target_index = (i + 1) % 9;
        // All 99 torpedoes in flight, aimed at a ship far away so that none blows up.
        for (int j = 0; j < capacity::torpedoes; ++j) {
            s.torp_state[j] = TORP_LAUNCHED;
            s.torp_target_kind[j] = TARGET_SHIP;
            s.torp_target_index[j] = (i + 1) % 9;
            s.torp_life[j] = 1e9f;
            for (int k = 0; k < 3; ++k) {
                s.torp_pos[j][k] = static_cast<float>(s.pos[k]) + 30000 + 10 * j;
                s.torp_vel[j][k] = 0;
            }
        }
        s.torpedoes_left = 0;
    }
}

void BM_FrameWorstCase(benchmark::State& state) {
    set_up_common();
    use_world_index = state.range(0) != 0;
    fill_worst_case_world();
    load_ships(9);
    int n = 0;
    for (auto _ : state) {
        if (n++ % 500 == 0) {
            state.PauseTiming();
            fill_worst_case_world();  // lasers clear what they hit: keep the world full
            arm_everything();
            state.ResumeTiming();
        }
        frame();
    }
    use_world_index = true;
}
BENCHMARK(BM_FrameWorstCase)->Arg(1)->Arg(0)->ArgName("index")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
