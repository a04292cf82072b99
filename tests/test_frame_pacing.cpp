// Frame pacing and still screens, driven by a scripted clock: the deadlines after each pass, late
// passes, the time step at the paced rate, swaps that wait for the display, the refresh rate, which
// passes draw, and an alert that stands still until a key comes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_pacing.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "support/gl_context.h"
#include "support/scripted_clock.h"

namespace {

constexpr double period = 0.02;  // a 50 Hz display: the flight's start step is one period

using scripted::input_arrives;
using scripted::now;
using scripted::paced_start;
using scripted::wait_record;
using scripted::waits;

// Work of varying length, always less than a period.
double work(int pass) { return 0.001 + 0.013 * ((pass * 7919) % 100) / 100.0; }

TEST(Pacing, NextDeadlineKeepsTheGridAndStartsAfreshOnlyAfterAWholePeriodLate) {
    struct Case {
        const char* what;
        double now, expected;
    } cases[] = {
        {"woken early by input: the same deadline", 0.99, 1.00},
        {"on time: one period on", 1.005, 1.02},
        {"late, but before the next deadline: one period on", 1.015, 1.02},
        {"past the next deadline by less than a period: the grid holds", 1.035, 1.02},
        {"past the next deadline by a period: afresh from now", 1.04, 1.04},
        {"far behind: afresh from now", 1.5, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(next_deadline(1.0, c.now, period), c.expected);
    }
}

TEST(Pacing, EachPassEndsOnePeriodAfterTheLastWhateverItsWork) {
    frame_pacer p;
    p.period = period;
    double t = 1000;
    EXPECT_EQ(pace_pass_end(p, t, true).wait, pace_wait::none) << "the first pass has no deadline yet";
    double last_wake = t;
    for (int pass = 0; pass < 500; ++pass) {
        t += work(pass);
        const pace_step s = pace_pass_end(p, t, true);
        ASSERT_EQ(s.wait, pace_wait::sleep) << "pass " << pass;
        ASSERT_NEAR(s.until - last_wake, period, 1e-9) << "pass " << pass;
        last_wake = t = s.until;
    }
}

TEST(Pacing, APassLateByMoreThanAPeriodIsNotCaughtUp) {
    frame_pacer p;
    p.period = period;
    double t = 10;
    pace_pass_end(p, t, true);
    for (int pass = 0; pass < 5; ++pass) t = pace_pass_end(p, t + 0.005, true).until;
    // A pass of 3.5 periods: no sleep after it, and no run of passes without sleep to make up.
    t += 3.5 * period;
    EXPECT_EQ(pace_pass_end(p, t, true).wait, pace_wait::none);
    const double late_end = t;
    double previous_end = late_end;
    for (int pass = 0; pass < 10; ++pass) {
        t += 0.005;
        const pace_step s = pace_pass_end(p, t, true);
        ASSERT_EQ(s.wait, pace_wait::sleep) << "pass " << pass << " after the late one";
        ASSERT_NEAR(s.until - previous_end, period, 1e-9) << "pass " << pass << " after the late one";
        previous_end = t = s.until;
    }
}

TEST(Pacing, ASwapThatWaitsForTheDisplayNeedsNoSleepUntilSwapsComeBackTooSoon) {
    frame_pacer p;
    p.period = period;
    p.swap_waits = true;
    double t = 5;
    // The swap returns at the next refresh: nothing to sleep.
    for (int pass = 0; pass < 100; ++pass) {
        t = std::ceil((t + work(pass)) / period + 1e-9) * period;
        ASSERT_EQ(pace_pass_end(p, t, true).wait, pace_wait::none) << "pass " << pass;
    }
    // A still pass after it (no swap) waits one period from the last swap, or for input.
    const double swap_end = t;
    const pace_step still = pace_pass_end(p, t + 0.001, false);
    EXPECT_EQ(still.wait, pace_wait::wait_for_input);
    EXPECT_NEAR(still.until, swap_end + period, 1e-9);
    t = still.until;

    // Swaps that come back at once, a few times, then one that waits: the counting starts again.
    for (int pass = 0; pass < quick_swap_limit - 1; ++pass)
        ASSERT_EQ(pace_pass_end(p, t += 0.002, true).wait, pace_wait::none);
    t = std::ceil(t / period + 1) * period;
    EXPECT_EQ(pace_pass_end(p, t, true).wait, pace_wait::none);
    EXPECT_TRUE(p.swap_waits);
    // Swaps that keep coming back at once: from then on the pass sleeps itself.
    int quick = 0;
    while (p.swap_waits && quick < 2 * quick_swap_limit) {
        pace_pass_end(p, t += 0.002, true);
        ++quick;
    }
    EXPECT_EQ(quick, quick_swap_limit);
    EXPECT_FALSE(p.swap_waits);
    EXPECT_EQ(pace_pass_end(p, t += 0.002, true).wait, pace_wait::sleep);
}

TEST(Pacing, TheTimeStepStaysAsItIsAtThePacedRate) {
    clock_source = scripted::paced_clock;
    now = 2000;
    clock_started = 0;
    real_time = 0;
    current_window = WINDOW_FLIGHT;
    time_step = static_cast<float>(period);
    window_time_step = 0.02f;
    step_mark[0] = step_mark[1] = 0;
    step_frame_count[0] = step_frame_count[1] = 0;
    for (int k = 0; k < timer_count; ++k) timer_flags[k] = 0, timer_last[k] = 0;
    frame_pacer p;
    p.period = period;
    auto pass = [&](double spent) {
        raise_timer_flags();
        frame_timing_pass();
        now += spent;
        const pace_step s = pace_pass_end(p, now, true);
        if (s.wait == pace_wait::sleep) now = s.until;
    };
    // The first adaptation measures from the clock's start; the step is put back after it.
    for (int i = 0; i < 11; ++i) pass(work(i));
    time_step = static_cast<float>(period);
    for (int i = 0; i < 3000; ++i) {
        pass(work(i));
        ASSERT_FLOAT_EQ(time_step, static_cast<float>(period)) << "pass " << i;
    }
    EXPECT_NEAR(time_ratio, 1.0f, 1e-5);
    // A stall of a quarter of a second lengthens the step once; the passes after it keep the rate.
    pass(0.25);
    for (int i = 0; i < 9; ++i) pass(work(i));
    EXPECT_GT(time_step, static_cast<float>(period));
    const double before = now;
    for (int i = 0; i < 100; ++i) pass(work(i));
    EXPECT_NEAR(now - before, 100 * period, 1e-6) << "no burst of passes to make up for the stall";
    clock_source = monotonic_clock_seconds;
}

TEST(Pacing, RefreshRateOfAModeAndThePeriodItGives) {
    EXPECT_NEAR(mode_refresh_rate(148500000, 2200, 1125, false, false), 60.0, 1e-9);
    EXPECT_NEAR(mode_refresh_rate(74250000, 2200, 1125, true, false), 60.0, 1e-9) << "interlaced: two fields a frame";
    EXPECT_NEAR(mode_refresh_rate(50350000, 800, 525, false, true), 59.94, 0.01) << "double-scanned";
    EXPECT_EQ(mode_refresh_rate(0, 0, 0, false, false), 0) << "a virtual screen tells no clock";
    EXPECT_EQ(mode_refresh_rate(148500000, 0, 1125, false, false), 0);

    struct Case {
        double rate, expected_hz;
    } cases[] = {{144, 144}, {59.94, 59.94}, {0, 60}, {5, 60}, {5000, 60},
                 {std::numeric_limits<double>::quiet_NaN(), 60}, {std::numeric_limits<double>::infinity(), 60}};
    for (const Case& c : cases) EXPECT_NEAR(1.0 / refresh_period(c.rate), c.expected_hz, 1e-9) << c.rate;
}

TEST(StillScreens, WhichPassesDraw) {
    auto with = [](auto change) {
        still_inputs in;
        change(in);
        return in;
    };
    struct Case {
        const char* what;
        still_inputs in;
        bool draws;
    } cases[] = {
        {"an alert nothing touches", with([](still_inputs& i) { i.window = WINDOW_ALERT; }), false},
        {"the question box nothing touches", with([](still_inputs& i) { i.window = WINDOW_QUESTION; }), false},
        {"an alert after an event", with([](still_inputs& i) { i.window = WINDOW_ALERT, i.redraw_pending = true; }), true},
        {"the open dialog rescans its folder", with([](still_inputs& i) { i.window = WINDOW_OPEN; }), true},
        {"the save dialog pulses its caret", with([](still_inputs& i) { i.window = WINDOW_SAVE; }), true},
        {"a still flight screen", with([](still_inputs& i) { i.window = 0, i.screen_still = true; }), false},
        {"a flight screen that moves", with([](still_inputs& i) { i.window = 0; }), true},
        {"a still settings window", with([](still_inputs& i) { i.window = 6, i.screen_still = true; }), false},
        {"a live settings window", with([](still_inputs& i) { i.window = 4; }), true},
        {"a text field's caret", with([](still_inputs& i) { i.window = 6, i.screen_still = true, i.text_caret = true; }), true},
        {"a drag", with([](still_inputs& i) { i.window = WINDOW_ALERT, i.mouse_held = true; }), true},
        {"a held arrow key", with([](still_inputs& i) { i.window = 0, i.screen_still = true, i.arrow_held = true; }), true},
        {"the hover help coming up", with([](still_inputs& i) { i.window = 6, i.screen_still = true, i.help_due = true; }), true},
        {"the start-up screen", with([](still_inputs& i) { i.window = WINDOW_STARTUP, i.screen_still = true; }), true},
    };
    for (const Case& c : cases) EXPECT_EQ(pass_draws(c.in), c.draws) << c.what;
}

// The still-screen state of the frame loop, pass by pass, with the pacing on and its waits
// recorded on the scripted clock.
class PacedLoop : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::take_paced_loop(1 / period);
        application_screen_still = nullptr;
        current_window = WINDOW_ALERT;
        active_text_field = -1;
        mouse_held = 0;
        help_text.clear();
        real_time = 0;
        mouse_active_time = 0;
    }
    void TearDown() override {
        scripted::release_paced_loop();
        application_screen_still = nullptr;
        current_window = WINDOW_FLIGHT;
        help_text.clear();
    }
    // One pass: the decision, then its end; whether it drew.
    static bool pass() {
        const bool drew = frame_draws();
        now += 0.002;
        real_time = now - paced_start;
        end_frame_pass(drew);
        return drew;
    }
    static std::vector<bool> passes(int n) {
        std::vector<bool> drawn;
        for (int i = 0; i < n; ++i) drawn.push_back(pass());
        return drawn;
    }
    static std::vector<bool> draws(std::initializer_list<int> pattern) {
        std::vector<bool> v;
        for (int d : pattern) v.push_back(d != 0);
        return v;
    }
};

