// The camera of the flight screen: view requests, eye placement for every view, easing of zoom
// and orbit, and the combined view direction, view box and frustum the drawing code uses.
#pragma once

#include <array>

// View codes (menu commands 900..917).
inline constexpr int VIEW_FORWARD = 900;
inline constexpr int VIEW_REAR = 907;
inline constexpr int VIEW_PLAIN_COCKPIT = 908;
inline constexpr int VIEW_CHASE = 909;
inline constexpr int VIEW_ORBIT = 910;
inline constexpr int VIEW_ORBIT_2 = 911;
inline constexpr int VIEW_SPOT = 912;
inline constexpr int VIEW_FLYBY = 913;
inline constexpr int VIEW_POINT = 914;
inline constexpr int VIEW_ZOOM_IN = 916;
inline constexpr int VIEW_ZOOM_OUT = 917;
inline constexpr int VIEW_EXTERNAL_ORBIT = 999;

// view_key codes beyond the arrow keys of the key mapping.
inline constexpr int VIEW_KEY_HAT_UP = 50000;
inline constexpr int VIEW_KEY_HAT_LEFT = 50001;
inline constexpr int VIEW_KEY_HAT_DOWN = 50002;
inline constexpr int VIEW_KEY_HAT_RIGHT = 50003;
inline constexpr int VIEW_KEY_ZOOM_IN = 31745;
inline constexpr int VIEW_KEY_ZOOM_OUT = 31746;

extern int view_mode;          // requested view, -1 when none
extern int view_zoom_request;  // 916 / 917, -1 when none
extern int current_view;
extern int external_view;
extern std::array<float, 3> eye_pos;
extern std::array<float, 3> eye_angles;  // pitch, heading, roll (degrees)
extern std::array<float, 3> free_camera_pos;
extern std::array<float, 3> flyby_velocity;
extern float orbit_distance;
extern std::array<float, 2> orbit_angles;    // azimuth, elevation (radians)
extern std::array<float, 3> orbit_smoothed;  // distance, azimuth, elevation
extern std::array<float, 3> cockpit_look;    // pitch, heading, roll offset
extern std::array<float, 2> view_zoom;       // target, current
extern float field_of_view;
extern std::array<float, 2> frustum_shift;    // vertical, lateral (half-widths)
extern std::array<float, 3> view_offset;      // pitch, heading, roll
extern std::array<float, 3> monitor_offsets;  // lateral, vertical, roll
extern int mouse_look;
extern std::array<float, 2> mouse_look_angles;  // heading, pitch
extern std::array<int, 2> screen_rotated;

struct view_angle {
    float angle;
    float sine;
    float cosine;
};
// Pitch, heading, roll of the combined view direction.
struct view_attitude_t {
    view_angle pitch;
    view_angle heading;
    view_angle roll;
};
extern view_attitude_t view_attitude;
extern std::array<float, 6> view_box;  // min x, y, z, max x, y, z
// Frustum bounds left, bottom, right, top in units of the near distance (for OGL_projection).
extern std::array<float, 4> view_frustum;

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
