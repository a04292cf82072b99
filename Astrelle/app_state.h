// The application state block: the run settings stored whole, byte for byte, in the main preference file.
#pragma once

#include <cstddef>

#include "Common/GenC/capacities.h"

struct SavedStateBlock {
    int design_reload_pending[capacity::ships];
    char ship_file_names[capacity::ships][capacity::text_buffer];
    char ship_file_paths[capacity::ships][capacity::text_buffer];
    char region_file_name[capacity::text_buffer];
    char region_file_path[capacity::text_buffer];
    float thrust_diagram_mid;
    float thrust_diagram_scale;
    float designer_camera[5];  // pan x, pan y, distance, heading, pitch
    int ship_count;
    int show_targeting;
    int design_changed;
    float asteroid_ratios[3];
    float scatter_distance;
    int g_wash_enabled;
    int designer_key_gate;
    int big_units;
    int joystick_tab;
    int data_output_page;
};

// The preference file stores this block raw, so its layout is part of the file format.
static_assert(sizeof(SavedStateBlock) == 11116);
static_assert(offsetof(SavedStateBlock, ship_file_names) == 40);
static_assert(offsetof(SavedStateBlock, ship_file_paths) == 5040);
static_assert(offsetof(SavedStateBlock, region_file_name) == 10040);
static_assert(offsetof(SavedStateBlock, region_file_path) == 10540);
static_assert(offsetof(SavedStateBlock, thrust_diagram_mid) == 11040);
static_assert(offsetof(SavedStateBlock, designer_camera) == 11048);
static_assert(offsetof(SavedStateBlock, ship_count) == 11068);
static_assert(offsetof(SavedStateBlock, show_targeting) == 11072);
static_assert(offsetof(SavedStateBlock, design_changed) == 11076);
static_assert(offsetof(SavedStateBlock, asteroid_ratios) == 11080);
static_assert(offsetof(SavedStateBlock, scatter_distance) == 11092);
static_assert(offsetof(SavedStateBlock, g_wash_enabled) == 11096);
static_assert(offsetof(SavedStateBlock, designer_key_gate) == 11100);
static_assert(offsetof(SavedStateBlock, big_units) == 11104);
static_assert(offsetof(SavedStateBlock, joystick_tab) == 11108);
static_assert(offsetof(SavedStateBlock, data_output_page) == 11112);

extern SavedStateBlock saved_state_block;

// The ranges of the settings fields that edit the block's numbers, and their first-run values; a
// value read from a file is held to them, so that a damaged file cannot break every later start.
inline constexpr float asteroid_ratio_min[3] = {0.25f, 0.5f, 0.5f};  // number, size, detail
inline constexpr float asteroid_ratio_max = 2.0f;
inline constexpr float asteroid_ratio_default = 1.0f;
inline constexpr float scatter_distance_min = 100.0f;
inline constexpr float scatter_distance_max = 999999.0f;
// A first run starts the warship far beyond its laser's reach: a new player has the first minute to
// learn to turn, find it on the radar and meet it.
inline constexpr float scatter_distance_default = 45000.0f;

// Short names for the block's fields, as the rest of the program uses them.
inline auto& design_reload_pending = saved_state_block.design_reload_pending;
inline auto& ship_file_names = saved_state_block.ship_file_names;
inline auto& ship_file_paths = saved_state_block.ship_file_paths;
inline auto& region_file_name = saved_state_block.region_file_name;
inline auto& region_file_path = saved_state_block.region_file_path;
inline auto& designer_camera = saved_state_block.designer_camera;
inline int& ship_count = saved_state_block.ship_count;
inline int& show_targeting = saved_state_block.show_targeting;
inline int& design_changed = saved_state_block.design_changed;
inline auto& asteroid_ratios = saved_state_block.asteroid_ratios;
inline float& scatter_distance = saved_state_block.scatter_distance;
inline int& designer_key_gate = saved_state_block.designer_key_gate;
inline int& big_units = saved_state_block.big_units;

// Keeps the values restored from the main file within what the program can use: ship count 1..9
// (else 2), every name and path terminated in its buffer, page and tab numbers and flags in range.
void sanitize_saved_state();
// The block's part of the main preference file, and the ships' enemy flags after it: read whole or
// not at all, written with every name terminated.
void io_saved_state(int store, int mode);
