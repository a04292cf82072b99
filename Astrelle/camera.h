// The camera of the flight screen: view requests, eye placement for every view, easing of zoom
// and orbit, and the combined view direction, view box and frustum the drawing code uses.
#pragma once

#include <array>

#include "Common/World/view_state.h"

extern int view_mode;          // requested view, -1 when none
extern int view_zoom_request;  // 916 / 917, -1 when none
extern std::array<float, 3> free_camera_pos;
extern std::array<float, 3> flyby_velocity;
extern float orbit_distance;
extern std::array<float, 2> orbit_angles;    // azimuth, elevation (radians)
extern std::array<float, 3> orbit_smoothed;  // distance, azimuth, elevation
extern float field_of_view;
extern std::array<float, 2> frustum_shift;    // vertical, lateral (half-widths)
extern std::array<float, 3> view_offset;      // pitch, heading, roll
extern std::array<float, 3> monitor_offsets;  // lateral, vertical, roll

// Once per drawn flight frame, before anything is drawn.
void set_camera();
// Steers the outside cameras (arrows, hat codes) and the zoom (31745, 31746).
void view_key(int code);
// Composes three attitude triples (degrees), first applied first.
void combine_angles(float h1, float h2, float h3, float* heading, float p1, float p2, float p3, float* pitch,
                    float r1, float r2, float r3, float* roll);
void view_stub();
void replay_record_hook(int entry, int flag);

// Turns a vector from view (or ship) axes into world axes by the attitude rule: roll about z, then
// pitch about x, then heading about y (degrees).
void attitude_to_world(float pitch, float heading, float roll, const float in[3], float out[3]);
// Pitch, heading and roll of the flight screen's rotation as the drawing code applies it.
void apply_view_rotation(bool with_monitor_and_roll);
