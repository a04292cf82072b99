// The 3D ship model: a design drawn from its tanks, structural parts, engines and flames, in ship
// axes (x right, y up, z aft; metres) at the current model-view transform.
#pragma once

#include <array>

#include "Common/GenC/capacities.h"

// Texture slots of the model.
inline constexpr int TEX_BODY_SIDE = 400, TEX_BODY_END = 401, TEX_BRIDGE = 402, TEX_GIRDER = 403,
                     TEX_TUNNEL = 404, TEX_BIODOME = 405, TEX_BIOFLOOR = 406, TEX_FUEL_TANK = 407,
                     TEX_NOZZLE = 408, TEX_TREES = 379, TEX_FLAME = 210;

// Sine of the Orion pulse phase seen at the previous draw, by ship and engine slot.
extern float orion_last_sine[capacity::ships][capacity::engine_slots];

// Draws ship `slot` (0..9); also stores its spoke-wheel radius and adds Orion-drive pulses.
void draw_ship(int slot);

// Level of detail for the next draw_ship calls: 0 full (the default), 1 for a ship drawn at under
// a pixel per metre, 2 under half a pixel, 3 under a quarter. Details that would be a few pixels
// big are left out from level 1, and circles have fewer segments where their outline stays within
// half a pixel.
inline constexpr int ship_detail_levels = 4;
extern int ship_detail_level;
int ship_detail_level_for(float pixels_per_metre);
// Upper bound of pixels per metre of the level being drawn (infinite at level 0).
extern float model_detail_pixels_per_metre;
// Degrees between the segments of a circle of this radius at the level being drawn: 30 (twelve
// segments) at full detail, and up to 120 where the coarser outline stays within half a pixel of
// the circle.
int circle_step(float radius);

void draw_girder_beam(float x1, float y1, float z1, float x2, float y2, float z2, float repeat, float half_width);
void draw_tunnel_section(float cx, float cy, float z, float half_side, float half_thickness);
void draw_single_girder(float semi_length, float half_width);
void draw_full_girder(float semi_length, float separation, float radius, int tunnel, int girders);
void draw_octo_body(float half_width, float half_height, float half_length, float lon_taper, float lat_taper,
                    int dock, int texture);
void draw_cylinder(float semi_length, float radius, int end_caps, int side_texture, int minus_cap_texture,
                   int plus_cap_texture);
// The same with a given angle between its segments (degrees, dividing 360).
void draw_cylinder_stepped(float semi_length, float radius, int end_caps, int side_texture, int minus_cap_texture,
                           int plus_cap_texture, int step);
void draw_taper_cylinder(float semi_length, float radius, float lon_taper, float lat_taper, int clear,
                         int end_texture, int middle_texture, int plus_cap_texture, int minus_cap_texture);
void draw_semi_sphere(float radius, int texture);
void draw_bridge(float semi_length, float radius, float lon_taper, float lat_taper);
void draw_wing(float half_width, float height, float half_length, int texture);
void draw_biodome(float radius, int pass);
// Two crossed tree cards inside an open GL_QUADS batch.
void draw_atlas_card(float x, float y, float z, int cell);

// Radius about the ship's origin that holds everything draw_ship draws for slot `slot` this frame,
// flames and Orion pulses included (generous: it only decides what is skipped off screen).
float ship_draw_radius(int slot);
// Radius about the ship's origin that holds the model's geometry (not its flames): where its
// nearest part can be, for the level of detail.
float ship_model_radius(int slot);

// Spheres in ship axes that together hold what draw_ship draws for slot `slot` (with or without
// its flames): the hull's tanks and parts about their middle, and each engine's nozzle, or each
// axis of an Orion drive, on its own. Tighter than one sphere about the origin: a drive reaching
// far aft would make the whole ship count as in view and near.
struct ship_bound_sphere {
    float centre[3];
    float radius;
};
inline constexpr int max_ship_bounds = 1 + 3 * capacity::engine_slots;
int ship_bound_spheres(int slot, bool with_flames, std::array<ship_bound_sphere, max_ship_bounds>& out);

// Steps of draw_ship, exposed for tests.
void draw_spoke_wheel(int slot, int part);
void draw_nozzle(float thrust);
// Number of spokes a spokes part draws (its count kept within 0..99, at least 2).
int spoke_count_drawn(int count);
// Cross-brace intervals of a full girder: max(1, L / max(1, S)), at most 1,000 (a performance
// guard of ours: the frames are the intervals plus one).
int girder_frame_intervals(float semi_length, float separation);
