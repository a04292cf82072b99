// The per-frame input/output step: the order of its device calls on each screen, paused or not,
// its timers under the scripted clock (graph, "Data.out" and "DATA" packets), the time of day,
// the replay index, and the atmosphere functions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Astrelle/init_resources.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/space_main.h"
#include "Common/Files/io_prefs.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_dataout.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/JoyNetSoundHard/hl_io_step.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "Common/JoyNetSoundHard/hl_sound.h"
#include "support/scripted_clock.h"
#include "support/udp_peer.h"

namespace {

// Runs the per-frame step against devices that only log their names, so a test can compare the
// order of calls with an expected list. The step reads and writes global state, which the fixture
// puts in a known condition before a test and partly restores after it. A test either raises timer
// flags by hand and calls the step directly, or takes over the frame loop and lets pass() run
// clock, timers and step together. The time-of-day and atmosphere tests stand apart: they use no
// fixture and call their functions directly.
std::vector<std::string> calls;

io_step_devices recorders() {
    // The lambdas are matched to the struct's members by position, so their order here must follow
    // its declaration.
    return {[] { calls.push_back("textures"); },
            [](int on) { calls.push_back(on ? "loops on" : "loops off"); },
            [] { calls.push_back("mix"); },
            [] { calls.push_back("joystick"); },
            [](int entry, int) { calls.push_back("replay " + std::to_string(entry)); },
            [] { calls.push_back("motion"); }};
}

class IoStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        fill_constant_tables();
        io_devices = recorders();
        calls.clear();
        current_window = WINDOW_FLIGHT;
        sim_paused = 0;
        sound_on = 1;
        use_real_time = 0;
        // With no wish taken yet, the first step acts on the loops whichever way the wish points,
        // so a test's first call list contains a loops entry.
        sound_wish_taken = 0;
        replay_index = 0;
        data_send_mark = 0;
        std::fill(std::begin(timer_flags), std::end(timer_flags), 0);
        use_ip.fill(0);
        out_dat_udp.fill(0);
        out_dat_disk.fill(0);
        out_dat_graph.fill(0);
        out_dat_screen.fill(0);
        net_rate = 20;
        time_step = 0.02f;
        sim_time = 0;
        std::fill(std::begin(ships), std::end(ships), ShipState{});  // no ship flown by an earlier test
        // The process id in the name keeps test processes running side by side from truncating
        // each other's file.
        path_ = std::filesystem::temp_directory_path() / ("astrelle_io_step_" + std::to_string(::getpid()));
        // Opening a stream that is already open fails, so any earlier file is closed first. A
        // successful open also clears the error that closing an unopened stream leaves.
        data_out_file.close();
        data_out_file.open(path_, std::ios::out | std::ios::trunc);
    }
    void TearDown() override {
        io_devices = default_io_devices();
        net_close();
        net_listen_port = net_default_port;
        scripted::release_frame_loop();
        data_out_file.close();
        // With an error code argument remove reports failure instead of throwing, so a missing
        // file cannot fail the teardown.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    int file_lines() {
        // The file is read back through a second stream, which sees only what has been flushed.
        // Newlines are counted, so a row without its line end would not count.
        data_out_file.flush();
        std::ifstream in(path_);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }
    // One pass of the frame loop's timing under the scripted clock, then the step.
    static void pass() {
        raise_timer_flags();
        frame_timing_pass();
        io_step();
        // Simulated time moves after the step and stands still in a pause, so a row written in
        // this pass may lag sim_time by a frame.
        if (!sim_paused) sim_time += time_step;
    }
    std::filesystem::path path_;
};

TEST_F(IoStepTest, FlightFrameRunsTheDevicesInOrder) {
    use_ip[net_slot_motion] = 1;
    timer_flags[5] = 1;
    io_step();
    const std::vector<std::string> expected = {"textures", "loops on", "mix", "joystick", "replay 1", "motion"};
    EXPECT_EQ(calls, expected);
    // The loops are started again only when the wish changes.
    calls.clear();
    // No timer code runs in this test, so the flag is lowered by hand; without it the replay entry
    // disappears.
    timer_flags[5] = 0;
    io_step();
    EXPECT_EQ(calls, (std::vector<std::string>{"textures", "mix", "joystick", "motion"}));
}

