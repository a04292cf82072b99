// End to end: data output on the real program. A first run writes the preference files; they are
// then set as a player's earlier session would have left them (rows 1 and 3 on the screen and to
// "Data.out", row 3 over UDP to a peer at 127.0.0.1, the window on its network page). The second
// run opens the data-output window (which brings the network up), goes back to the flight and
// flies: the rows are drawn, "Data.out" grows line by line under its header, and the test's
// socket receives "DATA" packets carrying row 3 as the program wrote it to the file.
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Common/Files/io_prefs.h"
#include "support/e2e_menus.h"
#include "support/e2e_program.h"
#include "support/prefs_layout.h"
#include "support/udp_peer.h"

namespace {
namespace fs = std::filesystem;
using e2e::MenuLayout;
using e2e::Program;
using e2e::RunFolder;
using e2e::XServer;

using e2e::pause_ms;

// Byte offsets in the main preference file of the four row-flag tables.
constexpr std::size_t udp_flags = 121, disk_flags = 921, screen_flags = 2521;
constexpr int data_slot = 20;

void put_int(std::string& file, std::size_t at, int value) { std::memcpy(&file[at], &value, 4); }
void put_text(std::string& file, std::size_t at, std::size_t field, const std::string& text) {
    std::memset(&file[at], 0, field);
    std::memcpy(&file[at], text.data(), text.size());
}

std::string read_binary(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream ss(text);
    for (std::string line; std::getline(ss, line);) lines.push_back(line);
    return lines;
}

// The numbers of a "Data.out" line: fields ending in " | ".
std::vector<float> values_of(const std::string& line) {
    std::vector<float> v;
    std::size_t from = 0;
    for (std::size_t bar; (bar = line.find(" | ", from)) != std::string::npos; from = bar + 3)
        v.push_back(std::stof(line.substr(from, bar - from)));
    return v;
}

// Lit pixels (text) within a rectangle of screen pixels.
int lit_pixels(const e2e::Screenshot& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = s.pixel(x, y);
            if (p[0] > 120 || p[1] > 120 || p[2] > 120) ++n;
        }
    return n;
}

class DataOutSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    }
    void start_past_the_notice(Program& p) {
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(p.wait_for_log("max texture size :", e2e::start_timeout)) << p.diagnostics();
        ASSERT_TRUE(p.wait_for_window(10).has_value());
        pause_ms(500);
        p.key(XK_Return);  // the start-up notice
        ASSERT_TRUE(p.wait_for_log("lowest free text index=", 30)) << p.diagnostics();
        pause_ms(500);
    }
    void quit(Program& p) {
        p.signal(SIGTERM);
        const auto status = p.wait_exit(30);
        ASSERT_TRUE(status.has_value()) << "still running after the signal";
        ASSERT_TRUE(WIFEXITED(*status)) << p.diagnostics();
        EXPECT_EQ(WEXITSTATUS(*status), 0) << p.diagnostics();
    }
    // A first run that only starts and quits, for the preference files it writes.
    std::string first_run_preferences() {
        Program first{server, folder, ASTRELLE_BINARY};
        start_past_the_notice(first);
        quit(first);
        return read_binary(prefs_path());
    }
    fs::path prefs_path() const { return folder.resources() / "Preferences" / "Astrelle.prf"; }
    void write_preferences(const std::string& file) const {
        std::ofstream out(prefs_path(), std::ios::binary | std::ios::trunc);
        out << file;
    }

    XServer server;
    RunFolder folder{ASTRELLE_RES_ROOT};
};

