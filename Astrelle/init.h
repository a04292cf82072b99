// The simulation's set-up side: world objects and builders, ship flight state and restart,
// the region reader and the random courses.
#pragma once

#include "Astrelle/init_ships.h"
#include "Astrelle/init_world.h"

// Clears the world and builds it from region_file_path; a missing or foreign file leaves it empty.
void load_region();
// Clears the world and builds random course 307..312; any other code only clears it.
void build_random_region(int command);

inline constexpr int region_file_type = 14;
inline constexpr int region_file_version = 1;
