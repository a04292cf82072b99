// Byte offsets of values in the main preference file ("Astrelle.prf") that the tests read or
// plant. The order of values is the file's format, so these stay put; the golden-file tests
// catch any move.
#pragma once

#include <cstddef>

namespace prefs_layout {

constexpr std::size_t volume = 37;
constexpr std::size_t field_of_view = 53;
constexpr std::size_t axis_reverse = 3981;
// The peers' use flags (4 bytes each), address texts (16 bytes each) and port texts (6 bytes each).
constexpr std::size_t use_ip = 4313;
constexpr std::size_t net_ip = 4473;
constexpr std::size_t net_port = 5113;

// The saved state block and its fields.
constexpr std::size_t state_block = 5565;
constexpr std::size_t ship_count = state_block + 11068;
constexpr std::size_t design_changed = state_block + 11076;
constexpr std::size_t scatter_distance = state_block + 11092;
constexpr std::size_t joystick_tab = state_block + 11108;
constexpr std::size_t data_output_page = state_block + 11112;
constexpr std::size_t enemy_flags = state_block + 11116;

}  // namespace prefs_layout
