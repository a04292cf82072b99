// Data output: the row table and the operations on one row (network record, "Data.out" values and
// header, graph history, graph legend, flight-screen rows, row names), the restart of the history
// and the motion record.
#include "Common/GenC/hl_dataout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "Common/GenC/constants.h"
#include "Common/GenC/hl_application.h"
#include "Common/GenC/hl_math_fun.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/Graph/hl_graph.h"
#include "Common/JoyNetSoundHard/hl_net.h"

// Carries out one operation at a time on a numbered row of up to eight cells: apply, send, file,
// record or draw. out_dat has table_row bind the cells to live variables by pointer and passes the
// row to sub_out_dat, which reads them through cell_value or writes to them through
// apply_received. The mark no_value follows a cell through all of this, and each mode decides what
// an empty cell turns into. Column labels are stored as text in the row title, so the header,
// legend and screen box cut them out by position. Recording into the history relies on slot 0
// coming first in each sample.
std::array<int, data_output_rows> out_dat_udp{};
std::array<int, data_output_rows> out_dat_disk{};
std::array<int, data_output_rows> out_dat_graph{};
std::array<int, data_output_rows> out_dat_screen{};
std::array<net_data_record, udp_rows_max> net_data{};
// Static storage starts as zeros, and 0 counts as a recorded value, so init_out_dat has to write
// the empty mark here before the history is read.
float out_dat_history[graph_slots][out_dat_cells][graph_ring_entries];
std::array<float, graph_ring_entries> out_dat_times{};
int out_dat_ring_index = 0;
double graph_time_origin = 0;
std::array<float, out_dat_cells> out_dat_received = {no_value, no_value, no_value, no_value,
                                                     no_value, no_value, no_value, no_value};
std::array<float, 3> yoke_ratio{};
std::array<float, 3> art_stab_ratio{};
std::array<float, 7> motion_record{};

