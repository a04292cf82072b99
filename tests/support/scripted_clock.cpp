/*
 * Puts test-controlled time sources into the frame loop's global hooks and takes them out again.
 * One clock advances by a fixed step per reading; the other stands still until a wait or the test
 * moves it. Both use the same clock hook, so a test takes one loop at a time and releases it
 * before taking the other.
 */
#include "scripted_clock.h"

#include "Astrelle/space_main.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_pacing.h"
#include "Common/GenC/hl_mnw_windows.h"

namespace scripted {

std::function<void(int)> script;
int passes = 0;

double clock() {
    ++passes;
    if (script) script(passes);
    // Computed after the script has run, so a script that changes passes also changes this
    // reading; the first reading is 0.03, not 0.
    return passes * 0.03;
}

void take_frame_loop() {
    current_window = 0;
    gui_ready = 1;
    drawing_enabled = 1;
    clock_started = 0;
    passes = 0;
    // Drops any earlier script, so a test must set its own after this call.
    script = nullptr;
    clock_source = clock;
    key_hook = [](int, int) {};
    open_menu = -1;
}

void release_frame_loop() {
    script = nullptr;
    clock_source = monotonic_clock_seconds;
    key_hook = APPLICATION_handlekey;
    MACIBM_open_window(0);
    // As before start-up: a later test's alert prints instead of waiting in its box.
    gui_ready = drawing_enabled = 0;
}

double now = 0;
std::vector<wait_record> waits;
std::function<bool(const wait_record&)> input_arrives;

double paced_clock() { return now; }

namespace {
void scripted_wait(double until, bool wake_on_input) {
    const wait_record w{now, until, wake_on_input};
    waits.push_back(w);
    if (wake_on_input && input_arrives && input_arrives(w)) return;  // woken at once
    // A deadline already past leaves the clock alone, so time never runs backwards: at 1000, until
    // 1000.02 moves it to 1000.02, until 999 does nothing.
    if (until > now) now = until;
}
}  // namespace

void take_paced_loop(double refresh_rate) {
    now = paced_start;
    gui_ready = 1;
    drawing_enabled = 1;
    open_menu = -1;
    waits.clear();
    input_arrives = nullptr;
    clock_started = 0;
    clock_source = paced_clock;
    ::pacing_wait = scripted_wait;
    pacing_setup_info info;
    info.refresh_rate = refresh_rate;
    // Comes last, so any clock reading or wait made while starting is already scripted.
    start_frame_pacing(info);
}

void release_paced_loop() {
    stop_frame_pacing();
    input_arrives = nullptr;
    ::pacing_wait = wait_on_display;
    clock_source = monotonic_clock_seconds;
    // As before start-up: a later test's alert prints instead of waiting in its box.
    gui_ready = drawing_enabled = 0;
}

}  // namespace scripted
