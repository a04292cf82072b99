// A clock for driving the real frame loop pass by pass: each reading is one pass 0.03 s after
// the last, and runs the test's script for that pass first (mouse, keys, window switches).
#pragma once

#include <functional>

namespace scripted {

extern std::function<void(int)> script;  // called with the pass number before each reading
extern int passes;
double clock();

// Hands the frame loop to the script: interface ready, drawing on, the scripted clock from pass 0,
// no key hook and no open menu. release() gives the real clock, the key hook and window 0 back.
void take_frame_loop();
void release_frame_loop();

}  // namespace scripted
