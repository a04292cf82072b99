// The frame loop's timing: timer flags, clock, adaptive time steps and the start-speed test,
// driven by a fake clock through the same steps MACIBM_run_frame runs.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Common/GenC/hl_mnw.h"

namespace {
double fake_now = 0;
double fake_clock() { return fake_now; }

class FrameTiming : public ::testing::Test {
protected:
    void SetUp() override {
        clock_source = fake_clock;
        fake_now = 1.0e6;  // a machine that has been up for a while: only differences count
        clock_started = 0;
        real_time = 0;
        current_window = WINDOW_FLIGHT;
        time_step = 0.02f;
        window_time_step = 0.02f;
        step_mark[0] = step_mark[1] = 0;
        step_frame_count[0] = step_frame_count[1] = 0;
        slow_start = 0;
        for (int k = 0; k < timer_count; ++k) timer_flags[k] = 0, timer_last[k] = 0;
        mouse_clicked = mouse_released = mouse_held = 0;
    }
    void TearDown() override { clock_source = monotonic_clock_seconds; }

    // One pass of the loop's timing, the clock advanced by dt first.
    void pass(double dt) {
        fake_now += dt;
        raise_timer_flags();
        frame_timing_pass();
    }
    // Runs passes until the first adaptation has happened, then puts the step back to `step`, so
    // that what follows measures the steady state.
    void settle(double dt, float step) {
        for (int i = 0; i < 10; ++i) pass(dt);
        time_step = step;
    }
};

TEST_F(FrameTiming, SteadyFiftyPassesPerSecondKeepsTheStep) {
    settle(0.02, 0.02f);
    for (int i = 0; i < 2000; ++i) {
        pass(0.02);
        ASSERT_NEAR(time_step, 0.02f, 1e-7) << "pass " << i;
    }
    EXPECT_NEAR(time_ratio, 1.0f, 1e-5);
}

TEST_F(FrameTiming, TwentyFivePassesPerSecondGrowsTheStepTowardsTheFrameTime) {
    settle(0.04, 0.02f);
    // While the measured ratio is above 1.5 it is clamped, so every tenth pass multiplies the step by
    // exactly 1.5^0.25; from 0.02 that holds for the first three adaptations (ratios 2, 1.81, 1.63).
    const float growth = static_cast<float>(std::pow(1.5, 0.25));
    float expected = 0.02f;
    for (int adaptation = 0; adaptation < 3; ++adaptation) {
        for (int i = 0; i < 10; ++i) pass(0.04);
        expected *= growth;
        EXPECT_NEAR(time_step, expected, 1e-6) << "adaptation " << adaptation;
        EXPECT_FLOAT_EQ(time_ratio, 1.5f);
    }
    // Then more slowly, settling where the ratio is 1.
    for (int i = 0; i < 3000; ++i) pass(0.04);
    EXPECT_NEAR(time_step, 0.04f, 1e-5);
    EXPECT_NEAR(time_ratio, 1.0f, 1e-3);
}

TEST_F(FrameTiming, StepStaysWithinItsBoundsAtExtremeFrameRates) {
    settle(0.5, 0.02f);
    for (int i = 0; i < 500; ++i) pass(0.5);
    EXPECT_FLOAT_EQ(time_step, time_step_max);
    for (int i = 0; i < 2000; ++i) pass(0.00001);
    EXPECT_FLOAT_EQ(time_step, time_step_min);
}

TEST_F(FrameTiming, AThreeSecondPassFiresEachTimerFlagOnce) {
    for (int i = 0; i < 50; ++i) pass(0.02);  // one second at 50 passes per second
    pass(3.0);                                 // a slow load or a modal alert
    pass(0.02);                                // the flags raised from the long pass's real_time
    // Every period under the four seconds run has passed: each of those flags fires, once.
    for (int k = 2; k < timer_count; ++k) EXPECT_EQ(timer_flags[k], 1) << "flag " << k;
    EXPECT_EQ(timer_flags[0], 0);
    EXPECT_EQ(timer_flags[1], 0);
    // The marks moved to the firing time: the next pass fires nothing that a 0.02 s pass would not.
    pass(0.02);
    for (int k = 0; k < timer_count; ++k) EXPECT_EQ(timer_flags[k], 0) << "flag " << k;
    // The step grows by the clamped ratio at most, not by the three lost seconds.
    EXPECT_LE(time_step, 0.02f * static_cast<float>(std::pow(1.5, 0.25)) + 1e-7f);
}

TEST_F(FrameTiming, TimerFlagsFollowTheirPeriods) {
    int fired[timer_count] = {};
    for (int i = 0; i < 1000; ++i) {  // 20 s at 50 passes per second
        pass(0.02);
        for (int k = 0; k < timer_count; ++k) fired[k] += timer_flags[k];
    }
    // A flag fires on the first pass after its period has passed since the last firing.
    EXPECT_EQ(fired[0], 1);   // 10 s: once, at 10.02
    EXPECT_GE(fired[3], 19);  // 1 s: every 1.00 or 1.02 s, as the passes fall
    EXPECT_LE(fired[3], 20);
    EXPECT_GE(fired[8], 300);  // 0.025 s at 0.02 s passes: every second pass at most
    EXPECT_LE(fired[8], 500);
}

TEST_F(FrameTiming, OtherWindowsAdaptTheirOwnStepAndLeaveTheFlightStep) {
    current_window = 3;
    settle(0.04, 0.02f);
    window_time_step = 0.02f;
    for (int i = 0; i < 3000; ++i) pass(0.04);
    EXPECT_FLOAT_EQ(time_step, 0.02f);
    EXPECT_NEAR(window_time_step, 0.04f, 1e-5);
    // The flight mark followed the clock, so the first flight adaptation measures fresh passes only.
    EXPECT_DOUBLE_EQ(step_mark[0], real_time);
}

struct BadStep {
    const char* name;
    float step;
};

class DamagedStep : public FrameTiming, public ::testing::WithParamInterface<BadStep> {};

TEST_P(DamagedStep, BecomesTheLowerBound) {
    float step = GetParam().step;
    const float ratio = adapt_time_step(step, 10.0, 9.8, time_step_min, time_step_max);
    EXPECT_TRUE(std::isfinite(ratio));
    EXPECT_GE(ratio, 0.5f);
    EXPECT_LE(ratio, 1.5f);
    EXPECT_FLOAT_EQ(step, time_step_min);
}

INSTANTIATE_TEST_SUITE_P(FromAPreferenceFile, DamagedStep,
                         ::testing::Values(BadStep{"zero", 0.0f}, BadStep{"negative", -0.5f},
                                           BadStep{"nan", std::numeric_limits<float>::quiet_NaN()},
                                           BadStep{"infinite", std::numeric_limits<float>::infinity()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTiming, NonFiniteClockDifferenceCountsAsRatioOne) {
    float step = 0.03f;
    const float ratio = adapt_time_step(step, std::numeric_limits<double>::quiet_NaN(), 0.0, time_step_min,
                                        time_step_max);
    EXPECT_FLOAT_EQ(ratio, 1.0f);
    EXPECT_FLOAT_EQ(step, 0.03f);
}

TEST_F(FrameTiming, SlowStartIsSetOnlyWhenTheFifthAndSixthPassesAreClose) {
    for (int i = 0; i < 10; ++i) pass(0.02);
    EXPECT_EQ(slow_start, 1);

    SetUp();
    for (int i = 0; i < 10; ++i) pass(0.5);
    EXPECT_EQ(slow_start, 0);
}

TEST_F(FrameTiming, LongUptimeStillResolvesShortPasses) {
    fake_now = 1.0e8;  // three years of uptime
    pass(0.0);
    const double before = real_time;
    pass(0.001);
    EXPECT_NEAR(real_time - before, 0.001, 1e-7);  // a float would move in steps of 8 s here
}

TEST_F(FrameTiming, MouseStateFollowsClicksAndMotion) {
    pass(0.02);
    mouse_clicked = 1;
    active_text_field = 4;
    pass(0.5);
    EXPECT_EQ(mouse_held, 1);
    EXPECT_EQ(active_text_field, -1);
    EXPECT_DOUBLE_EQ(mouse_active_time, real_time);
    mouse_clicked = 0;
    mouse_released = 1;
    pass(0.5);
    EXPECT_EQ(mouse_held, 0);

    const double still_since = mouse_active_time;
    mouse_released = 0;
    mouse_pos[0] += 0.4f;  // under half a unit: not a move
    pass(0.5);
    EXPECT_DOUBLE_EQ(mouse_active_time, still_since);
    mouse_pos[1] += 0.6f;
    pass(0.5);
    EXPECT_DOUBLE_EQ(mouse_active_time, real_time);
}

TEST_F(FrameTiming, PulseRunsBetweenPointFourAndOne) {
    float low = 2, high = -1;
    for (int i = 0; i < 500; ++i) {
        pass(0.013);
        low = std::fmin(low, pulse_level);
        high = std::fmax(high, pulse_level);
    }
    EXPECT_NEAR(low, 0.4f, 0.01f);
    EXPECT_NEAR(high, 1.0f, 0.01f);
}

TEST(Clock, MonotonicReadingsNeverGoBack) {
    double last = monotonic_clock_seconds();
    for (int i = 0; i < 1000; ++i) {
        const double now = monotonic_clock_seconds();
        ASSERT_GE(now, last);
        last = now;
    }
}
}  // namespace
