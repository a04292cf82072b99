// Joysticks (Linux joystick devices) and the mouse yoke: flight controls of the player's ship.
#pragma once

extern int mouse_yoke;   // the mouse flies the ship
extern int fire_button;  // fire state shared by the space bar and the joystick buttons
extern int fire_button_prev;
extern int fire_press_latched;  // a press not yet seen by the physics
// Pitch, roll, yaw (-1..1) and throttle (0..1), written only when their source moved.
extern float joy_controls[4];
// Indexed by axis function: 1 when an axis of that function moved during this poll.
extern int joy_moved[27];

void JOY_init();
void JOY_close();
void JOY_poll();
void JOY_fire_down();
void JOY_fire_up();
int JOY_fire_held();
int JOY_fire_pressed();
