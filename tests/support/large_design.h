// A design of 500 parts of every kind (spinning wheels with domes among them), engines of every
// kind and full tanks: the heaviest ship the drawing code meets, for drawing tests and timings.
#pragma once

#include <cstring>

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
