// Ship physics step: the fixed order of its stages, and the small routines of targeting.
#include "Astrelle/trajectory.h"

#include <algorithm>
#include <cmath>

#include "Astrelle/app_state.h"
#include "Astrelle/init_world.h"
#include "Astrelle/trajectory_internal.h"
#include "Common/GenC/hl_mnw.h"

namespace traj {

// Advances one ship by a time step and supplies the geometry that targeting and motion need.
// ship_physics_step passes the slot number through a fixed chain of stages, which work on the ship
// with that number; only the gravity vector is handed directly from one stage to another, from
// planet to translation. The helpers below measure directions to targets, wrap angles and turn
// vectors between ship and world axes, working on their arguments alone except where they look up
// a target or set a timed command.
float physics_mass(const ShipDesign& d) {
    // Gives a divisor of at least 1: zero and negative masses are raised to 1. The finite test is
    // needed because max alone would let NaN and infinity through.
    return std::isfinite(d.mass) ? std::max(d.mass, 1.0f) : 1.0f;
}

int ship_slots_in_flight() { return ships_in_flight(); }

}  // namespace traj

void ship_physics_step(int i) {
    if (i < 0 || i >= capacity::ships) return;
    traj::reaches_mass_inputs(i);
    traj::controls(i);
    traj::target_figures(i);
    traj::timed_command(i);
    traj::augmentation(i);
    traj::thrusters(i);
    traj::rotation(i);
    // Starts at zero so that translation gets defined values even where planet adds nothing.
    float gravity[3] = {0, 0, 0};
    // A hard touchdown has restarted the flight: the ship starts at rest, so nothing more moves it.
    if (!traj::planet(i, gravity)) return;
    traj::translation(i, gravity);
    traj::spin_wheel(i);
    traj::destruction(i);
    traj::figures(i);
    traj::lasers(i);
    traj::torpedoes(i);
}

void set_ship_command(int ship, int code, double seconds) {
    if (ship < 0 || ship >= capacity::ships) return;
    ships[ship].timed_command = code;
    // Stored as an end time, one command per ship: a new one replaces the old instead of queueing.
    // At sim_time 20.0 a burst of 0.1 s ends at 20.1.
    ships[ship].timed_command_until = sim_time + seconds;
}

void target_vector(int target_class, int index, float rel_pos[3], float rel_vel[3], float* distance,
                   long double x, long double y, long double z, const float observer_vel[3]) {
    // The distance is computed even when neither branch applies, so the caller must pass a rel_pos
    // that already holds values.
    if (target_class == TARGET_OBJECT && index >= 0 && index < capacity::world_objects) {
        const WorldObject& o = world_objects[index];
        rel_pos[0] = static_cast<float>(o.pos[0] - x);
        rel_pos[1] = static_cast<float>(o.pos[1] - y);
        rel_pos[2] = static_cast<float>(o.pos[2] - z);
        for (int k = 0; k < 3; ++k) rel_vel[k] = o.vel[k] - observer_vel[k];
    } else if (target_class == TARGET_SHIP && index >= 0 && index < capacity::ships) {
        const ShipState& s = ships[index];
        rel_pos[0] = static_cast<float>(s.pos[0] - x);
        rel_pos[1] = static_cast<float>(s.pos[1] - y);
        rel_pos[2] = static_cast<float>(s.pos[2] - z);
        for (int k = 0; k < 3; ++k) rel_vel[k] = s.vel[k] - observer_vel[k];
    }
    *distance = std::sqrt(rel_pos[0] * rel_pos[0] + rel_pos[1] * rel_pos[1] + rel_pos[2] * rel_pos[2]);
}

