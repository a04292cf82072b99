// A user's part in a modal loop, played step by step on the scripted clock: each step runs a few
// passes after the one before it (a step returning false is tried again on the next pass), with
// the pointer, clicks through the real click handler and keys through the key mapping. A loop
// still running long after the last step is switched away to the flight screen, so that a fault
// ends the test instead of hanging it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace scripted {

using Step = std::function<bool()>;
using Steps = std::vector<Step>;

Steps operator+(Steps a, const Steps& b);

// Hands the steps to the scripted clock (take_frame_loop must have run).
void play(Steps steps);

// One pass's user actions; each returns true.
bool point(float x, float y);  // the pointer to (x, y) of the current window
bool click(float x, float y);  // a button press there, through the click handler
bool key(const char* name);    // a key press by its key-symbol name ("Return", "BackSpace", "a")

// The open/save dialog: its Cancel button, the list row of an entry while entry `middle` sits on
// the middle row, and a choice from its folder pop-up by the item's text.
bool dialog_cancel();
float dialog_row_y(int entry, int middle);
Steps dialog_pop_up_choice(const std::string& text);
// The item texts of the open pop-up list.
std::vector<std::string> pop_up_items();

}  // namespace scripted
