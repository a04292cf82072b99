// Cameras of the flight screen. All angles are degrees unless the name says radians; world axes are
// x right, y up, z aft.
#include "Astrelle/camera.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "Astrelle/init_ships.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_main.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/JoyNetSoundHard/hl_net.h"

// Works out where the eye stands, which way it looks and how wide it sees. Key presses change only
// wanted values: orbit angles and distance, the free camera's goal, the zoom. Each set_camera call
// takes up a pending view, moves the eye and eases the shown values toward the wanted ones by the
// time step. It then derives the combined attitude, the view box and the frustum from them. Order
// matters: a view request is applied before the eye is placed, and the view box still uses the
// attitude of the call before.
int view_mode = -1;
int view_zoom_request = -1;
std::array<float, 3> free_camera_pos{};
std::array<float, 3> flyby_velocity{};
float orbit_distance = 4;
std::array<float, 2> orbit_angles{0.78539816f, 0.78539816f};
std::array<float, 3> orbit_smoothed{};
float field_of_view = 45;
std::array<float, 2> frustum_shift{};
std::array<float, 3> view_offset{};
std::array<float, 3> monitor_offsets{};

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double deg = pi / 180.0;
// 81 degrees, which keeps the cosine of a held elevation above 0.15, so the azimuth still moves
// the camera sideways at the limit.
constexpr float orbit_elevation_limit = static_cast<float>(0.45 * pi);

// After fmod the angle lies within one turn of zero, so a single correction is enough: 270 becomes
// -90 and -190 becomes 170. Both 180 and -180 stay as they are. Infinity and NaN become 0, so a
// bad angle cannot spread through the easing.
float wrap180(float a) {
    if (!std::isfinite(a)) return 0;
    a = std::fmod(a, 360.0f);
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    return a;
}
// A tiny negative angle plus 360 can round to exactly 360 in a float; combine_angles catches that
// case for its heading.
float wrap360(float a) {
    if (!std::isfinite(a)) return 0;
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360;
    return a;
}
// remainder takes the nearest whole number of turns, so the result lies between -pi and pi and a
// difference passed through here is the short way round.
float wrap_pi(float a) {
    if (!std::isfinite(a)) return 0;
    a = static_cast<float>(std::remainder(static_cast<double>(a), 2 * pi));
    return a;
}

bool is_external(int view) { return (view >= VIEW_CHASE && view <= VIEW_FLYBY) || view == VIEW_EXTERNAL_ORBIT; }

bool is_orbit_like(int view) {
    return view == VIEW_CHASE || view == VIEW_ORBIT || view == VIEW_ORBIT_2 || view == VIEW_EXTERNAL_ORBIT;
}

void ship_position(const ShipState& s, float out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(s.pos[k]);
}

// Ship axes to world axes from the ship's sines and cosines (heading, pitch, roll pairs).
void ship_to_world(const float trig[6], const float b[3], float out[3]) {
    // The same roll, pitch, heading rule as attitude_to_world, but with sines and cosines the ship
    // already holds. A sign changed in one has to change in the other, or the cockpit eye point
    // leaves the ship's attitude.
    const float sh = trig[0], ch = trig[1], sp = trig[2], cp = trig[3], sr = trig[4], cr = trig[5];
    const float u = b[0] * cr + b[1] * sr;
    const float v = b[1] * cr - b[0] * sr;
    const float w = b[2] * cp + v * sp;
    out[0] = u * ch - w * sh;
    out[1] = v * cp - b[2] * sp;
    out[2] = w * ch + u * sh;
}

// Heading offset of the eight cockpit directions.
float cockpit_heading_offset(int view) {
    switch (view) {
        case 901: return -45;
        case 902: return 45;
        case 903: return -90;
        case 904: return 90;
        case 905: return -135;
        case 906: return 135;
        case 907: return 180;
        default: return 0;
    }
}

