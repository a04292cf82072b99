// The shared view of the flight screen, as a fresh run starts it.
#include "Common/World/view_state.h"

int current_view = VIEW_FORWARD;
int external_view = 0;
std::array<float, 3> eye_pos{};
std::array<float, 3> eye_angles{};
std::array<float, 3> cockpit_look{};
std::array<float, 2> view_zoom{1, 1};
std::array<int, 2> screen_rotated{};
int mouse_look = 0;
std::array<float, 2> mouse_look_angles{};
view_attitude_t view_attitude{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
std::array<float, 6> view_box{};
std::array<float, 4> view_frustum{-0.5f, -0.5f, 0.5f, 0.5f};
