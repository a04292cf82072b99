// Joysticks and the mouse yoke.
#include "Common/JoyNetSoundHard/hl_joy.h"

int mouse_yoke = 0;
int fire_button = 0;
int fire_button_prev = 0;
float joy_controls[4] = {0, 0, 0, 0};
int joy_moved[27] = {};

// pending: open up to four "/dev/input/js" devices without blocking and clear the button tables;
// with none present the run flies on the keyboard, as now.
void JOY_init() {}

// pending: close the devices that JOY_init opened.
void JOY_close() {}

// pending: drain the joystick events, calibrate and map the axes and buttons to the controls.
void JOY_poll() {}

void JOY_fire_down() { fire_button = 1; }
void JOY_fire_up() { fire_button = 0; }

// Fire state shared by the space bar and the joystick buttons: lasers fire while it is held,
// a torpedo leaves once per press.
int JOY_fire_held() { return fire_button; }

int JOY_fire_pressed() {
    const int pressed = fire_button == 1 && fire_button_prev == 0 ? 1 : 0;
    fire_button_prev = fire_button;
    return pressed;
}
