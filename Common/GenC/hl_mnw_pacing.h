// Frame pacing and still screens. Where the buffer swap does not wait for the display, the frame
// loop sleeps after each swap to an absolute deadline one refresh period after the last, so that it
// draws no more frames than the display shows. Where nothing on the screen can change, a pass runs
// what does not wait (the application's input/output step, timers, the clock) at the same rate but
// skips drawing and the swap until something changes, waiting on the X connection in between so
// that input is answered at once.
#pragma once

// ---- Pacing ------------------------------------------------------------------------------------
inline constexpr double default_refresh_rate = 60.0;
// Swaps that keep coming back this much sooner than a period, this many times in a row, do not
// wait for the display, whatever the driver said about its swap interval.
inline constexpr double quick_swap_fraction = 0.5;
inline constexpr int quick_swap_limit = 30;

struct frame_pacer {
    double period = 1.0 / default_refresh_rate;
    // The swap waits for the display: a swap interval of 1 was set and the swaps do not come back
    // much sooner than a period. Then a drawn pass needs no sleep of its own.
    bool swap_waits = false;
    int quick_swaps = 0;
    bool has_last_swap = false;  // the previous pass swapped too: the time between them counts
    double last_swap = 0;
    bool has_deadline = false;
    double deadline = 0;  // the earliest time the current pass may end
};

// How a pass ends: at once, asleep until a time, or waiting until a time unless input comes first.
enum class pace_wait { none, sleep, wait_for_input };
struct pace_step {
    pace_wait wait;
    double until;
};

// The deadline after `deadline` for a pass that ends at `now`: one period later, kept while it lies
// ahead (a pass woken early by input ends at the deadline it was waiting for); a pass late by a
// period or more does not try to catch up: the deadlines start afresh from it.
double next_deadline(double deadline, double now, double period);
// Records the end of a pass at `now`, which swapped the buffers or skipped drawing, and says how to
// wait before the next one.
pace_step pace_pass_end(frame_pacer& pacer, double now, bool swapped);
// The period of a refresh rate in Hz; no rate, or one outside 20..1000 Hz, gives 60 Hz.
double refresh_period(double rate_hz);
// The refresh rate of a display mode: pixel clock over the pixels of a whole frame, doubled for an
// interlaced mode and halved for a double-scanned one; 0 when the mode does not tell.
double mode_refresh_rate(unsigned long dot_clock, unsigned h_total, unsigned v_total, bool interlace,
                         bool double_scan);

// ---- Still screens -----------------------------------------------------------------------------
// After a change, this pass and the next ones draw, so that what immediate-mode screens change in
// one pass (a widget drawn before the one that acted, a choice taken in the next pass) shows.
inline constexpr int redraw_settle_passes = 3;

// What decides whether a pass draws.
struct still_inputs {
    bool redraw_pending = false;  // an X event, a window switch or a change asked for a redraw
    int window = 0;               // the current window
    bool text_caret = false;      // a text field has the keyboard: its caret pulses
    bool mouse_held = false;      // a drag acts on every pass
    bool arrow_held = false;      // a held arrow key acts on every pass
    bool help_due = false;        // the hover help is due to appear
    bool screen_still = false;    // the application's word on its own screens (windows 0 to 7)
};
// Whether a pass with these inputs draws. Alerts and the question box are still unless something
// happens; the file dialogs rescan their folder and pulse their caret on every pass, so they draw;
// the flight screen and windows 1 to 7 are still when the application says so.
bool pass_draws(const still_inputs& in);

// The application's knowledge of its own screens: whether the picture of window 0 to 7 stays as it
// is while nothing asks for a redraw. Unset, those screens draw on every pass.
using still_screen_fn = bool (*)(int window);
extern still_screen_fn application_screen_still;

// Something on the screen changed outside the inputs the loop knows of (an X event, a window
// switch, a joystick moved): the next passes draw.
void request_redraw();
// Whether the current pass draws; decided on the first call of the pass (a modal loop asks before
// it draws its box, the frame loop after it has taken the events) and kept until the pass ends.
bool frame_draws();
// The end of a frame-loop pass: how the pass went for the still-screen state, then the pacing wait.
void end_frame_pass(bool swapped);

// The loop's pacing: off until the program's window exists (tests drive the loop without it);
// ASTRELLE_UNPACED in the environment keeps it off, for comparisons only.
struct pacing_setup_info {
    double refresh_rate = 0;  // Hz from the display, 0 when it told none
    bool swap_interval_set = false;
};
void start_frame_pacing(const pacing_setup_info& info);
void stop_frame_pacing();

// Test seam: how a pass waits (until a time on the clock of clock_seconds; wake_on_input: return
// as soon as the X connection has input). Production sleeps with clock_nanosleep or polls the
// X connection's descriptor.
using pacing_wait_fn = void (*)(double until, bool wake_on_input);
extern pacing_wait_fn pacing_wait;
void wait_on_display(double until, bool wake_on_input);
// The display's refresh rate by XRandR (for the output under the window's top-left corner), 0 when
// it tells none. `display` is a Display*.
double display_refresh_rate(void* display);
