// The data-output table: the values of every row from a fixture ship state, "Data.out" header and
// lines, the graph history, and the values that must never reach the outputs (NaN, infinity).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "Astrelle/init_ships.h"
#include "Common/Files/io_prefs.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_dataout.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"

namespace {

class DataOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        fill_constant_tables();
        path_ = std::filesystem::temp_directory_path() / ("astrelle_dataout_" + std::to_string(::getpid()));
        data_out_file.close();
        data_out_file.open(path_, std::ios::out | std::ios::trunc);
        out_dat_udp.fill(0);
        out_dat_disk.fill(0);
        out_dat_graph.fill(0);
        out_dat_screen.fill(0);
        ships[0] = ShipState{};
        time_step = 0.02f;
        time_ratio = 1.0f;
        sim_time = 0;
        yoke_ratio = {0, 0, 0};
        art_stab_ratio = {0, 0, 0};
        // Every word of the fixture differs, so that a binding to the wrong word shows.
        ShipState& s = ships[0];
        s.command[IN_PITCH] = 0.25f;
        s.command[IN_ROLL] = -0.5f;
        s.command[IN_YAW] = 0.75f;
        s.moment[AX_ROLL] = 100;
        s.moment[AX_PITCH] = 200;
        s.moment[AX_YAW] = 300;
        s.rate[AX_ROLL] = 0.1f;
        s.rate[AX_PITCH] = 0.2f;
        s.rate[AX_YAW] = 0.3f;
        s.euler[EU_PITCH] = 10;
        s.euler[EU_HEADING] = 20;
        s.euler[EU_ROLL] = 30;
        yoke_ratio = {0.125f, 0.375f, 0.625f};
        art_stab_ratio = {-0.125f, -0.375f, -0.625f};
    }
    void TearDown() override {
        data_out_file.close();
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        fatal_alerts_throw = false;
    }
    std::string file_text() {
        data_out_file.flush();
        std::ifstream in(path_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static std::array<float, 8> net_values(int row) {
        out_dat(OUT_NET, row, 0);
        std::array<float, 8> v{};
        for (int c = 0; c < 8; ++c) v[c] = net_data[0].value[c];
        return v;
    }
    std::filesystem::path path_;
};

TEST_F(DataOutTest, EveryRowCarriesItsValuesInTheTableOrder) {
    const float ftlb = 0.738192f;
    struct expected_row {
        int row;
        std::array<float, 8> values;
    };
    const expected_row table[] = {
        {0, {50, 1, 0, 0, 0, 0, 0, 0}},
        {1, {0.125f, 0.375f, 0.625f, 0, 0, 0, 0, 0}},
        {2, {-0.125f, -0.375f, -0.625f, 0, 0, 0, 0, 0}},
        {3, {0.25f, -0.5f, 0.75f, 0, 0, 0, 0, 0}},
        // M (pitch), L (roll), N (yaw) in ft lb.
        {4, {200 * ftlb, 100 * ftlb, 300 * ftlb, 0, 0, 0, 0, 0}},
        // Q (pitch), P (roll), R (yaw).
        {5, {0.2f, 0.1f, 0.3f, 0, 0, 0, 0, 0}},
        // pitch, roll, heading.
        {6, {10, 30, 20, 0, 0, 0, 0, 0}},
    };
    for (const expected_row& e : table) {
        const auto v = net_values(e.row);
        EXPECT_EQ(net_data[0].row, e.row);
        for (int c = 0; c < 8; ++c) EXPECT_NEAR(v[c], e.values[c], 1e-3f) << "row " << e.row << " cell " << c;
    }
}

TEST_F(DataOutTest, TitlesHoldTheNameABarAndEightCellsOfLabels) {
    EXPECT_EQ(out_dat_title(0).substr(0, 24), "frame rate, time ratio\t|");
    EXPECT_EQ(out_dat_title(0).substr(24, 24), " freq  /sec  time ratio ");
    for (int row = 0; row < out_dat_rows; ++row) {
        const std::string t = out_dat_title(row);
        EXPECT_EQ(t.size() - t.rfind('|') - 1, 94u) << row;
    }
    EXPECT_EQ(out_dat_title(4).substr(0, 19), "angular moments\t\t\t|");
    EXPECT_TRUE(out_dat_title(7).empty());
}

TEST_F(DataOutTest, RestartWritesAnEmptyLineAndTheHeaderOfTheDiskRows) {
    out_dat_disk[6] = 1;
    init_out_dat();
    EXPECT_EQ(file_text(), "\n  pitch,__deg |   _roll,__deg |   hding,_true | \n");
    // With no disk row the file is left alone.
    out_dat_disk[6] = 0;
    init_out_dat();
    EXPECT_EQ(file_text(), "\n  pitch,__deg |   _roll,__deg |   hding,_true | \n");
}

TEST_F(DataOutTest, FileValuesAreRightAlignedInThirteenWithFiveDigits) {
    out_dat(OUT_FILE, 0, 0);
    EXPECT_EQ(file_text(), "           50 |             1 | ");
    ships[0].moment[AX_PITCH] = 123456.0f;  // 91134.4 ft lb
    ships[0].moment[AX_ROLL] = -0.001f;
    out_dat(OUT_FILE, 4, 0);
    EXPECT_NE(file_text().find("        91134 |   -0.00073819 | "), std::string::npos) << file_text();
}

TEST_F(DataOutTest, ValuesThatAreNotNumbersBecomeNoValueEverywhere) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float b : bad) {
        ships[0].command[IN_ROLL] = b;
        const auto v = net_values(3);
        EXPECT_EQ(v[1], 0.0f) << "sent as 0";
        EXPECT_EQ(v[0], 0.25f);
        EXPECT_EQ(v[2], 0.75f);
    }
    // The file line leaves the cell out.
    ships[0].command[IN_ROLL] = std::numeric_limits<float>::quiet_NaN();
    out_dat(OUT_FILE, 3, 0);
    EXPECT_EQ(file_text(), "         0.25 |          0.75 | ");
    // A time step of 0 gives an infinite frame rate: no value, not a huge number.
    time_step = 0;
    EXPECT_EQ(net_values(0)[0], 0.0f);
    out_dat_history[0][0][0] = 5;
    init_out_dat();
    out_dat(OUT_GRAPH, 0, 0);
    EXPECT_EQ(out_dat_history[0][0][out_dat_ring_index], no_value);
}