int target_cone_test(float dx, float dy, float dz, float heading, float pitch, float* best) {
    // Heading 0 looks along -z and +x lies at 90 degrees, hence the negated dz.
    const float h_dir = std::atan2(dx, -dz) * deg_per_rad;
    const float e_dir = std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * deg_per_rad;
    // Without the wrap, directions on either side of the seam look far apart: 170 against a
    // heading of -170 differs by 340, which becomes -20.
    const float dh = wrap_into_range(h_dir - heading, -180.0f, 180.0f);
    const float de = wrap_into_range(e_dir - pitch, -180.0f, 180.0f);
    const float h = std::sqrt(dh * dh + de * de);
    if (h < *best) {
        *best = h;
        return 1;
    }
    return 0;
}

// Both ends count as inside, so -180 and 180 stay as they are. For the range -180 to 180, 725
// comes down by two spans to 5, and 2000 takes the fmod path to -160.
float wrap_into_range(float value, float low, float high) {
    const float span = high - low;
    // A zero span or an infinite value would keep the loops below from ever ending.
    if (span == 0.0f || !std::isfinite(value) || !std::isfinite(span)) return value;
    const float width = std::fabs(span);
    // Far outside, whole spans at once: the loops below then run at most a step or two.
    if (value < low - 4 * width || value > high + 4 * width) value = low + std::fmod(value - low, width);
    while (value < low) value += width;
    while (value > high) value -= width;
    return value;
}

// Applies roll, then pitch, then heading. At heading 90 degrees with no roll or pitch, the forward
// vector (0, 0, -1) comes out as (1, 0, 0).
void body_to_world(const float t[6], const float F[3], float out[3]) {
    const float sp = t[TRIG_SIN_HEADING], cp = t[TRIG_COS_HEADING];
    const float st = t[TRIG_SIN_PITCH], ct = t[TRIG_COS_PITCH];
    const float sf = t[TRIG_SIN_ROLL], cf = t[TRIG_COS_ROLL];
    const float a = cf * F[1] - sf * F[0];
    const float b = cf * F[0] + sf * F[1];
    const float wy = ct * a - st * F[2];
    const float e = st * a + ct * F[2];
    out[0] = cp * b - sp * e;
    out[1] = wy;
    out[2] = sp * b + cp * e;
}

// Undoes body_to_world by taking out heading, pitch and roll in that order. Here out must not be
// the same array as u, because u[1] is read again after out[1] is written.
void world_to_body(const float t[6], const float u[3], float out[3]) {
    const float sp = t[TRIG_SIN_HEADING], cp = t[TRIG_COS_HEADING];
    const float st = t[TRIG_SIN_PITCH], ct = t[TRIG_COS_PITCH];
    const float sf = t[TRIG_SIN_ROLL], cf = t[TRIG_COS_ROLL];
    const float a = sp * u[2] + cp * u[0];
    const float b = cp * u[2] - sp * u[0];
    const float e = st * b + ct * u[1];
    out[0] = cf * a - sf * e;
    out[1] = sf * a + cf * e;
    out[2] = ct * b - st * u[1];
}

// The scalar part is q[0]; three zero angles give (1, 0, 0, 0), and a roll of pi alone gives (0,
// 1, 0, 0).
void euler_to_quaternion(float roll, float pitch, float heading, float q[4]) {
    const float sf = std::sin(roll / 2), cf = std::cos(roll / 2);
    const float st = std::sin(pitch / 2), ct = std::cos(pitch / 2);
    const float sp = std::sin(heading / 2), cp = std::cos(heading / 2);
    q[0] = cf * ct * cp + sf * st * sp;
    q[1] = sf * ct * cp - cf * st * sp;
    q[2] = cf * st * cp + sf * ct * sp;
    q[3] = cf * ct * sp - sf * st * cp;
}

float tube_muzzle_speed(float tube_length) {
    // Speed after constant acceleration is the root of 2 * a * length: a 2 m tube gives 200 m/s. A
    // negative length counts as 0, which keeps the root from yielding NaN.
    return std::sqrt(2.0f * std::max(tube_length, 0.0f) * 10000.0f);
}
