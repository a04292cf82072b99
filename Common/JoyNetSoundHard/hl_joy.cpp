// Joysticks and the mouse yoke: the per-frame poll with calibration and mapping, the mouse yoke
// and mouse look, the response curve and the button functions.
#include "Common/JoyNetSoundHard/hl_joy.h"

#include <algorithm>
#include <cmath>

#include "Common/GenC/constants.h"
#include "Common/GenC/hl_application.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "Common/World/view_state.h"

std::array<int, capacity::joystick_axes> axis_function{};
std::array<int, joystick_buttons> button_function{};
std::array<int, capacity::joystick_axes> axis_reverse{};
std::array<float, capacity::joystick_axes> axis_min{};
std::array<float, capacity::joystick_axes> axis_max{};
std::array<float, 3> null_zone{};
std::array<float, 3> axis_sensitivity{};
std::array<float, capacity::joystick_axes> axis_value{};
std::array<int, joystick_buttons> button_now{};
std::array<int, joystick_buttons> button_prev{};

float joy_controls[4] = {0, 0, 0, 0};
int joy_moved[joystick_functions] = {};
int joystick_active = 0;

int mouse_yoke = 0;
int fire_button = 0;
int fire_button_prev = 0;
int fire_press_latched = 0;
float mouse_centre_prev = 0;
int mouse_centre_seen = 0;
int selected_joy_button = 0;

