// Joysticks and the mouse yoke.
#include "Common/JoyNetSoundHard/hl_joy.h"

int mouse_yoke = 0;
int fire_button = 0;
int fire_button_prev = 0;
int fire_press_latched = 0;
float joy_controls[4] = {0, 0, 0, 0};
int joy_moved[27] = {};

// pending: open up to four "/dev/input/js" devices without blocking and clear the button tables;
// with none present the run flies on the keyboard, as now.
void JOY_init() {}

// pending: close the devices that JOY_init opened.
void JOY_close() {}

// pending: drain the joystick events, calibrate and map the axes and buttons to the controls.
void JOY_poll() {}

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