TEST_F(IoStepTest, PauseStopsTheLoopsAndReplayButNotMixerJoystickOrMotion) {
    use_ip[net_slot_motion] = 1;
    io_step();
    calls.clear();
    sim_paused = 1;
    // The replay flag is up on purpose: only the pause can then explain the missing replay call
    // and the unchanged index.
    timer_flags[5] = 1;
    io_step();
    EXPECT_EQ(calls, (std::vector<std::string>{"textures", "loops off", "mix", "joystick", "motion"}));
    EXPECT_EQ(replay_index, 0);
}

TEST_F(IoStepTest, OtherWindowsMixAndPollOnly) {
    // Sound is still on from SetUp, so "loops off" here comes from the window alone.
    current_window = 2;
    io_step();
    EXPECT_EQ(calls, (std::vector<std::string>{"loops off", "mix", "joystick"}));
}

TEST_F(IoStepTest, FirstCallActsEvenWithSoundOff) {
    sound_on = 0;
    io_step();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1], "loops off");
}

TEST_F(IoStepTest, ReplayIndexWrapsAndClearsTheNextMark) {
    // From the last entry the index wraps to 0, which makes entry 1 the next one. Only the first
    // mark of that entry is cleared; the second keeps its 9.
    replay_index = replay_entries - 1;
    replay_marks[1][0] = 7;
    replay_marks[1][1] = 9;
    timer_flags[5] = 1;
    io_step();
    EXPECT_EQ(replay_index, 0);
    EXPECT_EQ(replay_marks[1][0], 0);
    EXPECT_EQ(replay_marks[1][1], 9);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "replay 0"), calls.end());
}

TEST_F(IoStepTest, TimersDriveGraphAndFileRowsAndPauseHoldsThem) {
    scripted::take_frame_loop();
    out_dat_graph[3] = 1;
    // Two rows are chosen for the file, yet each flag adds a single line, as the count below
    // checks.
    out_dat_disk[0] = 1;
    out_dat_disk[3] = 1;
    init_out_dat();
    const int start_lines = file_lines();  // the empty line and the header
    EXPECT_EQ(start_lines, 2);
    const int start_index = out_dat_ring_index;
    int graph_flags = 0, disk_flags = 0;
    for (int k = 0; k < 100; ++k) {  // 3 s in passes of 0.03 s
        pass();
        graph_flags += timer_flags[7];
        disk_flags += timer_flags[6];
    }
    // The 0.05 s flag comes every second pass, the 0.1 s flag every fourth.
    EXPECT_NEAR(graph_flags, 50, 2);
    EXPECT_NEAR(disk_flags, 25, 2);
    // Adding the ring size before the remainder keeps the difference from going negative when the
    // index has wrapped.
    EXPECT_EQ((out_dat_ring_index - start_index + graph_ring_entries) % graph_ring_entries, graph_flags);
    EXPECT_EQ(file_lines() - start_lines, disk_flags);
    // Recorded times rise with the simulated time.
    const float newest = out_dat_times[static_cast<std::size_t>(out_dat_ring_index)];
    const float before = out_dat_times[static_cast<std::size_t>(out_dat_ring_index - 1)];
    EXPECT_GT(newest, before);
    EXPECT_NEAR(newest, static_cast<float>(sim_time), 0.1f);

    sim_paused = 1;
    const int index = out_dat_ring_index, lines = file_lines();
    for (int k = 0; k < 20; ++k) pass();
    EXPECT_EQ(out_dat_ring_index, index);
    EXPECT_EQ(file_lines(), lines);
}

