// Start-up resources beyond the platform: settings defaults and the main preference file, the
// star field, the world and ship textures, and the sky and light colour tables.
#pragma once

#include <array>
#include <cstdint>

#include "Common/GenC/capacities.h"

// Kinds of init_resources.
inline constexpr int RES_DEFAULTS = 0;  // settings defaults, then the main preference file
inline constexpr int RES_STARS = 1;
inline constexpr int RES_TEXTURES = 2;  // reloads only when the texture option has changed
inline constexpr int RES_SKY = 3;

// Star positions (m), uniform in [-1e7, 1e7) on each axis, the same on every run.
extern float stars[capacity::stars][3];

// Longest flight time step the adaptation may choose (rendering settings).
extern float max_time_step;

// Texture option (screen_setup word 0) of the last texture load; -99 before the first.
extern int last_texture_option;

inline constexpr int sky_variants = 5;
inline constexpr int sky_table_bytes = 64 * 256 * 3;
inline constexpr int light_tables = 9;
inline constexpr int light_rows = 512;
// Five sky tables of 64 x 256 r, g, b bytes.
extern std::array<std::uint8_t, sky_variants * sky_table_bytes> sky_colors;
// Nine tables, each with 512 rows of r, g, b in 0..1 for every variant.
extern float light_colors[light_tables][sky_variants][light_rows][3];

struct texture_file {
    int slot;
    int filter;
    const char* file;
};
inline constexpr int world_texture_count = 15;
extern const std::array<texture_file, world_texture_count> world_textures;

void init_resources(int kind);

// Sky rows around the sun's elevation (degrees) for the time of day, and their weights.
void sky_color_row(int* lower_row, int* upper_row, float* lower_weight, float* upper_weight, float sun_elevation);
// The same for a table of 15 rows.
void sky_color_weight(int* lower_row, int* upper_row, float* lower_weight, float* upper_weight, float sun_elevation);
// r, g, b of pixel (x, y) of the image buffer; returns the blue byte.
int read_pixel_rgb(std::uint8_t out[3], int x, int y);
void read_pixel_vector(float out[3], int x, int y);
