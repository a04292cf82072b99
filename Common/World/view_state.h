// The view the flight screen is drawn from: the view codes, and the eye, its combined direction,
// view box and frustum. The application's camera sets them once per drawn flight frame; the
// framework's drawing (space dust) and sound (the distance to the eye) read them; the joystick
// unit's mouse look writes its own two entries.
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

// Codes of the keys that steer the outside cameras and the zoom, beyond the arrow keys of the key
// mapping: the joystick's hat and the view dial's two arrows.
inline constexpr int VIEW_KEY_HAT_UP = 50000;
inline constexpr int VIEW_KEY_HAT_LEFT = 50001;
inline constexpr int VIEW_KEY_HAT_DOWN = 50002;
inline constexpr int VIEW_KEY_HAT_RIGHT = 50003;
inline constexpr int VIEW_KEY_ZOOM_IN = 31745;
inline constexpr int VIEW_KEY_ZOOM_OUT = 31746;

extern int current_view;
extern int external_view;  // 1 in the views that look at the ship from outside
extern std::array<float, 3> eye_pos;
extern std::array<float, 3> eye_angles;    // pitch, heading, roll (degrees)
extern std::array<float, 3> cockpit_look;  // pitch, heading, roll offset
extern std::array<float, 2> view_zoom;     // target, current
extern std::array<int, 2> screen_rotated;
// The mouse turns the view (switched by a centre click while something else flies the ship): the
// heading and pitch offsets it gives, in degrees.
extern int mouse_look;
extern std::array<float, 2> mouse_look_angles;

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
