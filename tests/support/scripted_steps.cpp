/*
 * Plays a list of user actions from inside the scripted clock, so they happen while a modal loop
 * is running and reading the time. play() installs a script that walks the list, and the small
 * actions are the building blocks of its steps. One list is held at a time, so a new play()
 * replaces the one before.
 */
#include "scripted_steps.h"

#include <gtest/gtest.h>

#include "Common/GenC/capacities.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "scripted_clock.h"

namespace scripted {

namespace {
constexpr int popup_base = capacity::popup_menu_index * capacity::menu_items;
constexpr int passes_between_steps = 3;
constexpr int passes_allowed = 1000;

Steps playing;
size_t next_step = 0;
int wait_passes = 0;
}  // namespace

Steps operator+(Steps a, const Steps& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void play(Steps steps) {
    playing = std::move(steps);
    next_step = 0;
    wait_passes = passes_between_steps;
    // Counted from the current pass, so a second play() in one test gets its full allowance.
    const int last_pass = passes + passes_allowed;
    script = [last_pass](int pass) {
        if (pass > last_pass) {
            ADD_FAILURE() << "the modal loop did not end; step " << next_step;
            MACIBM_open_window(WINDOW_FLIGHT);
            return;
        }
        // After a step succeeds, two passes go by and the third runs the next. A step that returns
        // false leaves the counter at or below zero, so it is tried again on the very next pass.
        if (--wait_passes > 0 || next_step >= playing.size()) return;
        if (playing[next_step]()) {
            ++next_step;
            wait_passes = passes_between_steps;
        }
    };
}

bool point(float x, float y) {
    mouse_pos[0] = x;
    mouse_pos[1] = y;
    return true;
}

bool click(float x, float y) {
    point(x, y);
    mouse_clicked = 1;
    MACIBM_handleclick(0);  // as the X event handler does on a button press
    return true;
}

bool key(const char* name) {
    handle_key_name(name);
    return true;
}

bool dialog_cancel() { return click(45, 28); }

// Rows are 10 units apart with y upwards: two entries below the middle one gives 160.
float dialog_row_y(int entry, int middle) { return 180.0f - 10.0f * static_cast<float>(entry - middle); }

Steps dialog_pop_up_choice(const std::string& text) {
    // The pop-up's box stands centred on the dialog's middle, 438 units up.
    return {[] { return click(170.5f + 10, 438 + 3); },
            [text] {
                // The click before may not have opened the list yet, and false asks for another
                // try.
                if (open_menu != capacity::popup_menu_index) return false;
                for (int i = 0; i < capacity::menu_items; ++i) {
                    if (menu_item_text[popup_base + i] != text) continue;
                    const MenuRect& r = menu_item_rect[popup_base + i];
                    return click((r.left + r.right) / 2, (r.bottom + r.top) / 2);
                }
                ADD_FAILURE() << "no pop-up item " << text;
                // Cancelling lets the dialog end after the failure is recorded.
                return dialog_cancel();
            }};
}

std::vector<std::string> pop_up_items() {
    std::vector<std::string> out;
    for (int i = 0; i < capacity::menu_items && !menu_item_text[popup_base + i].empty(); ++i)
        out.push_back(menu_item_text[popup_base + i]);
    return out;
}

}  // namespace scripted