TEST_F(DataOutSession, RowsGoToTheScreenTheFileAndAPeer) {
    std::string file = first_run_preferences();
    ASSERT_EQ(file.size(), static_cast<std::size_t>(main_prefs_file_bytes)) << "the first run wrote its preferences";

    UdpPeer peer;
    ASSERT_TRUE(peer.bound());
    for (int row : {1, 3}) {
        put_int(file, disk_flags + 4 * row, 1);
        put_int(file, screen_flags + 4 * row, 1);
    }
    put_int(file, udp_flags + 4 * 3, 1);
    put_int(file, prefs_layout::use_ip + 4 * data_slot, 1);
    put_text(file, prefs_layout::net_ip + 16 * data_slot, 16, "127.0.0.1");
    put_text(file, prefs_layout::net_port + 6 * data_slot, 6, std::to_string(peer.port()));
    put_int(file, prefs_layout::data_output_page, 3);
    write_preferences(file);

    Program program{server, folder, ASTRELLE_BINARY};
    start_past_the_notice(program);
    const MenuLayout menus(folder.resources());
    program.key(XK_p);  // paused: the window is looked at before any flight
    pause_ms(300);
    // The network page, looked for until it shows (a loaded machine draws slowly).
    int cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    program.panel_to_screen(200, 610, cx0, cy0);
    program.panel_to_screen(320, 430, cx1, cy1);
    auto page_shown = [&] {
        return e2e::wait_until(
            [&] {
                const auto s = program.screenshot(folder.path() / "dataout_network_page.ppm");
                return s && lit_pixels(*s, cx0, cy0, cx1, cy1) > 300;
            },
            10, 0.3);
    };
    ASSERT_TRUE(e2e::choose_menu(program, menus, 600));
    if (!page_shown()) {
        ASSERT_TRUE(e2e::choose_menu(program, menus, 600));
    }
    ASSERT_TRUE(page_shown()) << "the data-output window did not open" << program.diagnostics();
    // Return closes the window; the flight goes on.
    program.key(XK_Return);
    pause_ms(500);
    program.key(XK_p);

    // The mouse yoke (a click at the window's centre) rolls the ship: the pointer half the yoke's
    // travel to the right sets the roll control, and so the aileron cell of row 3, to 0.5.
    program.click_panel(512, 384);
    pause_ms(200);
    program.move_to_panel(562, 384);

    // "DATA" packets arrive while the ship flies; a few more are taken once the yoke has acted.
    std::vector<std::vector<unsigned char>> packets;
    auto aileron_set = [](const std::vector<unsigned char>& p) {
        return p.size() == 41 && std::fabs(big_endian_float(&p[13]) - 0.5f) < 0.02f;
    };
    int after_yoke = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until && after_yoke < 10) {
        auto p = peer.receive(0.5);
        if (p.empty()) continue;
        if (aileron_set(p) || after_yoke > 0) ++after_yoke;
        packets.push_back(std::move(p));
    }
    ASSERT_GE(packets.size(), 5u) << "about 20 a second were due" << program.diagnostics();
    EXPECT_EQ(after_yoke, 10) << "the aileron never read the yoke's 0.5";
    pause_ms(300);

    const auto shot = program.screenshot(folder.path() / "flight_rows.ppm");
    ASSERT_TRUE(shot.has_value());
    const std::string data_out = folder.read("Data.out");
    const std::vector<std::string> lines = lines_of(data_out);
    // The file keeps growing while the flight goes on (about ten lines a second on a quick machine).
    const bool grows = e2e::wait_until([&] { return lines_of(folder.read("Data.out")).size() >= lines.size() + 5; }, 10);
    ASSERT_TRUE(program.running()) << program.diagnostics();

    for (const auto& p : packets) {
        ASSERT_EQ(p.size(), 5u + 36u);
        EXPECT_EQ(std::string(p.begin(), p.begin() + 4), "DATA");
        EXPECT_EQ(p[4], data_slot);
        EXPECT_EQ(big_endian_word(&p[5]), 3u) << "row 3 alone";
        for (int c = 3; c < 8; ++c) EXPECT_EQ(big_endian_float(&p[9 + 4 * c]), 0.0f) << "empty cell " << c;
    }

    // The file: an empty line and the header of rows 1 and 3 at start-up, then one line of six
    // values per 0.1 s of flight, growing while the program runs.
    ASSERT_GE(lines.size(), 3u) << data_out;
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "  _elev,_yoke |   ailrn,_yoke |   ruddr,_yoke |   _elev,_surf |   ailrn,_surf |   ruddr,_surf | ");
    std::size_t value_lines = 0;
    std::vector<float> last;
    for (std::size_t k = 2; k < lines.size(); ++k) {
        if (lines[k].empty() || lines[k].find('_') != std::string::npos) continue;  // a restart's header
        const auto v = values_of(lines[k]);
        ASSERT_EQ(v.size(), 6u) << lines[k];
        last = v;
        ++value_lines;
    }
    EXPECT_GE(value_lines, 5u);
    EXPECT_TRUE(grows) << "Data.out stopped growing";
    // Row 3 in the packets is what the file holds for it: the control surfaces, with the
    // aileron at the yoke's roll.
    ASSERT_EQ(last.size(), 6u);
    const auto& newest = packets.back();
    EXPECT_NEAR(big_endian_float(&newest[9]), 0.0f, 0.02f) << "elevator";
    EXPECT_NEAR(big_endian_float(&newest[13]), 0.5f, 0.02f) << "aileron";
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(big_endian_float(&newest[9 + 4 * c]), last[3 + c], 1e-3f) << "cell " << c << " against Data.out";
    // The yoke's box stands round the window's centre, shown by its corners: the left side's two
    // arms of 30 pixels.
    int bx = 0, by = 0;
    program.panel_to_screen(412, 384, bx, by);
    EXPECT_GT(lit_pixels(*shot, bx - 1, by - 99, bx + 2, by - 71), 20) << "upper left corner of the yoke box";
    EXPECT_GT(lit_pixels(*shot, bx - 1, by + 71, bx + 2, by + 99), 20) << "lower left corner of the yoke box";

    // The two screen rows stand in the window's top-left corner, inside the display's frame and
    // right of its G meter, one below the other; the third place stays empty.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    program.panel_to_screen(73, 744, x0, y0);
    program.panel_to_screen(358, 713, x1, y1);
    const int row_height = 38;
    EXPECT_GT(lit_pixels(*shot, x0, y0, x1, y1), 150) << "screen row 1";
    EXPECT_GT(lit_pixels(*shot, x0, y0 + row_height, x1, y1 + row_height), 150) << "screen row 3";
    quit(program);
}

