// A design of 500 parts of every kind (spinning wheels with domes among them), engines of every
// kind and full tanks: the heaviest ship the drawing code meets, for drawing tests and timings;
// and the heaviest flight, built from it.
#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Astrelle/app_state.h"
#include "Astrelle/init.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/init_world.h"
#include "Astrelle/ship_design.h"

inline void make_large_design(ShipDesign& d) {
    std::memset(&d, 0, sizeof d);
    for (int i = 0; i < capacity::parts; ++i) {
        d.part_type[i] = 1 + i % 10;
        d.part_loc[i][0] = static_cast<float>((i % 10) * 12 - 60);
        d.part_loc[i][2] = static_cast<float>((i / 10) * 6 - 150);
        d.part_size[i][0] = d.part_size[i][1] = 3;
        d.part_size[i][2] = 5;
        d.part_semi_length[i] = 5;
        d.part_separation[i] = 1.5f;
        d.part_radius[i] = 2;
        d.part_lon_taper[i] = 0.7f;
        d.part_lat_taper[i] = 0.5f;
        d.part_sphere_radius[i] = 3;
        d.part_spoke_count[i] = 6;
        d.part_tunnel[i] = 1;
    }
    for (int e = 0; e < capacity::engine_slots; ++e) {
        d.engine_type[e] = 1 + e % 7;
        d.engine_thrust[e] = 1e6f;
        d.engine_vector[e][2] = -1;
        d.engine_loc[e][2] = 160;
        d.engine_loc[e][0] = static_cast<float>(e * 5 - 50);
    }
    for (int t = 0; t < capacity::tanks; ++t) {
        d.tank_fuel_type[t] = 1;
        d.tank_length[t] = 10;
        d.tank_radius[t] = 2;
        d.tank_loc[t][0] = static_cast<float>(t * 6 - 30);
    }
    d.bounding_radius = 200;
    d.semi_extent[0] = 80;
}

// The heaviest flight: nine ships of that design scattered the same way every time, firing lasers
// with every torpedo armed in rows among them, 10,000 rocks, and the whole effect ring's
// explosions piled up in one place (their puffs a third of the way grown).
inline void make_heavy_scene() {
    std::srand(1);
    asteroid_ratios[0] = asteroid_ratios[1] = asteroid_ratios[2] = 1;
    clear_world();
    while (world_free_slots() > 2) {
        const float r = static_cast<float>(world_object_count);
        build_asteroid(3, std::fmod(r * 37, 4000) - 2000, std::fmod(r * 53, 4000) - 2000, -std::fmod(r * 71, 6000),
                       0, 0, 0, 20);
    }
    for (int s = 0; s < 9; ++s) {
        make_large_design(ship_designs[s]);
        ship_designs[s].weapon_type[0] = WEAPON_LASER;
    }
    ship_count = 9;
    scatter_distance = 1500;
    restart_flight();
    for (int s = 0; s < 9; ++s) {
        ShipState& ship = ships[s];
        for (int e = 0; e < capacity::engine_slots; ++e) ship.thruster_force[e][2] = 5e5f;
        ship.laser_on[0] = 1;
        for (int k = 0; k < 3; ++k) {
            ship.beam_start[0][k] = static_cast<float>(ship.pos[k]);
            ship.beam_end[0][k] = static_cast<float>(ship.pos[k]) + 500;
        }
        for (int t = 0; t < capacity::torpedoes; ++t) {
            ship.torp_state[t] = TORP_ARMED;
            ship.torp_pos[t][0] = static_cast<float>(t * 20 - 1000);
            ship.torp_pos[t][1] = static_cast<float>(s * 50 - 200);
            ship.torp_pos[t][2] = -500;
            ship.torp_life[t] = 1;
        }
    }
    for (int i = 0; i < capacity::effects; ++i) add_effect(1 + i % 5, 0, 0, -1000, 0, 0, 0);
    for (auto& fx : effects) fx.age = 0.3f;
}

// A battle's explosions as they come: `count` effects of every kind at places and ages of their
// own, scattered about `centre` within `spread` metres (the same every time).
inline void scatter_explosions(int count, const float centre[3], float spread) {
    std::srand(3);
    auto uniform = [] { return static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX); };
    for (int i = 0; i < count; ++i) {
        const int kind = 1 + i % 5;
        add_effect(kind, centre[0] + spread * (2 * uniform() - 1), centre[1] + spread * (2 * uniform() - 1),
                   centre[2] + spread * (2 * uniform() - 1), 0, 0, 0);
    }
    for (auto& fx : effects)
        if (fx.kind > 0) fx.age = uniform() * (fx.kind == 4 ? 4.5f : 0.9f);
}
