// Small utilities: decimals, the 38-symbol alphabet, case folding, the range test, the wind layers
// and the stopwatch.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "Common/GenC/hl_math_fun.h"
#include "Common/GenC/hl_mnw.h"

namespace fs = std::filesystem;

namespace {

TEST(MathFun, DecimalsFor)
{
    // The sign does not matter, and the steps lie just below the powers of ten: up to 9.9 gives 4
    // decimals, up to 99.9 gives 3, and -999 still gives 2. NaN is treated like a small number and
    // infinity like a large one.
    const std::vector<std::pair<float, int>> cases = {
        {9.9f, 4},     {9.91f, 3},  {-12345.0f, 0}, {0.0f, 4},     {99.9f, 3},  {99.91f, 2},
        {999.95f, 1},  {-999.0f, 2}, {10000.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 4},
        {std::numeric_limits<float>::infinity(), 0},
    };
    for (const auto& [value, decimals] : cases) EXPECT_EQ(decimals_for(value), decimals) << value;
}

TEST(MathFun, AlphabetBothWays)
{
    EXPECT_EQ(code_to_char(0), ' ');
    EXPECT_EQ(code_to_char(1), '0');
    EXPECT_EQ(code_to_char(2), '1');
    EXPECT_EQ(code_to_char(10), '9');
    EXPECT_EQ(code_to_char(11), 'A');
    EXPECT_EQ(code_to_char(36), 'Z');
    EXPECT_EQ(code_to_char(37), '-');
    // Code 38 is the first past the alphabet. It and everything above, up to the largest unsigned
    // value, give '0'.
    EXPECT_EQ(code_to_char(38), '0');
    EXPECT_EQ(code_to_char(0xFFFFFFFFu), '0');
    for (unsigned code = 0; code <= 37; ++code) EXPECT_EQ(char_to_code(code_to_char(code)), static_cast<int>(code));
    EXPECT_EQ(char_to_code('0'), 1);
    // Lower-case letters are not in the alphabet and fall back to code 1, the code of '0', so text
    // has to be in capitals before it is coded.
    EXPECT_EQ(char_to_code('a'), 1);
    EXPECT_EQ(char_to_code('\0'), 1);
}

// Both functions change the character in place and return what it was before.
TEST(MathFun, CaseFolding)
{
    char c = 'Z';
    EXPECT_EQ(to_lower_char(&c), 'Z');
    EXPECT_EQ(c, 'z');
    c = '5';
    EXPECT_EQ(to_lower_char(&c), '5');
    EXPECT_EQ(c, '5');
    c = 'a';
    EXPECT_EQ(to_upper_char(&c), 'a');
    EXPECT_EQ(c, 'A');
    // '[' comes right after 'Z' in ASCII, so a range test that is one too wide would change it.
    c = '[';
    to_upper_char(&c);
    to_lower_char(&c);
    EXPECT_EQ(c, '[');
}

TEST(MathFun, OutsideRange)
{
    EXPECT_EQ(outside_range(1e10f), 1);
    EXPECT_EQ(outside_range(-1e10f), 1);
    EXPECT_EQ(outside_range(0.0f), 0);
    EXPECT_EQ(outside_range(9.9e9f), 0);
    // Every ordered comparison with NaN is false, so a plain test for too large or too small would
    // let it through as in range.
    EXPECT_EQ(outside_range(std::numeric_limits<float>::quiet_NaN()), 1);
    EXPECT_EQ(outside_range(std::numeric_limits<float>::infinity()), 1);
    EXPECT_EQ(constant_one(), 1.0f);
}

// Three layers at 0, 1000 and 5000 m with distinct values.
class Wind : public ::testing::Test {
protected:
    // Runs before each test, so a test may overwrite the layers without putting them back.
    void SetUp() override
    {
        wind_layer_alt = {0.0f, 1000.0f, 5000.0f};
        wind_speed = {10.0f, 20.0f, 40.0f};
        wind_heading = {90.0f, 180.0f, 270.0f};
        wind_speed_var = {1.0f, 2.0f, 4.0f};
        wind_heading_var = {5.0f, 10.0f, 20.0f};
        wind_turbulence = {1.0f, 3.0f, 5.0f};
    }
    // Collects the five outputs in the order speed, heading, speed variation, heading variation,
    // turbulence.
    std::array<float, 5> at(float h)
    {
        std::array<float, 5> v{};
        wind_at_altitude(h, &v[0], &v[1], &v[2], &v[3], &v[4]);
        return v;
    }
};

TEST_F(Wind, InterpolatesBetweenLayers)
{
    using V = std::array<float, 5>;
    EXPECT_EQ(at(-100.0f), (V{10, 90, 1, 5, 1}));
    EXPECT_EQ(at(0.0f), (V{10, 90, 1, 5, 1}));
    // 500 is halfway from 0 to 1000, so the speed is 10 + 0.5 * (20 - 10) = 15 and the heading
    // 135. Below the lowest and above the highest layer the values stay constant. All expected
    // values are exact in binary, so plain equality works.
    EXPECT_EQ(at(500.0f), (V{15, 135, 1.5f, 7.5f, 2}));
    EXPECT_EQ(at(1000.0f), (V{20, 180, 2, 10, 3}));  // exactly at layer 1
    EXPECT_EQ(at(3000.0f), (V{30, 225, 3, 15, 4}));
    EXPECT_EQ(at(5000.0f), (V{40, 270, 4, 20, 5}));
    EXPECT_EQ(at(90000.0f), (V{40, 270, 4, 20, 5}));
}

TEST_F(Wind, LayersAtOneAltitudeNeverDivideByZero)
{
    // With equal altitudes the distance between two layers, by which interpolation divides, is
    // zero.
    wind_layer_alt = {1000.0f, 1000.0f, 1000.0f};
    for (float h : {0.0f, 999.0f, 1000.0f, 2000.0f}) {
        for (float v : at(h)) EXPECT_TRUE(std::isfinite(v)) << h;
    }
    wind_layer_alt = {2000.0f, 1000.0f, 1000.0f};  // out of order
    for (float v : at(1500.0f)) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(Wind, TwoLayersAtOneAltitudeGiveTheirMeanThere)
{
    using V = std::array<float, 5>;
    // The plain means of neighbouring layers: (10 + 20) / 2 = 15 for the speed of layers 0 and 1,
    // and (20 + 40) / 2 = 30 for layers 1 and 2.
    const V mean01{15, 135, 1.5f, 7.5f, 2};
    const V mean12{30, 225, 3, 15, 4};
    struct Case {
        std::array<float, 3> alt;
        float h;
        V want;
    };
    // The mean holds only at the shared altitude itself: one metre below 1000 layer 0 counts
    // alone, and one metre above 5000 layer 2 does.
    const Case cases[] = {
        {{1000, 1000, 5000}, 1000, mean01},  // layers 0 and 1 together
        {{1000, 1000, 5000}, 999, V{10, 90, 1, 5, 1}},
        {{1000, 1000, 5000}, 3000, V{30, 225, 3, 15, 4}},  // halfway from layer 1 to 2
        {{0, 5000, 5000}, 5000, mean12},  // layers 1 and 2 together
        {{0, 5000, 5000}, 2500, mean01},
        {{0, 5000, 5000}, 5001, V{40, 270, 4, 20, 5}},
    };
    for (const Case& c : cases) {
        wind_layer_alt = c.alt;
        EXPECT_EQ(at(c.h), c.want) << c.alt[0] << " " << c.alt[1] << " " << c.alt[2] << " at " << c.h;
    }
}

TEST_F(Wind, RandomizeWithBlendZeroKeepsInRangeValues)
{
    // Full randomness shows that it is the blend of 0 that keeps the old values.
    weather_randomness = 1.0f;
    const auto speed = wind_speed;
    const auto heading = wind_heading;
    const auto turbulence = wind_turbulence;
    randomize_weather(0.0f);
    EXPECT_EQ(wind_speed, speed);
    EXPECT_EQ(wind_heading, heading);
    EXPECT_EQ(wind_turbulence, turbulence);
}

TEST_F(Wind, RandomizeWithoutRandomnessLinesUpOnLayerZero)
{
    // With a blend of 1 nothing of the old layers remains except layer 0's heading of 90, which
    // all layers take; the other values fall to 0.
    weather_randomness = 0.0f;
    randomize_weather(1.0f);
    for (int i = 0; i < wind_layers; ++i) {
        EXPECT_EQ(wind_heading[i], 90.0f) << i;
        EXPECT_EQ(wind_speed[i], 0.0f) << i;
        EXPECT_EQ(wind_speed_var[i], 0.0f) << i;
        EXPECT_EQ(wind_heading_var[i], 0.0f) << i;
        EXPECT_EQ(wind_turbulence[i], 0.0f) << i;
    }
}

TEST_F(Wind, RandomizeKeepsEveryValueInItsRange)
{
    weather_randomness = 1.0f;
    // Two speeds start outside 0 to 200, and the checks run after every pass, so the very first
    // call must bring them into range.
    wind_speed = {500.0f, -5.0f, 150.0f};
    for (int pass = 0; pass < 100; ++pass) {
        randomize_weather(0.7f);
        for (int i = 0; i < wind_layers; ++i) {
            ASSERT_GE(wind_heading[i], 0.0f);
            ASSERT_LE(wind_heading[i], 360.0f);
            ASSERT_GE(wind_speed[i], 0.0f);
            ASSERT_LE(wind_speed[i], 200.0f);
            ASSERT_LE(wind_speed_var[i], 50.0f);
            ASSERT_LE(wind_heading_var[i], 180.0f);
            ASSERT_LE(wind_turbulence[i], 9.0f);
        }
    }
}

TEST(MathFun, StopwatchNeverGoesNegative)
{
    // This first call only sets the mark; its result depends on what ran before and is not
    // checked.
    ms_since_last_call();
    for (int i = 0; i < 5; ++i) EXPECT_GE(ms_since_last_call(), 0);
    stopwatch_mark = std::numeric_limits<std::int64_t>::max() / 2;  // a reading far out of int range
    // A reading that does not fit an int comes back as INT_MIN.
    EXPECT_EQ(ms_since_last_call(), INT_MIN);
}

TEST(MathFun, StepTimeLineOnlyOnTheFlightScreen)
{
    const fs::path log = fs::temp_directory_path() / ("astrelle_step_" + std::to_string(getpid()) + ".out");
    error_log.open(log);
    // The window is shared with other tests, so it is put back before the checks.
    const int old_window = current_window;
    current_window = 1;
    log_step_time("A", 1);
    current_window = 0;
    log_step_time("B", 0);
    log_step_time("C", 1);
    current_window = old_window;
    // Closing writes out what is still buffered, so the file is complete when it is read below.
    error_log.close();
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    // The call made on window 1 must leave no trace, so B opens the file.
    EXPECT_EQ(s.find('A'), std::string::npos);
    EXPECT_EQ(s.rfind("B ", 0), 0u);
    EXPECT_NE(s.find("   C "), std::string::npos);
    EXPECT_NE(s.find("TOT: "), std::string::npos);
    EXPECT_EQ(s.substr(s.size() - 5), " sec\n");
    fs::remove(log);
}

TEST(MathFun, CustomFolderAndHardwareHooks)
{
    EXPECT_EQ(custom_folder_set(), 0);
    custom_folder = "x";
    EXPECT_EQ(custom_folder_set(), 1);
    // Emptying the name again sets custom_folder_set() back to 0 for later tests.
    custom_folder.clear();
    hardware_out_open = 1;
    close_hardware_out();
    EXPECT_EQ(hardware_out_open, 0);
    // Opening does not set the flag, so it stays at the 0 that closing left.
    open_hardware_out();
    hardware_out_stub();
    EXPECT_EQ(hardware_out_open, 0);
}

}  // namespace
