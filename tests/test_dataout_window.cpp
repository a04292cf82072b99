// The data-output window frame by frame with a scripted mouse: the row limits of page 0, the
// graph's mapping, scale, time range and cursor, and the peer rows of the network pages (the
// switching rule and the cleaning of address and port texts).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Astrelle/app_state.h"
#include "Common/Files/io_prefs.h"
#include "Common/GenC/hl_dataout.h"
#include "Common/GenC/hl_dataout_window.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "support/gl_context.h"

namespace {

class DataOutWindow : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        gl().reset_frame();
        current_window = 2;
        window_rect[0] = window_rect[1] = 0;
        window_rect[2] = 1024;
        window_rect[3] = 768;
        open_menu = -1;
        active_text_field = -1;
        out_dat_udp.fill(0);
        out_dat_disk.fill(0);
        out_dat_graph.fill(0);
        out_dat_screen.fill(0);
        use_ip.fill(0);
        net_listen_port = 0;  // any free port, should a page open the network
        frame(-100, -100);
    }
    void TearDown() override {
        net_close();
        net_listen_port = net_default_port;
        saved_state_block.data_output_page = 0;
    }
    static void frame(float x, float y, bool click = false) {
        mouse_pos[0] = x;
        mouse_pos[1] = y;
        mouse_clicked = click ? 1 : 0;
        mouse_held = click ? 1 : 0;
        help_text.clear();
    }
};

TEST_F(DataOutWindow, TickingASixthGraphRowUnticksTheFirst) {
    saved_state_block.data_output_page = 0;
    for (int r : {1, 2, 3, 4, 5}) out_dat_graph[r] = 1;
    frame(96, 680 - 18 * 6 + 4, true);  // the graph box of row 6
    dataout_window();
    EXPECT_EQ(out_dat_graph[6], 1);
    EXPECT_EQ(out_dat_graph[1], 0);
    EXPECT_EQ(out_dat_graph[2], 1);
    // Flags beyond the limits, as only a preference file can hold them, go one per frame.
    out_dat_screen.fill(1);
    frame(-100, -100);
    dataout_window();
    EXPECT_EQ(out_dat_screen[0], 0);
    EXPECT_EQ(out_dat_screen[1], 1);
    for (int k = 0; k < 300; ++k) dataout_window();
    EXPECT_EQ(std::count(out_dat_screen.begin(), out_dat_screen.end(), 1), 16);
    EXPECT_EQ(out_dat_screen[199], 1);
}

TEST_F(DataOutWindow, GraphMapsTimeAcrossTheAreaAndFindsTheCursorEntry) {
    saved_state_block.data_output_page = 1;
    dataout_window();
    EXPECT_EQ(graph_left, 10.0f);
    EXPECT_EQ(graph_right, 1014.0f);
    EXPECT_EQ(graph_top, 706.0f);
    EXPECT_FLOAT_EQ(graph_from_unit(2.5f), 512.0f);
    EXPECT_EQ(graph_from_unit(-1), 10.0f);
    EXPECT_EQ(graph_from_unit(99), 1014.0f);
    EXPECT_FLOAT_EQ(graph_to_unit(512), 2.5f);
    EXPECT_EQ(graph_to_unit(2000), graph_span);

    init_out_dat();
    out_dat_times.fill(0);
    // Twenty seconds of history in slot 0, values up to 4 (in cell 1), and one NaN that must not
    // reach the scale.
    for (int n = 0; n < 400; ++n) {
        out_dat_times[static_cast<std::size_t>(n)] = 0.05f * static_cast<float>(n);
        out_dat_history[0][1][n] = 4.0f * std::sin(0.1f * static_cast<float>(n));
    }
    out_dat_history[0][2][7] = std::nanf("");
    const graph_extent e = graph_history_extent();
    EXPECT_NEAR(e.scale[0], 4.0f, 0.01f);
    EXPECT_EQ(e.scale[1], 1.0f);
    EXPECT_EQ(e.tmin, 0.0f);
    EXPECT_NEAR(e.tmax, 19.95f, 1e-3f);
    EXPECT_EQ(graph_cursor_entry(1.01f), 20);

    // The start is held between the oldest time and 5 s before the newest.
    graph_start = 100;
    dataout_window();
    EXPECT_NEAR(graph_start, 14.95f, 1e-3f);
    graph_start = -3;
    dataout_window();
    EXPECT_EQ(graph_start, 0.0f);
    init_out_dat();
}

TEST_F(DataOutWindow, NoHistoryPutsTheStartFarAhead) {
    saved_state_block.data_output_page = 1;
    init_out_dat();
    graph_start = 0;
    dataout_window();
    EXPECT_EQ(graph_start, 9.9e9f);
    graph_start = 0;
}

TEST_F(DataOutWindow, MasterSlotClearsMonitorsAndOtherMasters) {
    saved_state_block.data_output_page = 3;
    use_ip[10] = 1;
    use_ip[14] = 1;
    use_ip[18] = 1;
    // The use box of slot 15 at (185, 480 - 40).
    frame(185, 444, true);
    dataout_window();
    EXPECT_EQ(use_ip[15], 1);
    EXPECT_EQ(use_ip[10], 0);
    EXPECT_EQ(use_ip[14], 0);
    EXPECT_EQ(use_ip[18], 0);
    // A monitor's box clears the masters, whether it sets or clears its own.
    frame(185, 584, true);  // slot 10 at y 580
    dataout_window();
    EXPECT_EQ(use_ip[10], 1);
    EXPECT_EQ(use_ip[15], 0);
}

TEST_F(DataOutWindow, AddressAndPortTextsAreCleanedEveryFrame) {
    saved_state_block.data_output_page = 3;
    use_ip[20] = 1;
    std::memset(net_ip[20], 0, net_ip_length);
    std::memcpy(net_ip[20], "127,0,0;1", 9);
    std::memset(net_port[20], 0, net_port_length);
    std::memcpy(net_port[20], "4a9b0", 5);
    dataout_window();
    EXPECT_STREQ(net_ip[20], "127.0.0.1");
    EXPECT_STREQ(net_port[20], "490");
    // Cleaned in the same frame, so the page's set-up finds a usable peer.
    EXPECT_EQ(use_ip[20], 1);
    EXPECT_EQ(got_ip[20], 1);
}

}  // namespace