TEST_F(PacedLoop, AChangeDrawsThisPassAndTheNextTwoThenTheScreenStandsStill) {
    EXPECT_EQ(passes(6), draws({1, 1, 1, 0, 0, 0})) << "the first passes draw";
    request_redraw();
    EXPECT_EQ(passes(5), draws({1, 1, 1, 0, 0}));
    // Drawn passes sleep to their deadline; still ones wait for input until theirs.
    ASSERT_GE(waits.size(), 4u);
    for (std::size_t i = 1; i < waits.size(); ++i)
        EXPECT_NEAR(waits[i].until - waits[i - 1].until, period, 1e-9) << "wait " << i;
    EXPECT_FALSE(waits[waits.size() - 3].wake_on_input) << "after the last drawn pass";
    EXPECT_TRUE(waits.back().wake_on_input);
}

TEST_F(PacedLoop, TheDecisionHoldsForTheWholePass) {
    passes(3);
    EXPECT_FALSE(frame_draws());
    request_redraw();  // a change in the middle of a still pass shows from the next pass on
    EXPECT_FALSE(frame_draws());
    now += 0.002;
    end_frame_pass(false);
    EXPECT_EQ(passes(4), draws({1, 1, 1, 0}));
}

TEST_F(PacedLoop, CaretDragAndLiveScreensKeepDrawing) {
    passes(3);
    active_text_field = 2;
    EXPECT_EQ(passes(3), draws({1, 1, 1})) << "the caret pulses";
    active_text_field = -1;
    mouse_held = 1;
    EXPECT_EQ(passes(2), draws({1, 1})) << "a drag";
    mouse_held = 0;
    current_window = WINDOW_SAVE;
    EXPECT_EQ(passes(2), draws({1, 1}));
    current_window = 6;
    EXPECT_EQ(passes(2), draws({1, 1})) << "no word from the application: it draws";
    application_screen_still = [](int window) { return window == 6; };
    EXPECT_EQ(passes(2), draws({0, 0}));
    current_window = 4;
    EXPECT_EQ(passes(2), draws({1, 1}));
}