namespace {

constexpr const char* unit_name = "Common/GenC/hl_dataout";
constexpr float value_limit = 9.9e9f;
constexpr int cell_chars = 12;
constexpr int title_chars = 94;  // after the bar

// Empty cells read this.
float dummy_value = no_value;
// Row 0 shows the frame rate, worked out when the row is read.
float frame_rate = 0;

// The cells hold pointers, not readings. An 'x' in the mask at a cell's position means that
// applying a value to that cell sets the control flag.
struct out_dat_row {
    std::string title;
    std::string mask;
    std::array<out_dat_cell, out_dat_cells> cells;
};

struct cell_label {
    const char* name;  // 5 characters, right-aligned
    const char* unit;
};

// Lays each label out in 12 characters: name in 0 to 4, a blank, unit in 6 to 10, a blank.
// read_labels counts on these offsets, so a name or unit of another length would shift the labels
// after it.
std::string make_title(std::string_view name, std::initializer_list<cell_label> labels) {
    std::string t(name);
    t += '|';
    for (const cell_label& l : labels) {
        t += l.name;
        t += ' ';
        t += l.unit;
        t += ' ';
    }
    t.resize(t.find('|') + 1 + title_chars, ' ');
    return t;
}

out_dat_cell bind(float* v, float factor = 1.0f) { return {v, nullptr, factor}; }

// Rows 0 to 2 show the framework's own values; rows 3 to 6 the application's flight, whose cells it
// binds.
out_dat_row table_row(int row) {
    out_dat_row r;
    // The shared empty cell goes in first, so a cell that nothing binds below reads as no_value,
    // and apply_received can recognise it by its address.
    r.cells.fill(out_dat_cell{&dummy_value, nullptr, 1.0f});
    switch (row) {
    case 0:
        // A time step of 0 has no frame rate.
        frame_rate = time_step != 0 ? 1.0f / time_step : no_value;
        r.title = make_title("frame rate, time ratio\t", {{" freq", " /sec"}, {" time", "ratio"}});
        r.mask = "........";
        r.cells[0] = bind(&frame_rate);
        r.cells[1] = bind(&time_ratio);
        break;
    case 1:
        r.title = make_title("joystick   ail/elv/rud\t", {{" elev", " yoke"}, {"ailrn", " yoke"}, {"ruddr", " yoke"}});
        r.mask = "xxx.....";
        for (int c = 0; c < 3; ++c) r.cells[c] = bind(&yoke_ratio[c]);
        break;
    case 2:
        r.title = make_title("art stab   ail/elv/rud\t", {{" elev", "astab"}, {"ailrn", "astab"}, {"ruddr", "astab"}});
        r.mask = "xxx.....";
        for (int c = 0; c < 3; ++c) r.cells[c] = bind(&art_stab_ratio[c]);
        break;
    case 3:
        r.title = make_title("flight con ail/elv/rud\t", {{" elev", " surf"}, {"ailrn", " surf"}, {"ruddr", " surf"}});
        r.mask = "xxx.....";
        APPLICATION_out_dat_cells(row, r.cells);
        break;
    case 4:
        r.title = make_title("angular moments\t\t\t", {{"    M", " ftlb"}, {"    L", " ftlb"}, {"    N", " ftlb"}});
        r.mask = "........";
        APPLICATION_out_dat_cells(row, r.cells);
        break;
    case 5:
        r.title = make_title("angular velocities\t\t", {{"    Q", "rad/s"}, {"    P", "rad/s"}, {"    R", "rad/s"}});
        r.mask = "........";
        APPLICATION_out_dat_cells(row, r.cells);
        break;
    case 6:
        r.title = make_title("pitch, roll, headings\t", {{"pitch", "  deg"}, {" roll", "  deg"}, {"hding", " true"}});
        r.mask = "xxx.....";
        APPLICATION_out_dat_cells(row, r.cells);
        break;
    default: break;
    }
    return r;
}

bool near(float a, float b, float tolerance) { return std::fabs(a - b) < tolerance; }
bool is_int_cell(const out_dat_cell& cell) { return near(cell.factor, int_factor, 0.001f); }

// Characters [from, from + 5) of the text after the last bar, blanks where the text is shorter.
std::string label_chars(std::string_view cells, std::size_t from) {
    std::string s(5, ' ');
    for (std::size_t k = 0; k < 5; ++k)
        if (from + k < cells.size()) s[k] = cells[from + k];
    return s;
}

struct row_labels {
    std::array<std::string, out_dat_cells> name, unit;  // an empty name: the cell has no labels
};

// Finds labels by position: cell 1 starts 12 characters after the bar and its unit 6 further on,
// which for row 0 gives " time" and "ratio". Names are right-aligned, so a blank fifth character
// means padding and leaves the cell without labels.
row_labels read_labels(const std::string& title) {
    row_labels l;
    const std::size_t bar = title.rfind('|');
    const std::string_view cells = bar == std::string::npos ? std::string_view(title)
                                                            : std::string_view(title).substr(bar + 1);
    for (int c = 0; c < out_dat_cells; ++c) {
        const std::size_t at = static_cast<std::size_t>(c) * cell_chars;
        l.name[c] = label_chars(cells, at);
        l.unit[c] = label_chars(cells, at + 6);
        if (l.name[c][4] == ' ') {
            l.name[c].clear();
            l.unit[c].clear();
        }
    }
    return l;
}

std::array<float, out_dat_cells> row_values(const std::array<out_dat_cell, out_dat_cells>& cells) {
    std::array<float, out_dat_cells> v{};
    for (int c = 0; c < out_dat_cells; ++c) v[c] = cell_value(cells[c]);
    return v;
}

// x and y of a screen row: slots 0 to 7 down the left side, 8 to 15 beside them. They stand
// inside the flight screen's frame (10 units in from the window's edges) and right of the head-up
// display's G meter and its scale (to 60 units in), so that no line runs through them.
void screen_place(int slot, float& x0, float& y) {
    // Slot 9, for example, gives x 375 and y 725 - 38 = 687, before screen_setup[6] is added.
    x0 = slot < 8 ? 75.0f : 375.0f;
    y = 725.0f - 38.0f * static_cast<float>(slot % 8) + screen_setup[6];
}

void apply_received(int* control, const std::string& mask, const std::array<out_dat_cell, out_dat_cells>& cells) {
    if (control) *control = 0;
    for (int c = 0; c < out_dat_cells; ++c) {
        const float received = out_dat_received[c];
        // no_value means that nothing arrived for this cell; a NaN or infinity must not get into a
        // live variable either.
        if (near(received, no_value, 0.01f) || !std::isfinite(received)) continue;
        const out_dat_cell& cell = cells[c];
        // For an int cell the clamp to +-2e9 comes before the rounding and the cast, since a
        // larger number would not fit a 32-bit int.
        if (is_int_cell(cell)) {
            if (!cell.int_value) continue;
            *cell.int_value = static_cast<int>(std::lround(std::clamp(received, -2.0e9f, 2.0e9f)));
        } else {
            // All empty cells share dummy_value, so writing to it would give every one of them a
            // reading. The division undoes the factor that cell_value multiplies by, hence no
            // factor of 0.
            if (!cell.value || cell.value == &dummy_value || cell.factor == 0) continue;
            *cell.value = received / cell.factor;
        }
        // A value for the first yoke cell raises the flag; one for time_ratio in row 0 is stored
        // without raising it, as its mask holds only dots.
        if (control && static_cast<std::size_t>(c) < mask.size() && mask[c] == 'x') *control = 1;
    }
}

}  // namespace

