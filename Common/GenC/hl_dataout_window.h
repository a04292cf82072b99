// State and helpers of the data-output window's graph page, open to the tests.
#pragma once

#include <array>
#include <string>

#include "Common/GenC/hl_dataout.h"

inline constexpr float graph_span = 5.0f;  // seconds across the graph

extern float graph_left, graph_right, graph_bottom, graph_top, graph_mid;
extern float graph_start;   // time at the left edge
extern float graph_cursor;  // mouse position across the graph, 0..graph_span
extern float graph_clock;   // clock reading when the graph last saw the mouse
extern int graph_clock_set;
extern float graph_zoom;
extern int graph_show[graph_slots][out_dat_cells];

float graph_from_unit(float seconds);
float graph_to_unit(float x);
void dataout_slot_caption(float y, const std::string& line1, const std::string& line2);

// The largest absolute value of each graph slot (at least 1) and the time range of the recorded
// entries (tmin 9.9e9 and tmax 0 when nothing is recorded).
struct graph_extent {
    std::array<float, graph_slots> scale{};
    float tmin = 9.9e9f;
    float tmax = 0;
};
graph_extent graph_history_extent();
// The last ring entry whose time and the next entry's time enclose t, or -1.
int graph_cursor_entry(float t);
// Clears the lowest-numbered flag while more than `limit` are set (one per call).
void keep_flag_limit(std::array<int, 200>& flags, int limit);