TEST_F(PacedLoop, HoverHelpComesUpOnAStillScreenOnceThePointerHasRested) {
    passes(3);
    // A drawn pass leaves hover help that is not shown yet: the pointer has rested 0.2 s.
    request_redraw();
    for (int i = 0; i < 3; ++i) {
        help_text = "what this control does";
        mouse_active_time = now - paced_start - 0.2;
        const bool drew = frame_draws();
        now += 0.002;
        real_time = now - paced_start;
        end_frame_pass(drew);
        help_text.clear();  // the next pass empties it
    }
    int drawn = 0;
    double first_draw_at = -1;
    for (int i = 0; i < 100; ++i) {
        if (!pass()) continue;
        ++drawn;
        if (first_draw_at < 0) first_draw_at = real_time - mouse_active_time;
    }
    EXPECT_EQ(drawn, 1) << "once, to show the help; then the screen stands still again";
    EXPECT_GT(first_draw_at, hover_help_delay);
    EXPECT_LT(first_draw_at, hover_help_delay + 2 * period);
}

TEST_F(PacedLoop, InputEndsAStillWaitAtOnceAndThePassAfterItDraws) {
    passes(5);
    bool arrived = false;
    input_arrives = [&](const wait_record&) {
        if (arrived) return false;
        arrived = true;
        request_redraw();  // what the frame loop does for each event it takes
        return true;
    };
    const double before = now;
    pass();  // still: its wait ends at once
    EXPECT_NEAR(now - before, 0.002, 1e-12) << "no wait past the input";
    EXPECT_TRUE(pass()) << "the next pass answers the input";
    // It ends at the deadline the interrupted wait was heading for, not a period later.
    EXPECT_NEAR(waits.back().until, waits[waits.size() - 2].until, 1e-9);
}

