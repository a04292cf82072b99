// Joysticks (Linux joystick devices) and the mouse yoke: flight controls of the player's ship.
#pragma once

#include <array>
#include <string>

#include "Common/GenC/capacities.h"

// The joystick set-up, kept in the main preference file: each axis's function (0..26) and
// direction, each button's function (0..15), the calibration range of each axis, and the null zone
// and sensitivity of pitch, roll and yaw.
inline constexpr int joystick_buttons = 120;
inline constexpr int axis_function_max = 26;
inline constexpr int button_function_max = 15;
extern std::array<int, capacity::joystick_axes> axis_function;
extern std::array<int, joystick_buttons> button_function;
extern std::array<int, capacity::joystick_axes> axis_reverse;
extern std::array<float, capacity::joystick_axes> axis_min;
extern std::array<float, capacity::joystick_axes> axis_max;
extern std::array<float, 3> null_zone;         // pitch, roll, yaw
extern std::array<float, 3> axis_sensitivity;  // pitch, roll, yaw

inline constexpr int joystick_devices = 4;
// Axes and buttons of all devices are numbered into one space of capacity::joystick_axes axes and
// joystick_buttons buttons.
inline constexpr int joystick_functions = axis_function_max + 1;
// Axis functions that drive something: 1 pitch, 2 roll, 3 yaw, 4 throttle.
inline constexpr int AXIS_NONE = 0;
inline constexpr int AXIS_PITCH = 1;
inline constexpr int AXIS_ROLL = 2;
inline constexpr int AXIS_YAW = 3;
inline constexpr int AXIS_THROTTLE = 4;
inline constexpr int BUTTON_FIRE = 6;
// The timed thruster commands that the rocket buttons hold, in the application's command codes.
inline constexpr int JOY_ROCKET_FORE = 380, JOY_ROCKET_AFT = 381, JOY_ROCKET_RIGHT = 382, JOY_ROCKET_LEFT = 383,
                     JOY_ROCKET_UP = 384, JOY_ROCKET_DOWN = 385;
// The empty calibration range: any value widens it.
inline constexpr float axis_min_reset = 9.9e9f;
inline constexpr float axis_max_reset = -9.9e9f;

// Device table (filled by JOY_init; tests add a pipe through JOY_add_device).
extern int joy_initialised;
extern int joy_count;  // usable devices; a read error sets it to 0 for the rest of the run
extern std::array<int, joystick_devices> joy_fds;  // -1 when not open
extern std::array<int, joystick_devices> joy_axes;
extern std::array<int, joystick_devices> joy_buttons;
extern std::string joy_device_base;  // "/dev/input/js": device n is this path and the digit n

extern std::array<float, capacity::joystick_axes> axis_value;  // last raw value of each axis
extern std::array<int, joystick_buttons> button_now;
extern std::array<int, joystick_buttons> button_prev;

// Outputs. Pitch, roll, yaw (-1..1) and throttle (0..1), written only when their source moved.
extern float joy_controls[4];
// Indexed by axis function: 1 when an axis of that function moved during this poll.
extern int joy_moved[joystick_functions];
// Latched at the first movement of an axis that has a function; lets the buttons act and holds
// the mouse yoke off.
extern int joystick_active;

extern int mouse_yoke;  // the mouse flies pitch and roll
extern int fire_button; // fire state shared by the space bar and the joystick buttons
extern int fire_button_prev;
extern int fire_press_latched;  // a press not yet seen by the physics
extern float mouse_centre_prev;  // half the window height at the previous poll
extern int mouse_centre_seen;

// The button whose function the set-up panel edits.
extern int selected_joy_button;

// Opens js0..js3 until the first gap, without blocking; a missing device is normal and only prints
// a line on standard output.
void JOY_init();
// Closes every descriptor that was opened.
void JOY_close();
// Once per frame: drains the events, calibrates and maps the axes, the mouse yoke and mouse look
// on the flight screen, then the buttons.
void JOY_poll();
// Drains the queued records of every usable device into axis_value and button_now (global
// indices: the counts of the earlier devices plus the event's number, held to the tables).
void JOY_read_events();
// Appends an opened device (a descriptor that yields the driver's 8-byte event records) with its
// axis and button counts; 0 when the table is full.
int JOY_add_device(int fd, int axes, int buttons);
// Empties the calibration range of one axis, or of all of them (axis -1).
void JOY_reset_calibration(int axis);
// A calibration bound that is not a finite number empties that axis's range (a damaged preference
// file must not steer the ship with NaN).
void JOY_sanitize_calibration();
// The axis-function choices of UI text 3 hold exactly one name per function code: missing names
// become their code, extra ones are dropped, and a '|' (which a choice list refuses) goes.
void JOY_check_function_choices();

// Response curve of pitch (0), roll (1) or yaw (2): null zone, then |v|^p with p from sensitivity.
float JOY_shape_axis(float value, int control);
// Button functions: on the press (0 when a key was sent, else 1) and in every frame held.
int JOY_button_press(int function);
void JOY_button_hold(int function);
// The label of a button function in the set-up panel ("|-fire" ...).
const char* JOY_button_function_label(int function);

void JOY_fire_down();
void JOY_fire_up();
int JOY_fire_held();
int JOY_fire_pressed();
void JOY_clear_fire(int function);
void JOY_stub();

// Tab 0 of the joystick window: calibration button, one row per axis, the button grid and the
// function of the selected button.
void JOY_setup_panel();
