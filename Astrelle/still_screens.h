// Which of the simulator's screens stand still while nothing asks for a redraw: the frame loop then
// skips drawing them. Where anything shown may change by itself, the screen is not still.
#pragma once

#include <array>

// The camera as set_camera leaves it: where it stands, where it looks, its zoom and its easing.
using camera_pose = std::array<float, 35>;
camera_pose current_camera_pose();
// After a drawn flight frame: whether set_camera moved the camera from `before`. A camera that a
// drawn frame left where it was stays there until something changes.
void note_flight_camera(const camera_pose& before);

// A random number in [0, 1) for flicker (flames, laser beams) while the flight runs; while it stands
// (paused, or another window shown) the flicker holds still at 0.5, so a paused picture stays as it is.
float flicker_random();

// The application's word for the frame loop (window 0 the flight screen, 1 to 7 the others).
bool simulator_screen_still(int window);
// The flight screen alone: paused, with nothing that moves or pulses by itself.
bool flight_screen_still();