TEST_F(PacedLoop, WithoutPacingEveryPassDrawsAndNothingWaits) {
    stop_frame_pacing();
    EXPECT_EQ(passes(5), draws({1, 1, 1, 1, 1}));
    EXPECT_TRUE(waits.empty());
}

// The drawn alert box on a GLX context: it is drawn after each change and stands still between,
// waiting for input, until a key accepts it.
class PacedAlert : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        gl().reset_frame();
        current_window = WINDOW_FLIGHT;
        scripted::take_paced_loop(1 / period);
    }
    void TearDown() override {
        scripted::release_paced_loop();
        return_pressed = 0;
        MACIBM_open_window(WINDOW_FLIGHT);
    }
};

TEST_F(PacedAlert, TheBoxStandsStillUntilAKeyAcceptsIt) {
    int still_waits = 0;
    input_arrives = [&](const wait_record&) {
        if (++still_waits < 20) return false;
        // Return pressed: the event asks for a redraw, the key sets the flag.
        request_redraw();
        return_pressed = 1;
        return true;
    };
    MACIBM_alert(WINDOW_FLIGHT, "A notice", "", "", "", ALERT_NOTICE, "test", 1);
    EXPECT_EQ(current_window, WINDOW_FLIGHT) << "accepted";
    ASSERT_EQ(waits.size(), 22u);
    EXPECT_FALSE(waits[0].wake_on_input) << "drawn after it opened";
    EXPECT_FALSE(waits[1].wake_on_input);
    for (std::size_t i = 2; i < waits.size(); ++i) EXPECT_TRUE(waits[i].wake_on_input) << "still pass " << i;
    // The pass after the key drew the box and took the key at once.
    EXPECT_NEAR(now, waits.back().at, 1e-12);
}

}  // namespace
