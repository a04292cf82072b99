// A clock for driving the real frame loop pass by pass: each reading is one pass 0.03 s after
// the last, and runs the test's script for that pass first (mouse, keys, window switches).
#pragma once

#include <functional>

namespace scripted {

extern std::function<void(int)> script;  // called with the pass number before each reading
extern int passes;
double clock();

}  // namespace scripted
