// 3D plot utilities: the space dust of the forward cockpit view, and framework helpers.
#pragma once

#include <array>

#include "Common/GenC/capacities.h"

inline constexpr int space_dust_points = 2000;
inline constexpr float space_dust_cell = 2000.0f;  // the dust pattern repeats every 2000 m

extern float space_dust[space_dust_points][3];
extern int space_dust_ready;
extern std::array<float, 3> space_dust_offset;  // shift of the pattern, within [-1000, 1000] per axis
extern float plot_light_level;
extern float plot_shade_level;

// Draws the dust round the current camera (forward cockpit view, from the head-up display), the
// pattern first moved on by the velocity of the ship it surrounds over dt: the flight's step, or 0
// while the flight is paused, when the ship stands still and so does the dust.
void draw_space_dust(const float velocity[3], float dt);
// The per-frame parts of the dust, exposed for tests: advance the pattern by the ship's motion,
// and the cell range per axis that the view box reaches.
void advance_space_dust(const float velocity[3], float dt);
void space_dust_cells(int first[3], int last[3]);
// Number of dust points drawn by the last draw_space_dust.
extern int space_dust_drawn;

void set_plot_colour(int col_type);
void plot_utils_stub();
void draw_marker_figure(float x, float y, float z, float heading, float phase);