namespace {

constexpr int joystick_window_id = 4;
constexpr int null_zone_tab = 1;
constexpr int joystick_key_kind = 2;
constexpr int axis_function_text = 3;  // UI text: the '-'-separated names of the axis functions  // a key from a joystick button: handled as the typed key
// Network slots whose peers steer the ship: the mouse yoke gives way to them.
constexpr int outside_control_first_slot = 14;
constexpr int outside_control_last_slot = 17;
// Pointer travel (panel units) from the centre that gives full yoke deflection, and the size of
// the centre square whose click switches the yoke or mouse look.
constexpr float yoke_full_travel = 100;
constexpr float centre_click_half = 100;

// Position of an axis within the travel it has shown, 0..1 (0.5 while the range is empty).
float normalised(int j) {
    const float lo = axis_min[static_cast<std::size_t>(j)], hi = axis_max[static_cast<std::size_t>(j)];
    if (!(hi > lo)) return 0.5f;
    float x = (axis_value[static_cast<std::size_t>(j)] - lo) / (hi - lo);
    if (axis_reverse[static_cast<std::size_t>(j)]) x = 1 - x;
    return std::clamp(x, 0.0f, 1.0f);
}

void map_axes(const std::array<float, capacity::joystick_axes>& before) {
    for (int j = 0; j < capacity::joystick_axes; ++j) {
        const auto k = static_cast<std::size_t>(j);
        const float value = axis_value[k];
        axis_min[k] = std::min(axis_min[k], value);
        axis_max[k] = std::max(axis_max[k], value);
        // The stored function indexes joy_moved: whatever a file or a list left, it stays in range.
        axis_function[k] = std::clamp(axis_function[k], 0, axis_function_max);
        const int f = axis_function[k];
        if (f == AXIS_NONE) continue;
        const int moved = value != before[k] ? 1 : 0;
        joy_moved[f] = moved;
        if (!moved) continue;
        joystick_active = 1;
        const float x = normalised(j);
        switch (f) {
        case AXIS_PITCH: joy_controls[0] = JOY_shape_axis(2 * x - 1, 0); break;
        case AXIS_ROLL: joy_controls[1] = JOY_shape_axis(2 * x - 1, 1); break;
        case AXIS_YAW: joy_controls[2] = JOY_shape_axis(2 * x - 1, 2); break;
        case AXIS_THROTTLE: joy_controls[3] = x; break;
        default: break;  // carried and shown, but drives nothing in this program
        }
    }
}

void mouse_controls() {
    const float cx = static_cast<float>(xwin_size[0]) / 2, cy = static_cast<float>(xwin_size[1]) / 2;
    const float dx = mouse_pos[0] - cx, dy = mouse_pos[1] - cy;
    const bool centre_click = mouse_clicked && std::fabs(dx) <= centre_click_half && std::fabs(dy) <= centre_click_half;
    bool outside = joystick_active != 0;
    for (int slot = outside_control_first_slot; slot <= outside_control_last_slot; ++slot)
        if (use_ip[static_cast<std::size_t>(slot)]) outside = true;
    if (outside) mouse_yoke = 0;
    if (centre_click) {
        if (outside) mouse_look = mouse_look ? 0 : 1;
        else mouse_yoke = mouse_yoke ? 0 : 1;
    }
    // A window that changed its height has moved its centre under the pointer: let go of both.
    if (mouse_centre_seen && std::fabs(cy - mouse_centre_prev) > 1) mouse_yoke = mouse_look = 0;
    mouse_centre_prev = cy;
    mouse_centre_seen = 1;

    if (mouse_yoke) {
        joy_controls[1] = std::clamp(dx / yoke_full_travel, -1.0f, 1.0f);
        joy_controls[0] = -std::clamp(dy / yoke_full_travel, -1.0f, 1.0f);
        joy_moved[AXIS_PITCH] = 1;
        joy_moved[AXIS_ROLL] = 1;
    }
    if (mouse_look) {
        const float w = std::max(1.0f, static_cast<float>(xwin_size[0]));
        const float h = std::max(1.0f, static_cast<float>(xwin_size[1]));
        const float heading = std::clamp(dx * 360 / w, -180.0f, 180.0f);
        const float pitch = std::clamp(dy * 360 / h, -90.0f, 90.0f);
        if (current_view == VIEW_ORBIT || current_view == VIEW_ORBIT_2) {
            const float r = unit_constants[unit::rad_per_deg];
            APPLICATION_orbit_look(-heading * r, pitch * r);
        } else {
            mouse_look_angles = {heading, pitch};
        }
    }
}

void run_buttons() {
    for (int b = 0; b < joystick_buttons; ++b)
        if (button_now[static_cast<std::size_t>(b)] == 1 && button_prev[static_cast<std::size_t>(b)] == 0)
            JOY_button_press(button_function[static_cast<std::size_t>(b)]);
    for (int b = 0; b < joystick_buttons; ++b)
        if (button_now[static_cast<std::size_t>(b)] == 0 && button_prev[static_cast<std::size_t>(b)] == 1 &&
            button_function[static_cast<std::size_t>(b)] == BUTTON_FIRE)
            JOY_fire_up();
    for (int b = 0; b < joystick_buttons; ++b)
        if (button_now[static_cast<std::size_t>(b)] == 1) JOY_button_hold(button_function[static_cast<std::size_t>(b)]);
}

void send_key(char c) {
    if (key_hook) key_hook(joystick_key_kind, static_cast<unsigned char>(c));
}

struct button_function_entry {
    const char* label;
    char key;         // sent on the press, 0 none
    int hold_command; // timed thruster command while held, 0 none
};
constexpr std::array<button_function_entry, button_function_max + 1> button_functions = {{
    {"|-nothing", 0, 0},
    {"|-pause", 'p', 0},
    {"|-zoom in", '=', 0},
    {"|-zoom out", '-', 0},
    {"|-stab aug on/off", 's', 0},
    {"|-reverse", 'r', 0},  // the short fore-rocket burst, not the reverse-mode key
    {"|-fire", 0, 0},
    {"|-target previous ", '[', 0},
    {"|-target next", ']', 0},
    {"|-target line of sight", '\\', 0},
    {"|-rocket: up", 0, JOY_ROCKET_UP},
    {"|-rocket: down", 0, JOY_ROCKET_DOWN},
    {"|-rocket: left", 0, JOY_ROCKET_LEFT},
    {"|-rocket: right", 0, JOY_ROCKET_RIGHT},
    {"|-rocket: fore", 0, JOY_ROCKET_FORE},
    {"|-rocket: aft", 0, JOY_ROCKET_AFT},
}};

}  // namespace

