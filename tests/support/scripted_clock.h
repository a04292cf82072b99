// A clock for driving the real frame loop pass by pass: each reading is one pass 0.03 s after
// the last, and runs the test's script for that pass first (mouse, keys, window switches).
#pragma once

#include <functional>
#include <vector>

namespace scripted {

extern std::function<void(int)> script;  // called with the pass number before each reading
extern int passes;
double clock();

// Hands the frame loop to the script: interface ready, drawing on, the scripted clock from pass 0,
// no key hook and no open menu. release() gives the real clock, the key hook and window 0 back,
// with the interface not ready and drawing off, as before start-up.
void take_frame_loop();
void release_frame_loop();

// The paced frame loop on a scripted clock: the clock moves only by what a test adds to `now` and by
// the waits the pacing asks for, which are recorded. A wait for input ends at once when
// `input_arrives` says so (the test then does what the event would: request_redraw, a key flag).
struct wait_record {
    double at, until;
    bool wake_on_input;
};
// Where take_paced_loop starts the scripted clock.
inline constexpr double paced_start = 1000;
extern double now;
extern std::vector<wait_record> waits;
extern std::function<bool(const wait_record&)> input_arrives;
double paced_clock();
// The pacing started for a display of this rate, the clock and the waits scripted, the interface
// ready, drawing on and no open menu; release() stops the pacing and gives the real clock and
// waits back, with the interface not ready and drawing off, as before start-up.
void take_paced_loop(double refresh_rate);
void release_paced_loop();

}  // namespace scripted