TEST_F(IoStepTest, MoreThanFiveGraphRowsFillFiveSlotsOnly) {
    std::fill(out_dat_graph.begin(), out_dat_graph.end(), 1);  // as a damaged preference file could
    init_out_dat();
    timer_flags[7] = 1;
    io_step();
    const int n = out_dat_ring_index;
    ships[0] = ShipState{};
    // Slots 0 to 4 hold rows 0 to 4; row 4 (moments) is all zero with an empty ship.
    EXPECT_NE(out_dat_history[0][0][n], no_value);
    EXPECT_EQ(out_dat_history[4][0][n], 0.0f);
    // A field the row does not fill holds no_value, which stays distinct from the real zero in
    // field 0.
    EXPECT_EQ(out_dat_history[4][3][n], no_value);
}

TEST_F(IoStepTest, NetDataGoesOutAtTheRateWhilePaused) {
    scripted::take_frame_loop();
    UdpPeer peer;
    net_listen_port = free_udp_port();
    use_ip[net_slot_data] = 1;
    std::memset(net_ip[net_slot_data], 0, net_ip_length);
    std::strcpy(net_ip[net_slot_data], "127.0.0.1");
    std::snprintf(net_port[net_slot_data], net_port_length, "%d", peer.port());
    // The address and port must be in place before this call, which parses them.
    net_init();
    out_dat_udp[3] = 1;
    out_dat_udp[150] = 1;  // beyond the table: no position of its own
    ships[0].command[IN_PITCH] = 0.5f;
    sim_paused = 1;
    int sent = 0;
    for (int k = 0; k < 60; ++k) {  // 1.8 s
        // The mark changes only when a send is due, so comparing it before and after the pass
        // counts sends without touching the socket.
        const double mark = data_send_mark;
        pass();
        sent += data_send_mark != mark;
    }
    // 20 a second asked for: 36 in 1.8 s, on the passes nearest each twentieth of a second.
    EXPECT_NEAR(sent, 36, 1);
    int received = 0;
    for (;;) {
        // Packets wait in the socket's queue during the passes; 0.2 s of silence ends the count.
        const auto packet = peer.receive(0.2);
        if (packet.empty()) break;
        ++received;
        // Five bytes of header, then one row: its number in four bytes at offset 5, and 32 bytes
        // of values from offset 9. Row 150 was chosen too but adds nothing.
        ASSERT_EQ(packet.size(), 5u + 36u) << "one row";
        EXPECT_EQ(std::string(packet.begin(), packet.begin() + 4), "DATA");
        EXPECT_EQ(big_endian_word(&packet[5]), 3u);
        EXPECT_FLOAT_EQ(big_endian_float(&packet[9]), 0.5f);
    }
    EXPECT_EQ(received, sent);
}

TEST_F(IoStepTest, NetDataKeepsItsRateAtAnyFrameRate) {
    // No peer address is parsed, so nothing leaves; the mark moves on with each send that is due.
    use_ip[net_slot_data] = 1;
    struct Case {
        double rate, frame;  // packets a second, seconds a frame
        double expected;     // packets over 10 s
    } cases[] = {
        {20, 1 / 60.0, 200}, {25, 1 / 60.0, 250}, {30, 1 / 60.0, 300}, {40, 1 / 60.0, 400}, {50, 1 / 60.0, 500},
        {20, 0.02, 200},     {20, 0.03, 200},     {7, 1 / 144.0, 70},   {50, 0.1, 100},  // a frame each: no more
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " a second, frames of " << c.frame << " s");
        net_rate = static_cast<float>(c.rate);
        time_step = static_cast<float>(c.frame);
        data_send_mark = 0;
        int sent = 0, longest_gap = 0, gap = 0;
        // Rounded rather than truncated, because a quotient such as 10 / (1 / 60.0) could fall
        // just below 600.
        const int frames = static_cast<int>(std::lround(10 / c.frame));
        for (int k = 1; k <= frames; ++k) {
            real_time = k * c.frame;
            const double mark = data_send_mark;
            io_step();
            if (data_send_mark != mark) {
                ++sent;
                longest_gap = std::max(longest_gap, gap);
                gap = 0;
            } else {
                ++gap;
            }
        }
        EXPECT_NEAR(sent, c.expected, 1);
        // The frame nearest each period: never two periods without a send.
        EXPECT_LE((longest_gap + 1) * c.frame, 1 / c.rate + c.frame + 1e-9);
    }
}