TEST_F(DataOutTest, HugeValuesAreHeldAtTheLimit) {
    ships[0].euler[EU_PITCH] = 3e38f;
    EXPECT_FLOAT_EQ(net_values(6)[0], 9.9e9f);
    ships[0].euler[EU_PITCH] = -3e38f;
    EXPECT_FLOAT_EQ(net_values(6)[0], -9.9e9f);
}

TEST_F(DataOutTest, CellsAtNoValueAreLeftOutOfTheFileLine) {
    // The header keeps the column while the line shifts: what the format does with a -999.
    ships[0].command[IN_PITCH] = -999.0f;
    out_dat(OUT_FILE, 3, 0);
    EXPECT_EQ(file_text(), "         -0.5 |          0.75 | ");
}

TEST_F(DataOutTest, GraphHistoryAdvancesOnSlotZeroAndTimesFromTheRestart) {
    sim_time = 100;
    init_out_dat();
    const int before = out_dat_ring_index;
    sim_time = 101.5;
    out_dat(OUT_GRAPH, 3, 0);
    out_dat(OUT_GRAPH, 6, 1);
    const int n = out_dat_ring_index;
    EXPECT_EQ(n, (before + 1) % graph_ring_entries);
    EXPECT_FLOAT_EQ(out_dat_times[static_cast<std::size_t>(n)], 1.5f);
    EXPECT_FLOAT_EQ(out_dat_history[0][0][n], 0.25f);
    EXPECT_FLOAT_EQ(out_dat_history[1][2][n], 20.0f);
    EXPECT_EQ(out_dat_history[0][3][n], no_value);
    // A restart empties the history but keeps the times.
    init_out_dat();
    EXPECT_EQ(out_dat_history[0][0][n], no_value);
    EXPECT_FLOAT_EQ(out_dat_times[static_cast<std::size_t>(n)], 1.5f);
}

TEST_F(DataOutTest, RingWrapsAfterItsLastEntry) {
    init_out_dat();
    for (int k = 0; k < graph_ring_entries + 3; ++k) out_dat(OUT_GRAPH, 0, 0);
    EXPECT_GE(out_dat_ring_index, 0);
    EXPECT_LT(out_dat_ring_index, graph_ring_entries);
}

TEST_F(DataOutTest, GraphSlotsBeyondFiveAndRowsBeyondTheTableAreIgnored) {
    init_out_dat();
    // Slot 5 would lie past the history; a row past the table has no cells at all.
    out_dat(OUT_GRAPH, 3, 5);
    out_dat(OUT_GRAPH, 3, -1);
    out_dat(OUT_GRAPH, 150, 0);
    out_dat(OUT_NET, 199, 0);
    out_dat(OUT_FILE, 7, 0);
    out_dat(OUT_NET, 3, udp_rows_max);
    EXPECT_EQ(file_text(), "");
    for (int s = 0; s < graph_slots; ++s)
        for (int n = 0; n < graph_ring_entries; ++n) ASSERT_EQ(out_dat_history[s][0][n], no_value);
}

TEST_F(DataOutTest, AnUnknownModeIsAFatalAlert) {
    fatal_alerts_throw = true;
    try {
        out_dat(9, 0, 0);
        FAIL() << "no alert";
    } catch (const CorvaneException& e) {
        EXPECT_EQ(e.line1, "Bad argument to sub_out_dat!");
    }
}

TEST_F(DataOutTest, ReceivedValuesDriveTheVariablesAndIntCellsTakeInts) {
    float f = 0;
    int i = 0;
    std::array<out_dat_cell, 8> cells;
    cells.fill(out_dat_cell{});
    cells[0] = {&f, nullptr, 2.0f};
    cells[1] = {nullptr, &i, int_factor};
    out_dat_received.fill(no_value);
    out_dat_received[0] = 10;
    out_dat_received[1] = 7.6f;
    int control = 0;
    sub_out_dat(OUT_APPLY, 0, 0, "x|", 8, &control, "x.......", cells);
    EXPECT_FLOAT_EQ(f, 5.0f);
    EXPECT_EQ(i, 8);
    EXPECT_EQ(control, 1);
    // An int cell reads its int, not the bytes of a float.
    i = 42;
    EXPECT_FLOAT_EQ(cell_value(cells[1]), 42.0f);
    // Only cells marked 'x' set the flag.
    out_dat_received[0] = no_value;
    sub_out_dat(OUT_APPLY, 0, 0, "x|", 8, &control, "x.......", cells);
    EXPECT_EQ(control, 0);
    out_dat_received.fill(no_value);
}

}  // namespace
