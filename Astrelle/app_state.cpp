#include "Astrelle/app_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Astrelle/init_ships.h"
#include "Common/Files/io_prefs.h"

SavedStateBlock saved_state_block{};

namespace {

void terminate_field(char* field, std::size_t size) {
    const std::size_t used = strnlen(field, size - 1);
    std::memset(field + used, 0, size - used);
}

void terminate_names(SavedStateBlock& block) {
    for (int i = 0; i < capacity::ships; ++i) {
        terminate_field(block.ship_file_names[i], capacity::text_buffer);
        terminate_field(block.ship_file_paths[i], capacity::text_buffer);
    }
    terminate_field(block.region_file_name, capacity::text_buffer);
    terminate_field(block.region_file_path, capacity::text_buffer);
}


// A float setting held to its field's range; a value that is not a number takes the default.
float clamp_setting(float value, float lo, float hi, float fallback) {
    if (std::isnan(value)) return fallback;
    return value < lo ? lo : (value > hi ? hi : value);
}

// An empty path names no file, and the program never stores one on purpose: a file saved before
// its state was read (as an earlier version did on a quit during the start-up) held empty paths,
// which would fly no ship model in an empty region from then on. Such a slot keeps the file and name
// it had before the read, the defaults.
void keep_paths_for_empty_ones(SavedStateBlock& read) {
    for (int i = 0; i < capacity::ships; ++i) {
        if (read.ship_file_paths[i][0] != '\0') continue;
        std::memcpy(read.ship_file_paths[i], saved_state_block.ship_file_paths[i], capacity::text_buffer);
        std::memcpy(read.ship_file_names[i], saved_state_block.ship_file_names[i], capacity::text_buffer);
    }
    if (read.region_file_path[0] == '\0') {
        std::memcpy(read.region_file_path, saved_state_block.region_file_path, capacity::text_buffer);
        std::memcpy(read.region_file_name, saved_state_block.region_file_name, capacity::text_buffer);
    }
}

}  // namespace

void sanitize_saved_state() {
    SavedStateBlock& b = saved_state_block;
    terminate_names(b);
    if (b.ship_count < 1 || b.ship_count > capacity::ships_in_flight_max) b.ship_count = 2;
    for (int& pending : b.design_reload_pending) pending = std::clamp(pending, 0, 1);
    b.show_targeting = std::clamp(b.show_targeting, 0, 1);
    b.design_changed = std::clamp(b.design_changed, 0, 1);
    b.g_wash_enabled = std::clamp(b.g_wash_enabled, 0, 1);
    // The designer's key gate opens at -1 and stays open across runs: keep that value.
    b.designer_key_gate = std::clamp(b.designer_key_gate, -1, 1);
    b.big_units = std::clamp(b.big_units, 0, 1);
    b.joystick_tab = std::clamp(b.joystick_tab, 0, 2);
    b.data_output_page = std::clamp(b.data_output_page, 0, 3);
    // A huge asteroid ratio would ask the region for more objects than the world holds, and a
    // scatter that is not a number would put every other ship nowhere.
    for (int i = 0; i < 3; ++i)
        b.asteroid_ratios[i] =
            clamp_setting(b.asteroid_ratios[i], asteroid_ratio_min[i], asteroid_ratio_max, asteroid_ratio_default);
    b.scatter_distance =
        clamp_setting(b.scatter_distance, scatter_distance_min, scatter_distance_max, scatter_distance_default);
}

void io_saved_state(int store, int mode) {
    // The block moves as one raw image; a block cut short by the end of the file is not stored at all.
    SavedStateBlock block;
    if (mode == io_read) {
        if (io_raw_block(&block, sizeof block, mode) && store) {
            keep_paths_for_empty_ones(block);
            std::memcpy(&saved_state_block, &block, sizeof block);
            sanitize_saved_state();
        }
    } else if (mode == io_write) {
        std::memcpy(&block, &saved_state_block, sizeof block);
        terminate_names(block);
        io_raw_block(&block, sizeof block, mode);
    }
    for (int i = 0; i < capacity::ships; ++i) {
        io_int(store, &ships[i].is_enemy, mode);
        if (mode == io_read) ships[i].is_enemy = std::clamp(ships[i].is_enemy, 0, 1);
    }
}
