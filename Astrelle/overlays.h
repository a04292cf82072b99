// The last 2D overlays of the flight screen: the steering cue, the data-output rows chosen for
// the screen, and the layers that nothing in this program switches on (tint, noise, the G-load
// wash unless the stored settings enable it).
#pragma once

#include <array>
#include <string>
#include <vector>

// Switches of the layers that no operation of this program sets.
extern int overlay_tint_on;
extern int overlay_noise_on;
extern float overlay_flash_level;
// Red-out, black-out, a third level (only ever reset) and the flash level of the G-load wash.
extern std::array<float, 4> g_effects;
// Selected replay transport button; 0 (off) in this program.
extern int replay_mode;
// First and last recorded time of the replay, and its event marks (never filled here).
struct replay_event {
    float time;
    std::string label;
};
extern std::array<float, 2> replay_range;
extern std::vector<replay_event> replay_events;

// The replay time line over the top of the window: `left` is the x of the 1024-unit layout and
// `top` the window's top, both in coordinates of the current window.
void draw_replay_timeline(float left, float top);
// Adds a tint to the sky and light colour triples and the tint table, each channel clamped
// (a facility nothing in this program calls).
void tint_sky_colors(float r, float g, float b, int all);
inline constexpr int sky_tint_triples = 7;
extern float sky_tint_colours[sky_tint_triples][3];
extern float light_tint_colour[3];
extern std::array<unsigned char, 16 * 64 * 3> tint_table;
// A visibility distance (m) for the tint table's share; nothing in this program sets it.
extern float tint_visibility;

// One frame of the wash levels for a G load g over dt seconds; returns the wash's opacity.
float update_g_wash(float g, float dt);

// Called by draw_world last, in the 2D projection.
void draw_overlays();