void apply_view_request(const ShipState& ship, const ShipDesign& design) {
    const int v = view_mode;
    // Any other number is ignored here, and set_camera clears it all the same, so it does not
    // linger as a pending request.
    if (!((v >= 900 && v <= 914) || v == VIEW_EXTERNAL_ORBIT)) return;
    view_zoom = {1, 1};
    external_view = is_external(v) ? 1 : 0;
    // Clearance added along each world axis, growing with speed but never less than one and a half
    // times the first semi extent: speed 400 and extent 10 give max(20, 15) = 20.
    const float m = std::max(0.05f * ship.speed, 1.5f * design.semi_extent[0]);
    if (v == VIEW_CHASE) orbit_angles = {0, 0};
    float p[3];
    ship_position(ship, p);
    if (v == VIEW_SPOT) {
        for (int k = 0; k < 3; ++k) eye_pos[k] = p[k] + 4.0f * ship.vel[k] + m;
        // The goal starts at the eye itself; otherwise the easing in set_camera would at once drag
        // the camera toward an old goal.
        free_camera_pos = eye_pos;
    }
    if (v == VIEW_FLYBY) {
        for (int k = 0; k < 3; ++k) {
            eye_pos[k] = p[k] + 0.5f * ship.vel[k] + m;
            // The velocity is frozen at the request, so the camera coasts on in a straight line
            // while the ship is free to turn or accelerate away.
            flyby_velocity[k] = ship.vel[k];
        }
    }
    current_view = v;
    MACIBM_load_background_texture();
}

void place_external_eye(const ShipState& ship, float dt) {
    // Whatever wrote the elevation (keys, mouse, designer), the camera never passes over the pole.
    orbit_angles[1] = std::clamp(std::isfinite(orbit_angles[1]) ? orbit_angles[1] : 0.0f, -orbit_elevation_limit,
                                 orbit_elevation_limit);
    float& sd = orbit_smoothed[0];
    float& sa = orbit_smoothed[1];
    float& se = orbit_smoothed[2];
    // Distance closes by dt of its gap per call and the angles by 4 dt, so with dt 0.02 that is 2
    // and 8 percent. The angle gap is wrapped first: from 3.1 to -3.1 radians the camera moves
    // about 0.08 forward, not 6.2 back.
    sd += (orbit_distance - sd) * dt;
    sa = wrap_pi(sa + wrap_pi(wrap_pi(orbit_angles[0]) - sa) * 4 * dt);
    se = wrap_pi(se + wrap_pi(wrap_pi(orbit_angles[1]) - se) * 4 * dt);

    float p[3];
    ship_position(ship, p);
    if (is_orbit_like(current_view)) {
        float a = sa;
        float e = se;
        if (current_view == VIEW_CHASE) {
            // Blend from heading to flight path over their wrapped difference, so that the camera
            // never swings the long way round to stand in front of the ship.
            const float t = std::clamp((ship.speed - 10.0f) / 10.0f, 0.0f, 1.0f);
            // At speed 10 or less the camera follows the nose, from 20 on the flight path, and at
            // 15 it stands halfway. Heading 350 with a path of 10 gives -10 + 20 * 0.5 = 0, where
            // a plain average would give 180.
            const float h = wrap180(ship.euler[EU_HEADING]);
            const float hm = h + wrap180(wrap180(ship.flight_path[0]) - h) * t;
            const float pp = wrap180(ship.euler[EU_PITCH]);
            const float pm = pp + wrap180(wrap180(ship.flight_path[1]) - pp) * t;
            a = static_cast<float>(hm * deg) + sa;
            e = se - static_cast<float>(pm * deg);
        }
        // Azimuth 0 puts the eye on the +z side, which is behind a ship of heading 0. With heading
        // 90 the chase camera moves to -x, again behind the nose.
        eye_pos[0] = p[0] + sd * (-std::sin(a) * std::cos(e));
        eye_pos[1] = p[1] + sd * std::sin(e);
        eye_pos[2] = p[2] + sd * (std::cos(a) * std::cos(e));
    }

    const float dx = eye_pos[0] - p[0];
    const float dy = eye_pos[1] - p[1];
    const float dz = eye_pos[2] - p[2];
    const float target_pitch = static_cast<float>(-std::atan2(dy, std::sqrt(dx * dx + dz * dz)) / deg);
    const float target_heading = static_cast<float>(-std::atan2(dx, dz) / deg);
    const float target[3] = {target_pitch, target_heading, 0};
    // The view turns toward the ship by 6 dt of the shortest gap and levels its roll at the same
    // rate. On leaving the cockpit it therefore swings round instead of jumping.
    for (int k = 0; k < 3; ++k) eye_angles[k] += wrap180(target[k] - eye_angles[k]) * 6 * dt;
    eye_angles[0] = wrap180(eye_angles[0]);
    eye_angles[1] = wrap360(eye_angles[1]);
    eye_angles[2] = wrap180(eye_angles[2]);
}

