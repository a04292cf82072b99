// The shared constant tables: every word as stored, the computed words, the trig tables' single-
// precision quirks and the run-to-run identity of the random table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Common/GenC/constants.h"

namespace {

class ConstantTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        unit_constants.fill(0.0f);
        fill_constant_tables();
    }
};

TEST_F(ConstantTables, EveryConstantWordHoldsItsSinglePrecisionValue)
{
    // word, value: the computed words 42..59 included, so a different order of operations shows.
    const std::vector<std::pair<int, float>> table = {
        {15, 3.14159274f},    {16, 6.28318548f},     {17, 1.57079637f},    {18, 287.0f},
        {19, 299792448.0f},   {20, 9.79827881f},     {21, 6.25f},          {22, 0.453592509f},
        {23, 2.20462203f},    {24, 0.304800004f},    {25, 3.28083992f},    {26, 745.700012f},
        {27, 0.00134102185f}, {28, 57.2957764f},     {29, 0.0174532942f},  {30, 1.68780982f},
        {31, 0.592483819f},   {32, 0.51444447f},     {33, 1.94384444f},    {34, 0.104719765f},
        {35, 9.54929543f},    {36, 0.00508000003f},  {37, 196.850388f},    {38, 1852.0f},
        {39, 0.000539956789f}, {40, 0.0929030403f},  {41, 10.7639103f},    {42, 4.44442606f},
        {43, 0.225000933f},   {44, 1.35466111f},     {45, 0.738192022f},   {46, 514.939026f},
        {47, 0.00194197742f}, {48, 47.8394051f},     {49, 0.0209032707f},  {50, 0.0421401225f},
        {51, 23.7303524f},    {52, 1.15077949f},     {53, 0.868976235f},   {54, 0.000295287435f},
        {55, 3386.53076f},    {56, 0.0295287445f},   {57, 33.8653069f},    {58, 0.000125997918f},
        {59, 7936.63916f},
    };
    for (const auto& [word, value] : table) {
        EXPECT_EQ(unit_constants[word], value) << "word " << word;
    }
}

TEST_F(ConstantTables, SettingAndUnusedWordsStayZero)
{
    for (int word : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 60, 61}) {
        EXPECT_EQ(unit_constants[word], 0.0f) << "word " << word;
    }
}

TEST_F(ConstantTables, SettingWordsSurviveARefill)
{
    unit_constants[unit::ground_temperature] = 15.0f;
    unit_constants[unit::ground_pressure] = 101325.0f;
    fill_constant_tables();
    EXPECT_EQ(unit_constants[unit::ground_temperature], 15.0f);
    EXPECT_EQ(unit_constants[unit::ground_pressure], 101325.0f);
}

TEST_F(ConstantTables, TrigTablesUseSinglePrecisionAngles)
{
    EXPECT_EQ(sin_table[0], 0.0f);
    EXPECT_EQ(cos_table[0], 1.0f);
    EXPECT_EQ(sin_table[90], 1.0f);
    // The angles are float products of the degree and word 29, so the zeros are not exact.
    EXPECT_NEAR(cos_table[90], -1.6e-7f, 0.1e-7f);
    EXPECT_NE(cos_table[90], 0.0f);
    EXPECT_NEAR(sin_table[180], -3.3e-7f, 0.2e-7f);
    EXPECT_NEAR(cos_table[180], -1.0f, 1e-6f);
    EXPECT_NEAR(sin_table[270], -1.0f, 1e-6f);
    EXPECT_NEAR(cos_table[360], 1.0f, 1e-6f);
    for (int d = 0; d <= 360; ++d) {
        const float angle = static_cast<float>(d) * unit_constants[unit::rad_per_deg];
        ASSERT_EQ(sin_table[d], std::sin(angle)) << d;
        ASSERT_EQ(cos_table[d], std::cos(angle)) << d;
    }
}

TEST(RandomTable, SameGeneratorSeedGivesTheSameTableInRange)
{
    // The program never seeds the generator; seed 1 is the state it starts in.
    std::srand(1);
    fill_random_table();
    const auto first = random_table;
    std::srand(1);
    fill_random_table();
    EXPECT_EQ(first, random_table);
    for (float r : random_table) {
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 0.9999f);
    }
    // Not a constant table: a broken factor would make every entry 0.
    EXPECT_NE(random_table[0], random_table[1]);
}

}  // namespace
