// The set-up tab of the joystick window: calibration, the function of every axis with its live
// position, and the function of every button.
#include <string>

#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/Graph/hl_btn.h"
#include "Common/JoyNetSoundHard/hl_joy.h"

namespace {

constexpr const char* unit_name = "Common/JoyNetSoundHard/hl_joy";
constexpr int slider_colour_assigned = 44;
constexpr int slider_colour_unassigned = 56;
constexpr int grid_rows = 40;

void calibration_button(float h) {
    if (!BTN_button(188, h - 78, 0, 0, text_strings[589])) return;
    JOY_reset_calibration(-1);
    MACIBM_alert(current_window, text_strings[590], text_strings[591], text_strings[592], text_strings[593],
                 ALERT_NOTICE, unit_name, __LINE__);
}

void axis_rows(float h) {
    for (int i = 0; i < capacity::joystick_axes; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const float y = h - 110 - 28.0f * static_cast<float>(i);
        const int before = axis_function[k];
        // A new function starts from an empty range: the old travel may belong to another axis use.
        if (BTN_text_list(50, y, &axis_function[k], text_strings[3], "") && axis_function[k] != before)
            JOY_reset_calibration(i);
        const int colour = axis_function[k] != AXIS_NONE ? slider_colour_assigned : slider_colour_unassigned;
        // An axis whose travel is still empty reads as centred, and shows so.
        float shown = axis_value[k], low = axis_min[k], high = axis_max[k];
        if (!(high > low)) low = shown - 1, high = shown + 1;
        BTN_slider(110, y, 156, colour, low, high, &shown, 0, text_strings[572],
                   std::to_string(static_cast<int>(axis_value[k])));
        BTN_check_box(275, y, &axis_reverse[k], text_strings[6], 0);
    }
}

void button_grid(float h) {
    for (int i = 0; i < joystick_buttons; ++i) {
        const float x = 350 + 40.0f * static_cast<float>(i / grid_rows);
        const float y = h - 80 - 17.0f * static_cast<float>(i % grid_rows);
        const auto k = static_cast<std::size_t>(i);
        const bool pressed_now = button_now[k] == 1 && button_prev[k] == 0;
        if (BTN_button(x, y, i == selected_joy_button ? 1 : 0, 0, "Joy") || pressed_now) selected_joy_button = i;
    }
}

void button_functions(float h) {
    if (selected_joy_button < 0 || selected_joy_button >= joystick_buttons) selected_joy_button = 0;
    int& function = button_function[static_cast<std::size_t>(selected_joy_button)];
    for (int j = 0; j <= button_function_max; ++j)
        BTN_radio_button(480, h - 100 - 19.0f * static_cast<float>(j), &function, j, JOY_button_function_label(j));
}

}  // namespace

void JOY_setup_panel() {
    const float h = window_rect[3];
    calibration_button(h);
    axis_rows(h);
    button_grid(h);
    button_functions(h);
}