void JOY_reset_calibration(int axis) {
    for (int j = 0; j < capacity::joystick_axes; ++j) {
        if (axis >= 0 && j != axis) continue;
        axis_min[static_cast<std::size_t>(j)] = axis_min_reset;
        axis_max[static_cast<std::size_t>(j)] = axis_max_reset;
    }
}

void JOY_sanitize_calibration() {
    for (int j = 0; j < capacity::joystick_axes; ++j)
        if (!std::isfinite(axis_min[static_cast<std::size_t>(j)]) || !std::isfinite(axis_max[static_cast<std::size_t>(j)]))
            JOY_reset_calibration(j);
}

void JOY_poll() {
    button_prev = button_now;
    const std::array<float, capacity::joystick_axes> before = axis_value;
    std::fill(std::begin(joy_moved), std::end(joy_moved), 0);

    JOY_read_events();
    if (!first_frame) {
        JOY_sanitize_calibration();
        map_axes(before);
    }
    if (current_window == WINDOW_FLIGHT) mouse_controls();
    if (joystick_active) run_buttons();
}

float JOY_shape_axis(float value, int control) {
    const int k = std::clamp(control, 0, 2);
    float v = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    const bool zone_tab_shown = current_window == joystick_window_id && APPLICATION_joystick_tab() == null_zone_tab;
    if (joystick_active && !zone_tab_shown) {
        const float zone = std::isfinite(null_zone[static_cast<std::size_t>(k)]) ? null_zone[static_cast<std::size_t>(k)] : 0;
        if (v < 0) v = std::min(v + zone, 0.0f);
        else if (v > 0) v = std::max(v - zone, 0.0f);
    }
    const float sensitivity = axis_sensitivity[static_cast<std::size_t>(k)];
    const float p = std::isfinite(sensitivity) ? std::clamp(1.5f + 3 * (1 - sensitivity), 1.5f, 4.5f) : 1.5f;
    const float magnitude = std::pow(std::fabs(v), p);
    return v < 0 ? -magnitude : magnitude;
}

int JOY_button_press(int function) {
    if (function < 0 || function > button_function_max) return 1;
    const button_function_entry& f = button_functions[static_cast<std::size_t>(function)];
    if (f.key) {
        send_key(f.key);
        return 0;
    }
    if (function == BUTTON_FIRE) JOY_fire_down();
    return 1;
}

void JOY_button_hold(int function) {
    if (function < 0 || function > button_function_max) return;
    const int command = button_functions[static_cast<std::size_t>(function)].hold_command;
    // Renewed every frame, so the burst ends within two frames of the release.
    if (command) APPLICATION_ship_command(0, command, 2.0 * time_step);
}

const char* JOY_button_function_label(int function) {
    if (function < 0 || function > button_function_max) return "";
    return button_functions[static_cast<std::size_t>(function)].label;
}

// A press is also latched until the physics reads it: a quick tap whose press and release arrive
// in the same frame's events would otherwise never reach the weapons.
void JOY_fire_down() {
    fire_button = 1;
    fire_press_latched = 1;
}
void JOY_fire_up() { fire_button = 0; }

// Fire state shared by the space bar and the joystick buttons: lasers fire while it is held (and
// for one step after a tap), a torpedo leaves once per press.
int JOY_fire_held() { return fire_button || fire_press_latched ? 1 : 0; }

int JOY_fire_pressed() {
    const int pressed = (fire_button == 1 && fire_button_prev == 0) || fire_press_latched ? 1 : 0;
    fire_button_prev = fire_button;
    fire_press_latched = 0;
    return pressed;
}

void JOY_clear_fire(int function) {
    if (function == BUTTON_FIRE) fire_button = 0;
}

void JOY_stub() {}

void JOY_check_function_choices() {
    std::string& text = text_strings[axis_function_text];
    std::array<std::string, joystick_functions> names;
    std::size_t n = 0;
    for (char c : text) {
        if (c == '-') {
            if (++n == names.size()) break;
        } else if (c != '|') {
            names[n] += c;
        }
    }
    std::string checked;
    for (std::size_t f = 0; f < names.size(); ++f) {
        if (f) checked += '-';
        checked += names[f].empty() ? std::to_string(f) : names[f];
    }
    text = checked;
}