void normalise_eye_angles() {
    float& p = eye_angles[0];
    float& h = eye_angles[1];
    float& r = eye_angles[2];
    p = wrap180(p);
    h = wrap360(h);
    r = wrap180(r);
    if (p > 90) {
        p = 180 - p;
        h = wrap360(h + 180);
        r = wrap360(180 - r);
    } else if (p < -90) {
        p = -180 - p;
        h = wrap360(h + 180);
        r = wrap360(180 - r);
    }
}

// The sine and cosine are stored beside the angle because view_key reads them when it moves the
// free camera; setting the angle alone would leave them stale.
void set_view_angle(view_angle& v, float a) {
    v.angle = a;
    v.sine = static_cast<float>(std::sin(a * deg));
    v.cosine = static_cast<float>(std::cos(a * deg));
}

}  // namespace

// Forward is (0, 0, -1), so heading 90 with no pitch or roll turns it into (1, 0, 0), and a
// positive pitch lifts it toward +y.
void attitude_to_world(float pitch, float heading, float roll, const float in[3], float out[3]) {
    const double sr = std::sin(roll * deg), cr = std::cos(roll * deg);
    const double sp = std::sin(pitch * deg), cp = std::cos(pitch * deg);
    const double sh = std::sin(heading * deg), ch = std::cos(heading * deg);
    const double u = in[0] * cr + in[1] * sr;
    const double v = in[1] * cr - in[0] * sr;
    const double w = in[2] * cp + v * sp;
    out[0] = static_cast<float>(u * ch - w * sh);
    out[1] = static_cast<float>(v * cp - in[2] * sp);
    out[2] = static_cast<float>(w * ch + u * sh);
}

// Angles of successive turns cannot simply be added, so the forward and up axes are carried
// through all three and the result is read from them. Looking 90 to the side from a ship pitched
// up 30 gives heading 90, pitch 0 and roll 30, not pitch 30.
void combine_angles(float h1, float h2, float h3, float* heading, float p1, float p2, float p3, float* pitch,
                    float r1, float r2, float r3, float* roll) {
    float f[3] = {0, 0, -1};
    float u[3] = {0, 1, 0};
    const float hs[3] = {h1, h2, h3};
    const float ps[3] = {p1, p2, p3};
    const float rs[3] = {r1, r2, r3};
    for (int i = 0; i < 3; ++i) {
        float t[3];
        attitude_to_world(ps[i], hs[i], rs[i], f, t);
        std::copy(t, t + 3, f);
        attitude_to_world(ps[i], hs[i], rs[i], u, t);
        std::copy(t, t + 3, u);
    }
    const double h = std::atan2(static_cast<double>(f[0]), -static_cast<double>(f[2]));
    const double p = std::atan2(static_cast<double>(f[1]), std::sqrt(double(f[0]) * f[0] + double(f[2]) * f[2]));
    // Undo the heading, then the pitch, and read the roll of the up axis.
    const double ch = std::cos(h), sh = std::sin(h), cp = std::cos(p), sp = std::sin(p);
    const double x1 = u[0] * ch + u[2] * sh;
    const double z1 = -u[0] * sh + u[2] * ch;
    const double y2 = u[1] * cp + z1 * sp;
    *heading = wrap360(static_cast<float>(h / deg));
    // Keeps the heading below 360 when a tiny negative angle was rounded up by wrap360.
    if (*heading >= 360) *heading = 0;
    *pitch = static_cast<float>(p / deg);
    *roll = static_cast<float>(std::atan2(x1, y2) / deg);
}

