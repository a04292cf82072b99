// Physics step: rotation through the attitude quaternion, the planet's gravity and touchdown,
// relativistic translation, the spin-habitat wheel, destruction and the flight figures.
#include <algorithm>
#include <climits>
#include <cmath>

#include "Astrelle/app_state.h"
#include "Astrelle/init_world.h"
#include "Astrelle/trajectory.h"
#include "Astrelle/trajectory_internal.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"

namespace {
// The ship whose step advanced sim_time last; a step of a ship at or below it starts a new frame.
int frame_clock_ship = INT_MAX;
}  // namespace

namespace traj {

// Integrates a ship's motion over one step and keeps its state finite enough to go on. Moments
// become rates and then a new attitude, whose sines and cosines carry the body force into world
// axes; the planet adds its ground reaction to that force and hands its gravity to translation,
// which integrates both into velocity and position. The order matters, because rotation rebuilds
// world_force from scratch and would wipe out anything added earlier. Speed and body velocity are
// refreshed near the end and feed the next step's mass ratio and thrust control.
void rotation(int i) {
    ShipState& s = ships[i];
    const ShipDesign& d = ship_designs[i];
    const float dt = time_step;
    const float m = physics_mass(d);
    s.rate[AX_ROLL] += s.moment[AX_ROLL] / (m * d.inertia_factor[2]) * dt;
    s.rate[AX_PITCH] += s.moment[AX_PITCH] / (m * d.inertia_factor[0]) * dt;
    s.rate[AX_YAW] += s.moment[AX_YAW] / (m * d.inertia_factor[1]) * dt;
    for (float& r : s.rate)
        if (!std::isfinite(r)) r = 0;

    // The two conversion factors cancel, so each angle is simply the rate just updated times dt,
    // in radians.
    const float droll = s.rate[AX_ROLL] * dt * deg_per_rad * rad_per_deg;
    const float dpitch = s.rate[AX_PITCH] * dt * deg_per_rad * rad_per_deg;
    const float dheading = s.rate[AX_YAW] * dt * deg_per_rad * rad_per_deg;
    float dq[4];
    euler_to_quaternion(droll, dpitch, dheading, dq);
    const float* a = s.attitude;
    // Quaternion product attitude * dq. With the step on the right the turn is about the ship's
    // own axes; the product does not commute, so swapping the operands gives another attitude.
    float q[4] = {a[0] * dq[0] - a[1] * dq[1] - a[2] * dq[2] - a[3] * dq[3],
                  a[0] * dq[1] + a[1] * dq[0] + a[2] * dq[3] - a[3] * dq[2],
                  a[0] * dq[2] - a[1] * dq[3] + a[2] * dq[0] + a[3] * dq[1],
                  a[0] * dq[3] + a[1] * dq[2] - a[2] * dq[1] + a[3] * dq[0]};

    float heading = std::atan2(2 * (q[1] * q[2] + q[0] * q[3]), q[0] * q[0] + q[1] * q[1] - q[2] * q[2] - q[3] * q[3]) * deg_per_rad;
    heading = wrap_into_range(heading, 0.0f, 360.0f);
    // Rounding can push the sine slightly past 1, where asin would return NaN; the clamp prevents
    // that.
    float pitch = -std::asin(std::clamp(2 * (q[1] * q[3] - q[0] * q[2]), -1.0f, 1.0f)) * deg_per_rad;
    pitch = wrap_into_range(pitch, -180.0f, 180.0f);
    const float roll = wrap_into_range(
        std::atan2(2 * (q[2] * q[3] + q[0] * q[1]), q[0] * q[0] - q[1] * q[1] - q[2] * q[2] + q[3] * q[3]) * deg_per_rad,
        -180.0f, 180.0f);
    s.euler[EU_HEADING] = heading;
    s.euler[EU_PITCH] = pitch;
    s.euler[EU_ROLL] = roll;

    const float norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Dividing by the norm each step stops rounding errors from building up in the stored
    // quaternion. A zero or non-finite norm falls back to the identity attitude.
    if (norm > 0 && std::isfinite(norm)) {
        for (int k = 0; k < 4; ++k) s.attitude[k] = q[k] / norm;
    } else {
        s.attitude[0] = 1, s.attitude[1] = s.attitude[2] = s.attitude[3] = 0;
    }
    s.attitude_trig[TRIG_SIN_HEADING] = std::sin(heading * rad_per_deg);
    s.attitude_trig[TRIG_COS_HEADING] = std::cos(heading * rad_per_deg);
    s.attitude_trig[TRIG_SIN_PITCH] = std::sin(pitch * rad_per_deg);
    s.attitude_trig[TRIG_COS_PITCH] = std::cos(pitch * rad_per_deg);
    s.attitude_trig[TRIG_SIN_ROLL] = std::sin(roll * rad_per_deg);
    s.attitude_trig[TRIG_COS_ROLL] = std::cos(roll * rad_per_deg);
    body_to_world(s.attitude_trig, s.body_force, s.world_force);
}

bool planet(int i, float gravity[3]) {
    gravity[0] = gravity[1] = gravity[2] = 0;
    // Gravity acts on ship 0 alone; the others get the zero vector set above and carry on.
    if (i != 0 || !planet_present || planet_index < 0 || planet_index >= capacity::world_objects) return true;
    ShipState& s = ships[i];
    const WorldObject& p = world_objects[planet_index];
    const float R = p.radius;
    // Scales Earth's value by volume, so the planet has Earth's mean density: at half the radius
    // GM is one eighth and surface gravity one half.
    const double GM = earth_mu * std::pow(R / earth_radius, 3.0);
    const float d[3] = {static_cast<float>(p.pos[0] - s.pos[0]), static_cast<float>(p.pos[1] - s.pos[1]),
                        static_cast<float>(p.pos[2] - s.pos[2])};
    const float r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // At the very centre there is no direction to pull in.
    if (!(r >= 1.0f)) return true;
    const float ag = static_cast<float>(GM / (static_cast<double>(r) * r));
    for (int k = 0; k < 3; ++k) gravity[k] = ag * d[k] / r;
    s.altitude = r - R;
    s.orbital_speed = std::sqrt(r * ag);
    // d points from the ship to the planet's centre, so the minus sign makes climbing positive and
    // sinking negative.
    s.vertical_speed = -(s.vel[0] * d[0] + s.vel[1] * d[1] + s.vel[2] * d[2]) / r;
    if (s.altitude < 0) {
        const float m = physics_mass(ship_designs[i]);
        // Below the surface the ground acts as a spring and damper. Sinking at 20 while 2 deep
        // gives 20 + 20 = 40 per unit of mass, which is borne; sinking at 90 while 1.5 deep gives
        // 105, over the limit of 100, and restarts the flight.
        const float f = -m * (s.vertical_speed + 10.0f * s.altitude);
        for (int k = 0; k < 3; ++k) s.world_force[k] -= f * d[k] / r;
        if (f > 100.0f * m) {
            MACIBM_alert(current_window, "Planetary collision! You hit too hard!",
                         "You need to have less than 10-G's of acceleration from the landing gear for a survivable touchdown.",
                         "Come in slower: brake until you sink at no more than a few metres per second before you reach the ground.",
                         "You can still do planetary touchdowns here, though... just touch down gently.", ALERT_NOTICE,
                         "trajectory", 508);
            restart_flight();
            return false;
        }
    }
    return true;
}

namespace {
template <typename T>
void zero_unless_finite(T& value) {
    if (!std::isfinite(value)) value = 0;
}
}  // namespace

void translation(int i, const float gravity[3]) {
    ShipState& s = ships[i];
    const float dt = time_step;
    // Advances the clock once per frame, not once per ship. If ships 0, 1 and 3 are stepped in
    // turn, only 0 passes the test, because it comes after 3; the INT_MAX start lets the very
    // first step pass too.
    if (i <= frame_clock_ship) sim_time += dt;
    frame_clock_ship = i;
    // A value that is not a number would stay in the ship for the rest of the flight (and a NaN
    // ship can neither be hit nor destroyed): such values are zeroed before they are integrated.
    for (int k = 0; k < 3; ++k) {
        zero_unless_finite(s.body_force[k]);
        zero_unless_finite(s.world_force[k]);
        zero_unless_finite(s.vel[k]);
        zero_unless_finite(s.pos[k]);
    }
    zero_unless_finite(s.speed);
    // Held below 1 so that the mass stays finite at and beyond the speed of light.
    s.light_ratio = std::min(s.speed / light_speed, 0.99999f);
    // Lorentz factor: a ratio of 0.6 gives 1 / sqrt(0.64) = 1.25, and the cap of 0.99999 gives
    // about 224.
    s.mass_ratio = 1.0f / std::sqrt(1.0f - s.light_ratio * s.light_ratio);
    const float m = s.mass_ratio * physics_mass(ship_designs[i]);
    for (int k = 0; k < 3; ++k) {
        s.accel[k] = s.world_force[k] / m;
        // Gravity is already an acceleration, so it is not divided by the mass and stays out of
        // accel. The position below uses this new velocity, not the old one.
        s.vel[k] += dt * (s.accel[k] + gravity[k]);
        zero_unless_finite(s.vel[k]);  // past the float range
        s.pos[k] += static_cast<long double>(dt) * s.vel[k];
    }
    s.g_load = s.body_force[1] / m / gravity_accel;
    s.flight_path[0] = std::atan2(s.vel[0], -s.vel[2]) * deg_per_rad;
    s.flight_path[1] = std::atan2(s.vel[1], std::hypot(s.vel[0], s.vel[2])) * deg_per_rad;
}

void spin_wheel(int i) {
    ShipState& s = ships[i];
    if (!(s.spin_radius > 1.0f)) return;
    const float dt = time_step;
    const float a = s.body_force[2] / (s.mass_ratio * physics_mass(ship_designs[i]));
    // Blend weight for easing tilt and rate towards their goals: at dt = 0.05 each step closes
    // 0.005 of the gap, a time constant of about ten seconds.
    const float k = 0.1f * dt;
    const float r = s.spin_radius, w = s.spin_rate;
    s.spin_tilt = k * (std::atan2(a, w * w * r) * deg_per_rad + 90.0f) + (1 - k) * s.spin_tilt;
    const float g2 = gravity_accel * gravity_accel;
    // Goal rate at which the wheel's centripetal pull w * w * r and the axial acceleration a
    // together make one g. The max holds the goal at 0 once a alone exceeds g, where the root
    // would be NaN.
    s.spin_rate = k * std::sqrt(std::sqrt(std::max(g2 - a * a, 0.0f)) / r) + (1 - k) * w;
    s.spin_angle = wrap_into_range(s.spin_angle + dt * deg_per_rad * s.spin_rate, 0.0f, 360.0f);
}

void destruction(int i) {
    if (!timer_flags[TIMER_TWENTIETH]) return;
    ShipState& s = ships[i];
    const float x = static_cast<float>(s.pos[0]), y = static_cast<float>(s.pos[1]), z = static_cast<float>(s.pos[2]);
    // The flag makes this happen once, and destroyed_at starts the five seconds for which the
    // wreck stays present. A hull of exactly 0 still counts as alive.
    if (!s.destroyed && s.hull < 0) {
        s.destroyed = 1;
        s.destroyed_at = sim_time;
        add_effect(EFFECT_SHIP_DESTROYED, x, y, z, s.vel[0], s.vel[1], s.vel[2]);
    }
    if (s.destroyed && sim_time > s.destroyed_at + 5.0) {
        s.present = 0;
        add_effect(EFFECT_SHIP_REMOVED, x, y, z, s.vel[0], s.vel[1], s.vel[2]);
    }
}

void figures(int i) {
    ShipState& s = ships[i];
    // The next step reads this speed for the mass ratio and for the drift arrest limits.
    s.speed = std::sqrt(s.vel[0] * s.vel[0] + s.vel[1] * s.vel[1] + s.vel[2] * s.vel[2]);
    world_to_body(s.attitude_trig, s.vel, s.body_vel);
    const float* b = s.body_vel;
    s.prograde_angles[0] = std::atan2(-b[1], -b[2]) * deg_per_rad;
    s.prograde_angles[1] = std::atan2(-b[0], -b[2]) * deg_per_rad;
    s.retrograde_angles[0] = std::atan2(b[1], b[2]) * deg_per_rad;
    s.retrograde_angles[1] = std::atan2(b[0], b[2]) * deg_per_rad;
}

}  // namespace traj
