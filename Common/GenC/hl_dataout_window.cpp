// The data-output window (2): page 0 the row flags, page 1 the graph of the recorded rows, pages
// 2 and 3 the network peers.
#include "Common/GenC/hl_dataout_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Common/GenC/hl_application.h"
#include "Common/GenC/hl_dataout.h"
#include "Common/GenC/hl_math_fun.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/Graph/hl_btn.h"
#include "Common/Graph/hl_graph.h"
#include "Common/JoyNetSoundHard/hl_net.h"

// Draws the data-output window one page at a time and edits the settings behind it. dataout_window
// picks the page: the flag page sets the row choices, the graph page plots the history that
// sub_out_dat records, and the network pages edit the peers and then call net_init. The graph
// helpers share the plot edges, start time, cursor and zoom kept here, so graph_page sets the
// edges before it calls them. It then takes the extent of the history and scrolls before it draws,
// because the drawing relies on a start time already brought into range.
float graph_left = 10, graph_right = 1014, graph_bottom = 152, graph_top = 706, graph_mid = 429;
// Time in seconds at the left edge of the plot, on the same scale as out_dat_times.
float graph_start = 0;
// An offset of 0 to graph_span from graph_start, not a time in itself; the time under the cursor
// is the sum of the two.
float graph_cursor = 0;
float graph_clock = 0;
// Stays 0 until the pointer is first level with the plot, so that the first step measured is 0 and
// not the whole clock reading.
int graph_clock_set = 0;
float graph_zoom = 1.0f;
// Indexed by graph slot, not by table row: a switch stays with its slot when another row moves
// into it.
int graph_show[graph_slots][out_dat_cells] = {{1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1},
                                              {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1},
                                              {1, 1, 1, 1, 1, 1, 1, 1}};

// Turns seconds after the left edge into x: with edges 10 and 1014, half of graph_span gives 10 +
// 502 = 512. std::clamp needs its limits in order, and a window less than 20 wide puts the right
// edge left of the left one, hence the min and max.
float graph_from_unit(float u) {
    const float x = graph_left + u * (graph_right - graph_left) / graph_span;
    return std::clamp(x, std::min(graph_left, graph_right), std::max(graph_left, graph_right));
}

// The inverse of graph_from_unit. A pointer outside the plot is held at 0 or graph_span, and a
// width of 0 returns early because it cannot be divided by.
float graph_to_unit(float x) {
    const float width = graph_right - graph_left;
    if (width == 0) return 0;
    return std::clamp((x - graph_left) * graph_span / width, 0.0f, graph_span);
}

void dataout_slot_caption(float y, const std::string& line1, const std::string& line2) {
    OGL_draw_string(52, 215, y, line1, 600, FONT_PROPORTIONAL);
    OGL_draw_string(44, 233, y - 10, line2, 600, FONT_PROPORTIONAL);
}

// Clears at most one flag a call, the lowest one set: with a limit of 5 and rows 0 to 4 on,
// ticking row 6 switches row 0 off. A list far above the limit therefore comes down over several
// frames. Flags beyond the table count too.
void keep_flag_limit(std::array<int, data_output_rows>& flags, int limit) {
    if (std::count_if(flags.begin(), flags.end(), [](int f) { return f != 0; }) <= limit) return;
    const auto lowest = std::find_if(flags.begin(), flags.end(), [](int f) { return f != 0; });
    *lowest = 0;
}

// The cells of a slot share one scale, the largest magnitude recorded, hidden curves included: 3,
// -40 and 12 give 40. Starting from 1 keeps curve_y from dividing by 0 and stops tiny readings
// from filling the plot. Entries without any value are left out of the time range, as their times
// may date from before a restart.
graph_extent graph_history_extent() {
    graph_extent e;
    for (int s = 0; s < graph_slots; ++s) e.scale[s] = 1.0f;
    for (int n = 0; n < graph_ring_entries; ++n) {
        bool recorded = false;
        for (int s = 0; s < graph_slots; ++s)
            for (int c = 0; c < out_dat_cells; ++c) {
                const float v = out_dat_history[s][c][n];
                if (is_no_value(v) || !std::isfinite(v)) continue;
                recorded = true;
                e.scale[s] = std::max(e.scale[s], std::fabs(v));
            }
        if (!recorded) continue;
        const float t = out_dat_times[static_cast<std::size_t>(n)];
        e.tmin = std::min(e.tmin, t);
        e.tmax = std::max(e.tmax, t);
    }
    return e;
}

