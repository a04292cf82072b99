// Which of the simulator's screens stand still while nothing asks for a redraw: the frame loop then
// skips drawing them. Where anything shown may change by itself, the screen is not still.
#pragma once

#include <array>

// What the picture takes from the camera as set_camera leaves it: the view, where the eye stands and
// looks, the zoom shown, the view box and the frustum. (The easing's inner state, such as the orbit
// distance smoothed in a spot view, shows only through these.)
using camera_pose = std::array<float, 25>;
camera_pose current_camera_pose();
// Draws the flight frame (draw_world) and notes whether its camera moved: a camera that a drawn
// frame left where it was stays there until something changes.
void draw_world_noting_camera();

// A random number in [0, 1) for flicker (flames, laser beams) while the flight runs; while it stands
// (paused, or another window shown) the flicker holds still at 0.5, so a paused picture stays as it is.
float flicker_random();

// The application's word for the frame loop (window 0 the flight screen, 1 to 7 the others).
bool simulator_screen_still(int window);
// The flight screen alone: paused, with nothing that moves or pulses by itself.
bool flight_screen_still();