bool is_no_value(float v) { return near(v, no_value, 0.001f); }

// The finite test stands before the clamp, or an infinity would come out as a believable 9.9e9. A
// product that overflows ends as no_value in the same way.
float cell_value(const out_dat_cell& cell) {
    float v = no_value;
    if (is_int_cell(cell)) {
        if (cell.int_value) v = static_cast<float>(*cell.int_value);
    } else if (cell.value) {
        v = *cell.value * cell.factor;
    }
    if (!std::isfinite(v)) return no_value;
    return std::clamp(v, -value_limit, value_limit);
}

// The meaning of slot depends on the mode: an index into net_data or the history, a place on the
// screen, an x coordinate for OUT_LEGEND, or x and y packed together for OUT_ROW_NAME. OUT_APPLY,
// OUT_FILE and OUT_HEADER do not look at it.
void sub_out_dat(int mode, int row, int slot, const std::string& title, int cell_count, int* control,
                 const std::string& mask, const std::array<out_dat_cell, out_dat_cells>& cells) {
    (void)cell_count;  // every row has eight cells
    switch (mode) {
    case OUT_APPLY: apply_received(control, mask, cells); break;
    case OUT_NET: {
        if (slot < 0 || slot >= udp_rows_max) return;
        net_data_record& rec = net_data[static_cast<std::size_t>(slot)];
        rec.row = row;
        const auto v = row_values(cells);
        for (int c = 0; c < out_dat_cells; ++c) rec.value[c] = is_no_value(v[c]) ? 0.0f : v[c];
        break;
    }
    case OUT_FILE: {
        for (float v : row_values(cells)) {
            if (is_no_value(v)) continue;
            char text[48];
            // 13 characters plus the 3 of the separator make 16, the width of a header entry (2 +
            // 5 + 1 + 5 + 3). No line end is written here; that is left to the caller.
            std::snprintf(text, sizeof text, "%13.5g | ", static_cast<double>(v));
            data_out_file << text;
        }
        break;
    }
    case OUT_HEADER: {
        const row_labels l = read_labels(title);
        for (int c = 0; c < out_dat_cells; ++c) {
            if (l.name[c].empty()) continue;
            std::string name = l.name[c], unit = l.unit[c];
            // Underscores keep a label in one piece: " freq" and " /sec" become "_freq,_/sec".
            std::replace(name.begin(), name.end(), ' ', '_');
            std::replace(unit.begin(), unit.end(), ' ', '_');
            data_out_file << "  " << name << ',' << unit << " | ";
        }
        break;
    }
    case OUT_GRAPH: {
        // Only five slots exist: further graph rows are ignored.
        if (slot < 0 || slot >= graph_slots) return;
        // Slot 0 opens a new entry and the other slots write into that same one; recording slot 1
        // first would put its values into the previous sample. After entry 1799 the index returns
        // to 0 and the oldest sample is overwritten.
        if (slot == 0) out_dat_ring_index = (out_dat_ring_index + 1) % graph_ring_entries;
        const std::size_t n = static_cast<std::size_t>(out_dat_ring_index);
        // Subtracting in double before narrowing to float keeps sample times fine-grained even
        // late in a long run.
        out_dat_times[n] = static_cast<float>(sim_time - graph_time_origin);
        const auto v = row_values(cells);
        for (int c = 0; c < out_dat_cells; ++c) out_dat_history[slot][c][n] = v[c];
        break;
    }
    case OUT_LEGEND: {
        const row_labels l = read_labels(title);
        // Here slot is the legend's left x. The lines step down 10 units a cell, from y 85 to y
        // 15.
        const float x = static_cast<float>(slot);
        for (int c = 0; c < out_dat_cells; ++c) {
            if (l.name[c].empty()) continue;
            const float y = 85.0f - 10.0f * static_cast<float>(c);
            OGL_draw_string(cell_colours[c], x, y, l.name[c], NO_WRAP, FONT_PROPORTIONAL);
            OGL_draw_string(cell_colours[c], x + 84, y, l.unit[c], NO_WRAP, FONT_PROPORTIONAL);
        }
        break;
    }
    case OUT_SCREEN: {
        if (slot < 0 || slot >= screen_slots) return;
        float x0 = 0, y = 0;
        screen_place(slot, x0, y);
        const auto v = row_values(cells);
        for (int c = 0; c < out_dat_cells; ++c) {
            if (is_no_value(v[c])) continue;
            OGL_draw_number(40, x0 + 36.0f * static_cast<float>(c), y, v[c], 5, decimals_for(v[c]), FONT_MONO_SMALL);
        }
        break;
    }
    case OUT_SCREEN_BOX: {
        if (slot < 0 || slot >= screen_slots) return;
        float x0 = 0, y = 0;
        screen_place(slot, x0, y);
        // The shading goes down before the labels so that they lie on top of it.
        OGL_shade_box(x0 - 2, y - 12, x0 + 283, y + 19, 0.5f);
        const row_labels l = read_labels(title);
        for (int c = 0; c < out_dat_cells; ++c) {
            if (l.name[c].empty()) continue;
            const float x = x0 + 36.0f * static_cast<float>(c);
            OGL_draw_string(40, x, y + 10, l.name[c], NO_WRAP, FONT_PROPORTIONAL);
            OGL_draw_string(40, x, y - 10, l.unit[c], NO_WRAP, FONT_PROPORTIONAL);
        }
        break;
    }
    case OUT_ROW_NAME: {
        const std::size_t bar = title.rfind('|');
        const std::string name = bar == std::string::npos ? title : title.substr(0, bar);
        // 128662 splits into x 128 and y 662. The y part has to stay within 0 to 999, or it would
        // carry into x.
        OGL_draw_string(37, static_cast<float>(slot / 1000), static_cast<float>(slot % 1000), name, NO_WRAP,
                        FONT_PROPORTIONAL);
        break;
    }
    default:
        MACIBM_alert(current_window, "Bad argument to sub_out_dat!", "", "", "", ALERT_FATAL, unit_name, __LINE__);
        break;
    }
}