TEST_F(IoStepTest, NoRowForTheNetworkSendsNothing) {
    UdpPeer peer;
    net_listen_port = free_udp_port();
    use_ip[net_slot_data] = 1;
    std::strcpy(net_ip[net_slot_data], "127.0.0.1");
    std::snprintf(net_port[net_slot_data], net_port_length, "%d", peer.port());
    net_init();
    // Ten seconds past a mark of 0 a send is long due, so the silence can only come from having no
    // row chosen.
    real_time = 10;
    io_step();
    EXPECT_TRUE(peer.receive(0.2).empty());
}

TEST(TimeOfDay, ClockTimeGivesSecondsAndDayOfYear) {
    std::tm t{};
    t.tm_hour = 13;
    t.tm_min = 5;
    t.tm_sec = 9;
    t.tm_mon = 2;
    t.tm_mday = 3;
    set_time_of_day(t);
    // 13 * 3600 + 5 * 60 + 9 = 47109.
    EXPECT_EQ(time_of_day, 47109.0f);
    // Months and the resulting day count from zero: 31 + 28 + 3 - 1 = 61 for 3 March. tm_yday
    // stays 0, so the day must come from month and day of the month.
    EXPECT_EQ(day_of_year, 61);
    t.tm_mon = 0;
    t.tm_mday = 1;
    set_time_of_day(t);
    EXPECT_EQ(day_of_year, 0);
}

TEST(Atmosphere, EarthAndMarsProfiles) {
    fill_constant_tables();
    planet_kind = 0;
    // At 15 degrees and 101325 Pa, the standard sea-level conditions, the density ratio is 1.
    unit_constants[unit::ground_temperature] = 15;
    unit_constants[unit::ground_pressure] = 101325;
    EXPECT_NEAR(density_ratio(), 1.0f, 1e-5f);
    const float slug = unit_constants[unit::density_per_slug_ft3];
    EXPECT_NEAR(density_at_altitude(0, 0), 0.0023769f * slug, 1e-4f);
    // Below zero altitude the ground value is held.
    EXPECT_NEAR(density_at_altitude(0, -100), 0.0023769f * slug, 1e-4f);
    // 5000 ft lies midway between two table points, so linear interpolation gives their mean,
    // about 0.002066 slug per cubic foot.
    EXPECT_NEAR(density_at_altitude(0, 5000 * 0.3048f), (0.0023769f + 0.001756f) / 2 * slug, 1e-3f);
    EXPECT_EQ(density_at_altitude(0, 200000), 0.0f);
    EXPECT_NEAR(density_at_altitude(1, 0), 0.01505f, 1e-6f);
    EXPECT_EQ(density_at_altitude(1, 60000), 0.0f);
    EXPECT_NEAR(temperature_at_altitude(11019), -56.5f, 1e-3f);
    unit_constants[unit::ground_temperature] = 25;
    // Ground 10 degrees warmer shifts the whole profile by 10: the -56.5 plateau becomes -46.5.
    // The climb from 25100 m then adds 4900 * 54 / 22250, about 11.9, giving roughly -34.6.
    EXPECT_NEAR(temperature_at_altitude(30000), -46.5f + (30000 - 25100) * 54.0f / 22250, 1e-2f);
    EXPECT_NEAR(temperature_at_altitude(100000), -82.5f, 1e-3f);
    planet_kind = 1;
    unit_constants[unit::ground_temperature] = -60.15f;
    EXPECT_NEAR(temperature_at_altitude(2000), -60.15f, 1e-3f);
    // The planet is global and no fixture resets it here, so Earth is put back for later tests.
    planet_kind = 0;
}

}  // namespace