void set_camera() {
    const ShipState& ship = ships[0];
    const ShipDesign& design = ship_designs[0];
    const float dt = time_step;

    // Comparing with the current view stops a flag that stays set from asking again once the view
    // has changed.
    if (use_ip[14] && current_view != VIEW_POINT) APPLICATION_handlemenu(VIEW_POINT);
    if (use_ip[15] && current_view != VIEW_FORWARD) APPLICATION_handlemenu(VIEW_FORWARD);

    if (view_zoom_request == VIEW_ZOOM_IN) view_key(VIEW_KEY_ZOOM_IN);
    if (view_zoom_request == VIEW_ZOOM_OUT) view_key(VIEW_KEY_ZOOM_OUT);

    // The request has to be read before it is reset to -1. A zoom request was handled just above,
    // so a new view taken up in the same call still starts at zoom 1.
    apply_view_request(ship, design);
    view_mode = -1;
    view_zoom_request = -1;
    if (first_frame) view_zoom = {1, 1};

    if (current_view == VIEW_FLYBY && !sim_paused) {
        for (int k = 0; k < 3; ++k) eye_pos[k] += dt * flyby_velocity[k];
    }
    if (current_view == VIEW_SPOT) {
        // The eye closes this share of its gap to the goal, faster at a higher zoom: with dt 0.02
        // it is 0.08 at zoom 1. The upper bound stays below 1, so the eye does not overshoot.
        const float k = std::clamp(4 * dt * view_zoom[1], 0.0f, 1.0f - dt);
        for (int i = 0; i < 3; ++i) eye_pos[i] = (1 - k) * eye_pos[i] + k * free_camera_pos[i];
    }

    if (!external_view) {
        float p[3];
        ship_position(ship, p);
        float offset[3];
        ship_to_world(ship.attitude_trig, design.view_point, offset);
        for (int k = 0; k < 3; ++k) eye_pos[k] = p[k] + offset[k];
        eye_angles = {ship.euler[EU_PITCH], ship.euler[EU_HEADING], ship.euler[EU_ROLL]};
    } else {
        place_external_eye(ship, dt);
    }
    normalise_eye_angles();

    // Starts afresh from the stored offset each time, so the direction of the view and the mouse
    // angles do not pile up from call to call.
    cockpit_look = view_offset;
    cockpit_look[1] += cockpit_heading_offset(current_view);
    if (mouse_look) {
        cockpit_look[1] += mouse_look_angles[0];
        cockpit_look[0] += mouse_look_angles[1];
    }

    // view_zoom[0] is the wanted zoom and view_zoom[1] the shown one. Both are held to at least 1
    // first, since the step below is proportional to the shown zoom and could not grow from zero.
    // With dt 0.02, zoom 1 moves by at most 0.12 and zoom 10 by 1.2.
    for (float& z : view_zoom) z = std::clamp(std::isfinite(z) ? z : 1.0f, 1.0f, 5000.0f);
    const float band = 6 * dt * view_zoom[1];
    view_zoom[1] += std::clamp(view_zoom[0] - view_zoom[1], -band, band);

    orbit_distance = std::max(orbit_distance, 1.5f * design.bounding_radius);

    // The view box spans the eye and the point 1 m ahead along last frame's view direction.
    const float forward[3] = {0, 0, -1};
    float ahead[3];
    attitude_to_world(view_attitude.pitch.angle, view_attitude.heading.angle, view_attitude.roll.angle, forward,
                      ahead);
    for (int k = 0; k < 3; ++k) {
        const float q = eye_pos[k] + ahead[k];
        view_box[k] = std::min(eye_pos[k], q);
        view_box[k + 3] = std::max(eye_pos[k], q);
    }

    // The shift counts in half-widths of the view, so its angle goes through the tangent: at a
    // field of 45, a shift of 1 turns the centre by 22.5 degrees.
    const double t = std::tan(field_of_view * 0.5 * deg);
    float h = 0, p = 0, r = 0;
    combine_angles(cockpit_look[1] + static_cast<float>(std::atan(t * frustum_shift[1]) / deg), eye_angles[1],
                   monitor_offsets[0], &h,
                   cockpit_look[0] + static_cast<float>(std::atan(t * frustum_shift[0]) / deg), eye_angles[0],
                   monitor_offsets[1], &p, cockpit_look[2], eye_angles[2], monitor_offsets[2], &r);
    set_view_angle(view_attitude.pitch, p);
    set_view_angle(view_attitude.heading, h);
    set_view_angle(view_attitude.roll, r);

    const float f = field_of_view;
    const float hw = static_cast<float>(xwin_size[1]);
    const float vb = screen_setup[9];
    const float vt = screen_setup[11];
    // An empty strip would divide by zero. With a field of 45, no shift, a window size of 1000 and
    // a strip from 200 to 1000, the vertical bounds become -0.375 and 0.625, off centre like the
    // strip.
    const float span = (vt - vb) != 0 ? (vt - vb) : 1.0f;
    view_frustum[0] = f * (frustum_shift[1] - 1) / 90;
    view_frustum[2] = f * (frustum_shift[1] + 1) / 90;
    view_frustum[1] = f * (frustum_shift[0] + 2 * (vb - hw / 2) / span) / 90;
    view_frustum[3] = f * (frustum_shift[0] + 2 * (vt - hw / 2) / span) / 90;
}