std::string out_dat_title(int row) {
    if (row < 0 || row >= out_dat_rows) return {};
    return table_row(row).title;
}

// The row is rebuilt on each call, so row 0 gets a fresh frame rate. The control flag is dropped
// on return; a caller that needs it has to use sub_out_dat.
void out_dat(int mode, int row, int slot) {
    if (row < 0 || row >= out_dat_rows) return;
    const out_dat_row r = table_row(row);
    int control = 0;
    sub_out_dat(mode, row, slot, r.title, out_dat_cells, &control, r.mask, r.cells);
}

void init_out_dat() {
    // Fills the array as one run of 5 x 8 x 1800 = 72,000 floats. The sample times and the ring
    // index stay as they are, because the curves skip empty entries whatever their time.
    std::fill_n(&out_dat_history[0][0][0], graph_slots * out_dat_cells * graph_ring_entries, no_value);
    bool any_disk = false;
    for (int j = 0; j < out_dat_rows; ++j) any_disk = any_disk || out_dat_disk[j] != 0;
    // With no table row chosen for the disk, not even the empty line is written.
    if (any_disk) {
        data_out_file << '\n';
        for (int j = 0; j < out_dat_rows; ++j)
            if (out_dat_disk[j]) out_dat(OUT_HEADER, j, 0);
        data_out_file << '\n';
    }
    // Sample times count from here: one recorded 2.5 seconds later is stored as 2.5.
    graph_time_origin = sim_time;
}

void send_motion_data() {
    // net_send is handed a writable pointer, so it gets a copy and motion_record itself stays
    // untouched.
    std::array<float, 7> payload = motion_record;
    net_send("MOTI", reinterpret_cast<char*>(payload.data()), static_cast<int>(sizeof payload), net_slot_motion);
}
