// Frame pacing and still screens: the deadlines after each pass, the test that tells a swap that
// waits for the display from one that does not, and the decision whether a pass draws.
#include "Common/GenC/hl_mnw_pacing.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_windows.h"

still_screen_fn application_screen_still = nullptr;
pacing_wait_fn pacing_wait = wait_on_display;
namespace {

frame_pacer pacer;
bool pacing_on = false;
// Passes still to draw after the last change; the first passes draw whatever the screen.
int redraw_passes = redraw_settle_passes;
enum class pass_drawing { undecided, draws, skips };
pass_drawing pass_state = pass_drawing::undecided;
// The last drawn pass had hover help that was not shown yet: it appears once the pointer has
// rested long enough, with nothing else changing.
bool help_waiting = false;

bool usable_rate(double rate_hz) { return std::isfinite(rate_hz) && rate_hz >= 20 && rate_hz <= 1000; }

bool unpaced_by_environment() {
    const char* value = std::getenv("ASTRELLE_UNPACED");
    return value && *value && std::strcmp(value, "0") != 0;
}

still_inputs gather_inputs() {
    still_inputs in;
    in.redraw_pending = redraw_passes > 0;
    in.window = current_window;
    in.text_caret = active_text_field >= 0;
    in.mouse_held = mouse_held != 0;
    in.arrow_held = arrow_key_down() != 0;
    in.help_due = help_waiting && real_time - mouse_active_time > hover_help_delay;
    const bool application_window = current_window >= WINDOW_FLIGHT && current_window < WINDOW_ALERT;
    in.screen_still = application_window && application_screen_still && application_screen_still(current_window);
    return in;
}

}  // namespace

double next_deadline(double deadline, double now, double period) {
    if (now < deadline) return deadline;
    const double next = deadline + period;
    return now - next >= period ? now : next;
}

pace_step pace_pass_end(frame_pacer& p, double now, bool swapped) {
    if (swapped && p.swap_waits && p.has_last_swap) {
        // A swap that waits for the display comes back about one period after the last.
        if (now - p.last_swap < quick_swap_fraction * p.period) {
            if (++p.quick_swaps >= quick_swap_limit) p.swap_waits = false;
        } else {
            p.quick_swaps = 0;
        }
    }
    p.has_last_swap = swapped;
    p.last_swap = now;

    if ((swapped && p.swap_waits) || !p.has_deadline) {
        // A swap that waits has paced this pass (and the first pass has no deadline yet): a still
        // pass after it waits one period from here.
        p.deadline = now;
        p.has_deadline = true;
        return {pace_wait::none, now};
    }
    p.deadline = next_deadline(p.deadline, now, p.period);
    if (p.deadline <= now) return {pace_wait::none, now};
    return {swapped ? pace_wait::sleep : pace_wait::wait_for_input, p.deadline};
}

double refresh_period(double rate_hz) {
    return 1.0 / (usable_rate(rate_hz) ? rate_hz : default_refresh_rate);
}

double mode_refresh_rate(unsigned long dot_clock, unsigned h_total, unsigned v_total, bool interlace,
                         bool double_scan) {
    if (dot_clock == 0 || h_total == 0 || v_total == 0) return 0;
    double rate = static_cast<double>(dot_clock) / (static_cast<double>(h_total) * static_cast<double>(v_total));
    if (interlace) rate *= 2;
    if (double_scan) rate /= 2;
    return rate;
}

bool pass_draws(const still_inputs& in) {
    if (in.redraw_pending || in.text_caret || in.mouse_held || in.arrow_held || in.help_due)
        return true;
    switch (in.window) {
    case WINDOW_ALERT:
    case WINDOW_QUESTION: return false;
    case WINDOW_OPEN:
    case WINDOW_SAVE: return true;
    default: break;
    }
    if (in.window >= WINDOW_FLIGHT && in.window < WINDOW_ALERT) return !in.screen_still;
    return true;
}

void request_redraw() { redraw_passes = redraw_settle_passes; }

bool frame_draws() {
    if (!pacing_on) return true;
    if (pass_state == pass_drawing::undecided) {
        const bool draws = pass_draws(gather_inputs());
        pass_state = draws ? pass_drawing::draws : pass_drawing::skips;
        if (draws && redraw_passes > 0) --redraw_passes;
    }
    return pass_state == pass_drawing::draws;
}

void end_frame_pass(bool swapped) {
    if (!pacing_on) return;
    if (swapped) help_waiting = !help_text.empty() && real_time - mouse_active_time <= hover_help_delay;
    pass_state = pass_drawing::undecided;
    const bool swap_waited = pacer.swap_waits;
    const pace_step step = pace_pass_end(pacer, clock_seconds(), swapped);
    if (swap_waited && !pacer.swap_waits)
        error_log << "Frame pacing     :the swaps do not wait for the display; each frame sleeps to its deadline\n";
    if (step.wait != pace_wait::none) pacing_wait(step.until, step.wait == pace_wait::wait_for_input);
}

void start_frame_pacing(const pacing_setup_info& info) {
    pacer = frame_pacer{};
    pacer.period = refresh_period(info.refresh_rate);
    pacer.swap_waits = info.swap_interval_set;
    pacing_on = !unpaced_by_environment();
    redraw_passes = redraw_settle_passes;
    pass_state = pass_drawing::undecided;
    help_waiting = false;
    error_log << "Frame pacing     :" << 1.0 / pacer.period << " Hz"
              << (usable_rate(info.refresh_rate) ? " (the display's)" : " (the display tells none)")
              << ", swap interval " << (info.swap_interval_set ? "1" : "not available")
              << (pacing_on ? "" : ", unpaced (ASTRELLE_UNPACED)") << "\n";
}

void stop_frame_pacing() {
    pacing_on = false;
    pass_state = pass_drawing::undecided;
}

