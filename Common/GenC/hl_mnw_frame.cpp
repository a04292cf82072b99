// The frame loop: one pass of the main loop and of every modal loop, with the clock, the timer
// flags, the adaptive time steps, the per-pass mouse state and the pulse colours.
#include <cmath>
#include <cstdlib>
#include <ctime>

#include <X11/Xlib.h>

#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_application.h"
#include "Common/GenC/hl_math_fun.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_pacing.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/Graph/hl_graph_colour.h"
#include "Common/Graph/hl_graph_state.h"
#include "Common/JoyNetSoundHard/hl_sound.h"
#include "Common/Thread/hl_thread.h"

int current_window = WINDOW_STARTUP;
int quit_flag = 0;
int gui_ready = 0;

double clock_start = 0;
int clock_started = 0;
double real_time = 0;
int timer_flags[timer_count] = {};
double timer_last[timer_count] = {};
float time_step = 0.02f;
float window_time_step = 0.02f;
double sim_time = 0;
int sim_paused = 0;
float time_ratio = 1.0f;
double step_mark[2] = {};
int step_frame_count[2] = {};
int first_frame = 1;
int drawing_enabled = 0;
int slow_start = 0;
float pulse_level = 1.0f;
int profile_frames = 0;

int mouse_clicked = 0;
int mouse_pressed = 0;
int mouse_released = 0;
int mouse_held = 0;
int return_pressed = 0;
double mouse_active_time = 0;
float mouse_pos[2] = {};
float mouse_prev_pos[2] = {999, 999};

namespace {
// real_time of the fifth flight-screen pass, for the start-speed test.
double fifth_pass_time = 0;

void profile_mark(const char* label, int total = 0) {
    if (profile_frames) log_step_time(label, total);
}


// Counts one pass for a time step and adapts it every tenth pass; on passes for the other kind of
// window the mark only follows the clock, so the first adaptation afterwards measures fresh passes.
void step_for_window(int index, bool active, float& step, float lo, float hi, bool store_ratio) {
    if (!active) {
        step_mark[index] = real_time;
        return;
    }
    const int n = step_frame_count[index]++;
    if (n % 10 != 0) return;
    const float ratio = adapt_time_step(step, real_time, step_mark[index], lo, hi);
    if (store_ratio) time_ratio = ratio;
    step_mark[index] = real_time;
}
}  // namespace

double monotonic_clock_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

clock_source_fn clock_source = monotonic_clock_seconds;

double clock_seconds() { return clock_source(); }

float adapt_time_step(float& step, double now, double mark, float lo, float hi) {
    // A step read from a damaged preference file may be zero, negative or not a number: no ratio.
    double ratio = step > 0 ? (now - mark) * 0.1 / step : 1.0;
    if (!std::isfinite(ratio)) ratio = 1.0;
    ratio = std::fmin(std::fmax(ratio, 0.5), 1.5);
    float next = static_cast<float>(std::pow(ratio, 0.25)) * step;
    if (!std::isfinite(next) || next <= 0) next = lo;
    step = std::fmin(std::fmax(next, lo), hi);
    return static_cast<float>(ratio);
}

void raise_timer_flags() {
    for (int k = 0; k < timer_count; ++k) {
        timer_flags[k] = 0;
        // The mark moves to the firing time, not by whole periods: a long pass fires each flag once.
        if (real_time > timer_last[k] + timer_periods[k]) {
            timer_last[k] = real_time;
            timer_flags[k] = 1;
        }
    }
}

void frame_timing_pass() {
    if (!clock_started) {
        clock_start = clock_seconds();
        clock_started = 1;
    }
    real_time = clock_seconds() - clock_start;

    step_for_window(0, current_window == WINDOW_FLIGHT, time_step, time_step_min, time_step_max, true);
    step_for_window(1, current_window != WINDOW_FLIGHT, window_time_step, window_time_step_min,
                    window_time_step_max, false);

    if (mouse_clicked) {
        mouse_active_time = real_time;
        mouse_held = 1;
        active_text_field = -1;  // a click takes the focus from any text field
    }
    if (mouse_released) mouse_held = 0;
    if (std::fabs(mouse_pos[0] - mouse_prev_pos[0]) > 0.5f || std::fabs(mouse_pos[1] - mouse_prev_pos[1]) > 0.5f)
        mouse_active_time = real_time;
    mouse_prev_pos[0] = mouse_pos[0];
    mouse_prev_pos[1] = mouse_pos[1];

    const float p = 0.7f + 0.3f * static_cast<float>(std::sin(15.0 * real_time));
    OGL_set_pulse_colours(p);
    pulse_level = p;

    if (step_frame_count[0] == 5) fifth_pass_time = real_time;
    if (step_frame_count[0] == 6 && real_time - fifth_pass_time < 0.4) slow_start = 1;
}

void MACIBM_run_frame() {
    raise_timer_flags();
    profile_mark("init");

    mouse_clicked = 0;
    mouse_pressed = 0;
    mouse_released = 0;
    return_pressed = 0;
    help_text.clear();
    if (current_window == WINDOW_STARTUP) current_window = WINDOW_FLIGHT;

    // A worker that failed hands its report over here, so that the shut-down runs on this thread.
    poll_worker_reports();
    // A signal (SIGTERM, SIGINT, SIGHUP) quits as the quit command would.
    MACIBM_handle_termination();

    if (auto* display = static_cast<Display*>(x_display_handle())) {
        // Each event is taken off the queue before it is handled: handling may run a nested loop.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            // Whatever the event, the screen may look different after it.
            request_redraw();
            MACIBM_handle_xevent(&event);
        }
    }

    // Every press clicks, also the ones a menu or a window switch has already taken.
    if (mouse_pressed) SND_play(SOUND_CLICK, 1.0f, 1.0f);
    if (!drawing_enabled) {
        end_frame_pass(false);
        return;
    }
    profile_mark("event");

    frame_timing_pass();

    MACIBM_menu_hover();
    profile_mark("menu");

    // The application frame runs on every pass (input/output, physics); it draws only when the
    // pass does, which is settled here, before it runs. A still screen skips the drawing and the swap.
    frame_draws();
    if (!is_modal_window_id(current_window)) {
        APPLICATION_frame();
        first_frame = 0;
    }
    profile_mark("fill");

    const bool drawn = frame_draws();
    if (drawn) {
        MACIBM_draw_menus();
        profile_mark("help");

        take_requested_screenshot();
        OGL_swap_buffers();
    }
    profile_mark("end", 1);
    end_frame_pass(drawn);
}