// Returns the entry that starts the interval holding t: with 2.0 and 2.1 in entries 20 and 21,
// 2.05 gives 20. If several fit, the last wins; if none does, the result is -1. The step from the
// newest entry to the oldest runs backwards in time, so it cannot match.
int graph_cursor_entry(float t) {
    int found = -1;
    for (int n = 0; n < graph_ring_entries; ++n) {
        const float t0 = out_dat_times[static_cast<std::size_t>(n)];
        const float t1 = out_dat_times[static_cast<std::size_t>((n + 1) % graph_ring_entries)];
        if (t0 <= t && t <= t1) found = n;
    }
    return found;
}

namespace {

constexpr int no_entry = -1;

void rows_page() {
    const float h = window_rect[3];
    OGL_draw_string(37, 380, h - 40, text_strings[255], NO_WRAP, FONT_PROPORTIONAL);
    for (int r = 0; r < out_dat_rows; ++r) {
        const float y = 680.0f - 18.0f * static_cast<float>(r);
        BTN_check_box(60, y, &out_dat_udp[r], text_strings[533], 0);
        BTN_check_box(78, y, &out_dat_disk[r], text_strings[534], 0);
        BTN_check_box(96, y, &out_dat_graph[r], text_strings[535], 0);
        BTN_check_box(114, y, &out_dat_screen[r], text_strings[536], 0);
        OGL_draw_number(37, 36, y, static_cast<float>(r), 2, 0, FONT_MONO_SMALL);
        out_dat(OUT_ROW_NAME, r, 128 * 1000 + static_cast<int>(y));
    }
    // The limits come after the check boxes, so a tick made in this frame is already counted.
    keep_flag_limit(out_dat_graph, graph_slots);
    keep_flag_limit(out_dat_screen, screen_slots);
}

void scroll_graph(const graph_extent& e) {
    if (mouse_pos[1] >= graph_bottom && mouse_pos[1] <= graph_top) {
        const float now = static_cast<float>(clock_seconds());
        if (!graph_clock_set) {
            graph_clock = now;
            graph_clock_set = 1;
        }
        const float dt = now - graph_clock;
        graph_clock = now;
        graph_cursor = graph_to_unit(mouse_pos[0]);
        // Holding the pointer beyond an edge scrolls 10 seconds of record per second: a 0.02 s
        // frame moves 0.2 s. The dt < 1 test ignores the long gap after the pointer or the page
        // was away, which would make the graph jump.
        if (mouse_pos[0] < graph_left && dt < 1) graph_start -= 10 * dt;
        if (mouse_pos[0] > graph_right && dt < 1) graph_start += 10 * dt;
    }
    // A record shorter than graph_span pins the start to tmin; the inner max keeps the upper bound
    // from falling below it.
    if (!std::isfinite(graph_start) || graph_start < e.tmin) graph_start = e.tmin;
    else graph_start = std::min(graph_start, std::max(e.tmin, e.tmax - graph_span));
}

// Zero lies on the middle line and +-scale reaches 2 units inside the edges: with edges 152 and
// 706, h is 275, so 0 gives 429 and a full-scale value 704. A larger zoom pushes curves past the
// edges, where the clip in draw_curves cuts them.
float curve_y(float v, float scale) {
    const float h = ((graph_top - 2) - (graph_bottom + 2)) / 2;
    return graph_bottom + 2 + h * (v / scale * graph_zoom + 1);
}

void draw_curves(const graph_extent& e) {
    const float w = window_rect[2], h = window_rect[3];
    OGL_clip_rect(10, 152, w - 20, h - 214);
    const float t_end = graph_start + graph_span;
    for (int s = 0; s < graph_slots; ++s) {
        for (int c = 0; c < out_dat_cells; ++c) {
            if (!graph_show[s][c]) continue;
            for (int n = 0; n < graph_ring_entries; ++n) {
                const int next = (n + 1) % graph_ring_entries;
                const float v0 = out_dat_history[s][c][n], v1 = out_dat_history[s][c][next];
                // A segment joins two recorded values only.
                if (is_no_value(v0) || is_no_value(v1)) continue;
                const float t0 = out_dat_times[static_cast<std::size_t>(n)];
                const float t1 = out_dat_times[static_cast<std::size_t>(next)];
                // Only segments wholly in view are drawn: graph_from_unit would move an outside
                // end to the edge without changing its height and so bend the line. The t0 < t1
                // test drops the join between newest and oldest entry.
                if (!(t0 < t1) || t0 < graph_start || t1 > t_end) continue;
                OGL_line(cell_colours[c], 1.0f, graph_from_unit(t0 - graph_start), curve_y(v0, e.scale[s]),
                         graph_from_unit(t1 - graph_start), curve_y(v1, e.scale[s]));
            }
        }
    }
    // The legends come next and lie below the plot, outside the clip rectangle.
    OGL_clip_off();
}

// Takes the k-th flagged row as history slot k, so recording has to number the flagged rows in the
// same order. The bound on k keeps the history index valid, since the flag limit is enforced only
// on page 0.
void draw_legends(int cursor) {
    int k = 0;
    for (int j = 0; j < out_dat_rows && k < graph_slots; ++j) {
        if (!out_dat_graph[j]) continue;
        const float x = 56.0f + 175.0f * static_cast<float>(k);
        BTN_frame2(15, x - 8, 10, 128, 92, "");
        out_dat(OUT_LEGEND, j, static_cast<int>(x));
        if (cursor != no_entry) {
            for (int c = 0; c < out_dat_cells; ++c) {
                const float v = out_dat_history[k][c][cursor];
                if (is_no_value(v)) continue;
                const float y = 83.0f - 10.0f * static_cast<float>(c);
                // The lines are only 10 units apart, so the boxes alternate between the left and
                // right side. A cell with no value at the cursor gets no box.
                BTN_check_box(c % 2 == 0 ? x - 20 : x + 135, y, &graph_show[k][c], "", 0);
                OGL_draw_number(cell_colours[c], x + 42, 85.0f - 10.0f * static_cast<float>(c), v, 5, decimals_for(v),
                                FONT_MONO_SMALL);
            }
        }
        ++k;
    }
}

void graph_page() {
    const float w = window_rect[2], h = window_rect[3];
    // The edges describe the same rectangle as the panel below and the clip in draw_curves: 152 +
    // (h - 214) is h - 62. A change to one has to be made in all three.
    graph_left = 10;
    graph_right = w - 10;
    graph_bottom = 152;
    graph_top = h - 62;
    graph_mid = (graph_top + graph_bottom) / 2;
    BTN_panel(0, 15, 10, 152, w - 20, h - 214, "", nullptr, nullptr);

    const graph_extent e = graph_history_extent();
    scroll_graph(e);
    const float start_max = std::max(e.tmin, e.tmax - graph_span);
    BTN_float_field(975, 80, &graph_zoom, 3, 0, 1, 999, text_strings[281]);
    BTN_float_field(955, 30, &graph_start, 5, 0, e.tmin, start_max, text_strings[282]);

    const float box_width = graph_from_unit(graph_span) - graph_from_unit(0) + 20;
    BTN_frame1(9, graph_from_unit(graph_span / 2), 133, box_width, 0);
    BTN_frame1(9, graph_from_unit(graph_span / 2), 118, box_width, 0);
    for (int i = 1; i <= 4; ++i)
        OGL_draw_number(38, graph_from_unit(static_cast<float>(i)) - 15, 130, graph_start + static_cast<float>(i), 5, 0,
                        FONT_MONO_SMALL);
    OGL_draw_number(38, graph_from_unit(graph_cursor) - 15, 115, graph_start + graph_cursor, 5, 1, FONT_MONO_SMALL);

    const int cursor = graph_cursor_entry(graph_start + graph_cursor);
    OGL_line(40, 1.0f, graph_left, graph_mid, graph_right, graph_mid);
    OGL_line(40, 0.5f, graph_from_unit(graph_cursor), graph_bottom, graph_from_unit(graph_cursor), graph_top);
    draw_curves(e);
    draw_legends(cursor);
}

struct slot_row {
    float y;
    int line1, line2;  // UI texts, 0 for none
};

// Slot 9 starts again at y 600 because it opens the second network page. From 14 on, rows carry
// two caption lines and stand 40 apart: slot 16 gets y 400 and texts 274 and 704.
slot_row slot_layout(int slot) {
    if (slot <= 7) return {600.0f - 20.0f * static_cast<float>(slot), 266, 0};
    if (slot == 8) return {440, 266, 700};
    if (slot <= 12) return {600.0f - 20.0f * static_cast<float>(slot - 9), 267 + (slot - 9), 0};
    if (slot == 13) return {520, 271, 701};
    return {480.0f - 40.0f * static_cast<float>(slot - 14), 272 + (slot - 14), 702 + (slot - 14)};
}

// Only one kind of outside control at a time: monitors and the instructor station, or one master.
void switch_off_others(int slot) {
    const auto clear = [](int from, int to, int keep) {
        for (int s = from; s <= to; ++s)
            if (s != keep) use_ip[static_cast<std::size_t>(s)] = 0;
    };
    if ((slot >= 9 && slot <= 13) || slot == 18) clear(14, 17, -1);
    if (slot >= 14 && slot <= 17) {
        clear(9, 13, -1);
        use_ip[18] = 0;
        clear(14, 17, slot);
    }
}

// Runs over the whole buffer, past any terminator, and turns other characters into dots, so a
// typed comma becomes a separator. The last byte is forced to 0 so that the text always ends.
void clean_ip_text(char* ip) {
    for (int k = 0; k < net_ip_length; ++k) {
        const char c = ip[k];
        if (c != 0 && c != '.' && (c < '0' || c > '9')) ip[k] = '.';
    }
    ip[net_ip_length - 1] = 0;
}

// Drops what is not a digit, so "49a0" becomes "490". Copying the whole zero-filled buffer back
// also wipes the old tail and leaves a terminator.
void clean_port_text(char* port) {
    char digits[net_port_length] = {};
    int n = 0;
    for (int k = 0; k < net_port_length - 1 && port[k] != 0; ++k)
        if (port[k] >= '0' && port[k] <= '9') digits[n++] = port[k];
    std::memcpy(port, digits, net_port_length);
}

void peer_row(int slot) {
    const slot_row row = slot_layout(slot);
    dataout_slot_caption(row.y, text_strings[row.line1], row.line2 ? text_strings[row.line2] : std::string());
    if (use_ip[static_cast<std::size_t>(slot)]) {
        BTN_text_field_c(20, row.y, net_ip[slot], net_ip_length, slot, "");
        // The offset by net_peers keeps the port field's number apart from those of the address
        // fields.
        BTN_text_field_c(130, row.y, net_port[slot], net_port_length, slot + capacity::net_peers, "");
    }
    if (BTN_check_box(185, row.y, &use_ip[static_cast<std::size_t>(slot)], text_strings[709], 0))
        switch_off_others(slot);
    clean_ip_text(net_ip[slot]);
    clean_port_text(net_port[slot]);
}

void network_page(int page) {
    float first_top = 0;
    // This panel reports its top in first_top, which the next one needs for its place, so the two
    // calls cannot be swapped.
    BTN_panel(34, 15, 200, 10, window_rect[2] - 10 - 200, 612, "", nullptr, &first_top);
    BTN_panel(34, 15, 10, first_top, -1, -1, "", nullptr, nullptr);
    OGL_draw_string(44, 20, 680, text_strings[256], 900, FONT_PROPORTIONAL);
    OGL_draw_string(44, 20, 670, text_strings[257], 900, FONT_PROPORTIONAL);
    OGL_draw_string(44, 20, 660, text_strings[258], 900, FONT_PROPORTIONAL);
    // Dotted IPv4 text takes up to 15 characters plus the terminator.
    char own[16];
    net_ip_to_text(static_cast<std::uint32_t>(net_own_ip), own);
    OGL_draw_string(43, 290, 660, own, 900, FONT_PROPORTIONAL);

    const int first = page == 2 ? 0 : 9, last = page == 2 ? 8 : net_slot_data;
    for (int slot = first; slot <= last; ++slot) peer_row(slot);

    if (page == 2) {
        BTN_check_box(185, 50, &net_auto_ip, "auto-set multiplayer IP addresses|", 0);
        if (net_auto_ip) {
            const float xs[4] = {14, 60, 106, 152};
            for (int k = 0; k < 4; ++k) BTN_int_field(xs[k], 20, &net_octets[static_cast<std::size_t>(k)], 3, 0, 255, "");
        }
    } else if (use_ip[net_slot_motion] || use_ip[net_slot_data]) {
        BTN_float_field(100, 50, &net_rate, 2, 0, 1, 50, text_strings[116]);
    }
    // Comes after the peer rows, so the addresses and ports of this page have been cleaned by
    // then.
    net_init();
}

}  // namespace

void dataout_window() {
    // A reference, so a tab click changes the application's stored page directly, and the switch
    // below already acts on it in this frame.
    int& page = APPLICATION_data_output_page();
    BTN_window_frame(1, 1);
    BTN_tab(0, 0, &page, text_strings[8]);
    BTN_tab(1, 0, &page, text_strings[372]);
    switch (page) {
    case 0: rows_page(); break;
    case 1: graph_page(); break;
    case 2:
    case 3: network_page(page); break;
    default: break;
    }
}