// Colours of the first two cells of a row in the graph (colour table entries 53 and 58).
bool curve_colour(const unsigned char* p) {
    const bool blue = p[2] > 200 && p[0] > 80 && p[0] < 130 && p[1] > 80 && p[1] < 130;
    const bool yellow = p[0] > 200 && p[1] > 200 && p[2] < 60;
    return blue || yellow;
}

TEST_F(DataOutSession, WindowPagesShowPeersGraphAndRowsAndKeepTheChoice) {
    std::string file = first_run_preferences();
    ASSERT_EQ(file.size(), static_cast<std::size_t>(main_prefs_file_bytes));
    const std::size_t graph_flags = 1721;
    put_int(file, graph_flags + 4 * 0, 1);  // frame rate and time ratio
    put_int(file, prefs_layout::data_output_page, 2);
    write_preferences(file);

    Program program{server, folder, ASTRELLE_BINARY};
    start_past_the_notice(program);
    pause_ms(3000);  // history for the graph
    const MenuLayout menus(folder.resources());
    ASSERT_TRUE(e2e::choose_menu(program, menus, 600));
    // Each step waits for the picture that shows it took effect: a loaded machine draws slowly.
    std::optional<e2e::Screenshot> shot;
    auto screen_shows = [&](const char* name, const std::function<bool(const e2e::Screenshot&)>& condition) {
        return e2e::wait_until(
            [&] {
                shot = program.screenshot(folder.path() / name);
                return shot && condition(*shot);
            },
            15, 0.3);
    };
    int gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
    program.panel_to_screen(10, 706, gx0, gy0);
    program.panel_to_screen(1014, 152, gx1, gy1);
    auto curve_pixels = [&](const e2e::Screenshot& s) {
        int n = 0;
        for (int y = gy0; y < gy1; ++y)
            for (int x = gx0; x < gx1; ++x) n += curve_colour(s.pixel(x, y));
        return n;
    };
    // The peers page: its caption colour (yellow) stands beside the use boxes.
    int cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    program.panel_to_screen(200, 610, cx0, cy0);
    program.panel_to_screen(320, 430, cx1, cy1);
    EXPECT_TRUE(screen_shows("dataout_peers_page.ppm", [&](const e2e::Screenshot& s) {
        return lit_pixels(s, cx0, cy0, cx1, cy1) > 300;
    })) << "no peer rows" << program.diagnostics();

    // The graph tab: the frame-rate curve and its legend.
    program.click_panel(150, 730);
    EXPECT_TRUE(screen_shows("dataout_graph_page.ppm", [&](const e2e::Screenshot& s) { return curve_pixels(s) > 50; }))
        << "no curve in the graph";

    // The rows tab: tick row 5 for the screen, then back to the flight.
    program.click_panel(62, 730);
    ASSERT_TRUE(screen_shows("dataout_rows_page.ppm", [&](const e2e::Screenshot& s) { return curve_pixels(s) == 0; }))
        << "the rows page did not come";
    int bx = 0, by = 0;
    program.panel_to_screen(114, 680 - 18 * 5 + 4, bx, by);
    const int box_before = lit_pixels(*shot, bx - 8, by - 8, bx + 8, by + 8);
    program.click_panel(114, 680 - 18 * 5 + 4);
    EXPECT_TRUE(screen_shows("dataout_rows_ticked.ppm", [&](const e2e::Screenshot& s) {
        return lit_pixels(s, bx - 8, by - 8, bx + 8, by + 8) > box_before + 10;
    })) << "the screen box of row 5 did not turn on";
    program.key(XK_Return);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    program.panel_to_screen(3, 744, x0, y0);
    program.panel_to_screen(286, 713, x1, y1);
    EXPECT_TRUE(screen_shows("flight_row5.ppm", [&](const e2e::Screenshot& s) {
        return lit_pixels(s, x0, y0, x1, y1) > 150;
    })) << "row 5 on the flight screen";
    quit(program);

    // The choice and the page are kept for the next run.
    const std::string saved = read_binary(prefs_path());
    ASSERT_EQ(saved.size(), static_cast<std::size_t>(main_prefs_file_bytes));
    int flag = 0, page = -1;
    std::memcpy(&flag, &saved[screen_flags + 4 * 5], 4);
    std::memcpy(&page, &saved[prefs_layout::data_output_page], 4);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(page, 0);
}

}  // namespace
