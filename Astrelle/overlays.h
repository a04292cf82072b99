// The last 2D overlays of the flight screen: the steering cue, the data-output rows chosen for
// the screen, and the layers that nothing in this program switches on (tint, noise, the G-load
// wash unless the stored settings enable it).
#pragma once

#include <array>

// Switches of the layers that no operation of this program sets.
extern int overlay_tint_on;
extern int overlay_noise_on;
extern float overlay_flash_level;
// Red-out, black-out, a third level (only ever reset) and the flash level of the G-load wash.
extern std::array<float, 4> g_effects;
// Selected replay transport button; 0 (off) in this program.
extern int replay_mode;

// One frame of the wash levels for a G load g over dt seconds; returns the wash's opacity.
float update_g_wash(float g, float dt);

// Called by draw_world last, in the 2D projection.
void draw_overlays();