void view_key(int code) {
    if (current_window != 0) return;
    const float dt = time_step;
    const bool arrows_or_hat = code == KEY_LEFT || code == KEY_RIGHT || code == KEY_UP || code == KEY_DOWN ||
                               (code >= VIEW_KEY_HAT_UP && code <= VIEW_KEY_HAT_RIGHT);
    const bool zoom = code == VIEW_KEY_ZOOM_IN || code == VIEW_KEY_ZOOM_OUT;
    if (is_orbit_like(current_view)) {
        if (zoom) {
            // Orbit views zoom by moving the camera, not by magnifying: with dt 0.02 one call
            // scales the distance by 0.92 or 1.08. set_camera then enforces the nearest distance
            // and eases toward it.
            orbit_distance *= code == VIEW_KEY_ZOOM_IN ? (1 - 4 * dt) : (1 + 4 * dt);
            return;
        }
        if (!arrows_or_hat) return;
        float rate = std::clamp(4.0f - 3.6f * std::sqrt(500.0f * std::max(orbit_distance, 0.0f)), 0.4f, 4.0f);
        if (code >= VIEW_KEY_HAT_UP) rate *= 10;
        if (code == KEY_UP || code == VIEW_KEY_HAT_UP) orbit_angles[1] += rate * dt;
        if (code == KEY_DOWN || code == VIEW_KEY_HAT_DOWN) orbit_angles[1] -= rate * dt;
        orbit_angles[1] = std::clamp(orbit_angles[1], -orbit_elevation_limit, orbit_elevation_limit);
        if (code == KEY_LEFT || code == VIEW_KEY_HAT_LEFT) orbit_angles[0] += rate * dt;
        if (code == KEY_RIGHT || code == VIEW_KEY_HAT_RIGHT) orbit_angles[0] -= rate * dt;
        const float two_pi = static_cast<float>(2 * pi);
        if (orbit_angles[0] < 0) orbit_angles[0] += two_pi;
        if (orbit_angles[0] > two_pi) orbit_angles[0] -= two_pi;
        return;
    }
    // Only the goal moves here; set_camera eases the eye after it. Left and right follow the
    // view's horizontal right axis (cos heading, 0, sin heading).
    if (current_view == VIEW_SPOT && arrows_or_hat) {
        const float cp = view_attitude.pitch.cosine;
        const float sh = view_attitude.heading.sine;
        const float ch = view_attitude.heading.cosine;
        if (code == KEY_LEFT) {
            free_camera_pos[0] -= 50 * cp * ch * dt;
            free_camera_pos[2] -= 50 * cp * sh * dt;
        } else if (code == KEY_RIGHT) {
            free_camera_pos[0] += 50 * cp * ch * dt;
            free_camera_pos[2] += 50 * cp * sh * dt;
        } else if (code == KEY_UP) {
            free_camera_pos[1] += 50 * cp * dt;
        } else if (code == KEY_DOWN) {
            free_camera_pos[1] -= 50 * cp * dt;
        }
        return;
    }
    // Changes the wanted zoom only, so two steps in from 1 ask for 2.25; limits and easing are
    // left to set_camera.
    if (zoom) view_zoom[0] *= code == VIEW_KEY_ZOOM_IN ? 1.5f : 0.75f;
}

// OpenGL applies the last call first to a point, so world points are turned by the eye's heading,
// pitch and roll, then by the cockpit look, then by the monitor offsets. It multiplies onto the
// current matrix and restores nothing, so saving the matrix is up to the caller.
void apply_view_rotation(bool scene) {
    if (scene) {
        glRotatef(monitor_offsets[1], -1, 0, 0);
        glRotatef(monitor_offsets[0], 0, 1, 0);
        glRotatef(monitor_offsets[2], 0, 0, 1);
    }
    glRotatef(cockpit_look[0], -1, 0, 0);
    glRotatef(cockpit_look[1], 0, 1, 0);
    if (scene) glRotatef(cockpit_look[2], 0, 0, 1);
    if (screen_rotated[0]) glRotatef(-90, 0, 0, 1);
    if (screen_rotated[1]) glRotatef(90, 0, 0, 1);
    glRotatef(eye_angles[2], 0, 0, 1);
    glRotatef(eye_angles[0], -1, 0, 0);
    glRotatef(eye_angles[1], 0, 1, 0);
}

void view_stub() {}

void replay_record_hook(int, int) {}
