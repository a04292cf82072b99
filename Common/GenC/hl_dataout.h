// Data output: numbered rows of live flight values shown on screen, written to "Data.out", kept
// for the graph and sent to UDP peers, and the window (2) that chooses them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The data-output choices, one flag a row for each destination, kept in the main preference file.
inline constexpr int data_output_rows = 200;
extern std::array<int, data_output_rows> out_dat_udp;
extern std::array<int, data_output_rows> out_dat_disk;
extern std::array<int, data_output_rows> out_dat_graph;
extern std::array<int, data_output_rows> out_dat_screen;

// Rows of the table; flags beyond it (possible only through the preference file) are ignored.
inline constexpr int out_dat_rows = 7;
inline constexpr int out_dat_cells = 8;
inline constexpr int graph_slots = 5;
inline constexpr int screen_slots = 16;
// The most 36-byte rows a packet can carry.
inline constexpr int udp_rows_max = 77;
inline constexpr int graph_ring_entries = 1800;

// A cell with no value: left out of the file, the graph and the screen, sent as 0.
inline constexpr float no_value = -999.0f;
// The factor that marks a cell bound to an int.
inline constexpr float int_factor = -998.0f;

// Modes of sub_out_dat.
inline constexpr int OUT_APPLY = 0;
inline constexpr int OUT_NET = 1;
inline constexpr int OUT_FILE = 2;
inline constexpr int OUT_HEADER = 3;
inline constexpr int OUT_GRAPH = 4;
inline constexpr int OUT_LEGEND = 5;
inline constexpr int OUT_SCREEN = 6;
inline constexpr int OUT_SCREEN_BOX = 7;
inline constexpr int OUT_ROW_NAME = 8;

// One cell of a row: a float, or an int when factor is int_factor.
struct out_dat_cell {
    float* value = nullptr;
    int* int_value = nullptr;
    float factor = 1.0f;
};

// One row of "DATA" payload, 36 bytes on the wire.
struct net_data_record {
    std::int32_t row;
    float value[out_dat_cells];
};
static_assert(sizeof(net_data_record) == 36);
extern std::array<net_data_record, udp_rows_max> net_data;

// Graph history: cell values of each graph slot per ring entry (no_value when empty), and the time
// of each entry in seconds since the last init_out_dat.
extern float out_dat_history[graph_slots][out_dat_cells][graph_ring_entries];
extern std::array<float, graph_ring_entries> out_dat_times;
extern int out_dat_ring_index;
extern double graph_time_origin;

// Values that mode 0 applies (nothing fills them in this program), and the yoke and stability
// positions of rows 1 and 2 (only mode 0 writes them).
extern std::array<float, out_dat_cells> out_dat_received;
extern std::array<float, 3> yoke_ratio;
extern std::array<float, 3> art_stab_ratio;
// The motion-platform record: nothing in this program fills it, so it goes out as zeros.
extern std::array<float, 7> motion_record;

// Colours of cells 1 to 8, shared by the legend, the curves and the values of the graph.
inline constexpr std::array<int, out_dat_cells> cell_colours = {53, 58, 44, 43, 65, 45, 48, 63};

// The value of a cell: variable x factor (the int itself for an int cell), within +-9.9e9; a value
// that is not finite becomes no_value.
float cell_value(const out_dat_cell& cell);
bool is_no_value(float v);

// One operation on one row. For mode 0 the control flag is set when an 'x' cell took a value.
void sub_out_dat(int mode, int row, int slot, const std::string& title, int cell_count, int* control,
                 const std::string& mask, const std::array<out_dat_cell, out_dat_cells>& cells);
// The same for a row of the table; a row outside it does nothing.
void out_dat(int mode, int row, int slot);
// The title of a table row (name, a bar, eight 12-character cells); empty outside the table.
std::string out_dat_title(int row);

// Restarts the graph history and adds an empty line and the header line to "Data.out".
void init_out_dat();
// Sends the motion record to the motion-platform peer (net slot 19).
void send_motion_data();

// The data-output window.
void dataout_window();
