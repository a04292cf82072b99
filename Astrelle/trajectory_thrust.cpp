// Physics step: stability augmentation and drift arrest, the clamped commands, and the mixing of
// the commands into the engine slots with their forces, moments and fuel burn.
#include <algorithm>
#include <cmath>

#include "Astrelle/trajectory.h"
#include "Astrelle/trajectory_internal.h"
#include "Common/GenC/hl_mnw.h"

namespace traj {

// Turns the inputs into clamped commands and the commands into forces, moments and burnt fuel.
// Augmentation adds feedback from rotation rates and body velocity to each input, and its result
// in s.command is what the thrusters read, so it must run first. Each working engine then takes
// its share of translation and rotation from its place on the hull. The summed body force and
// moments are left for the rotation stage, and the lowered fuel shows up in the mass at the next
// step.
void augmentation(int i) {
    ShipState& s = ships[i];
    const ShipDesign& d = ship_designs[i];
    float* aug = s.augment;
    if (s.stab_aug_on) {
        // The stick asks for a rate and the gain acts on the error: half stick at a maximum of 20
        // degrees per second, while turning at 4, leaves 10 - 4 = 6 to correct. A centred stick
        // therefore stops the turn.
        aug[IN_ROLL] = (d.max_rate_roll * s.input[IN_ROLL] - deg_per_rad * s.rate[AX_ROLL]) * d.sas_gain_roll;
        aug[IN_PITCH] = (d.max_rate_pitch * s.input[IN_PITCH] - deg_per_rad * s.rate[AX_PITCH]) * d.sas_gain_pitch;
        aug[IN_YAW] = (d.max_rate_yaw * s.input[IN_YAW] - deg_per_rad * s.rate[AX_YAW]) * d.sas_gain_yaw;
        // With no input the error is minus the drift, so the thrust opposes it; at or above the
        // speed limit the arrest lets go.
        aug[IN_LATERAL] = s.speed < d.drift_arrest_limit_lat
                              ? (d.max_drift_lat * s.input[IN_LATERAL] - s.body_vel[0]) * d.drift_arrest_lat
                              : 0.0f;
        aug[IN_VERTICAL] = s.speed < d.drift_arrest_limit_vert
                               ? (d.max_drift_vert * s.input[IN_VERTICAL] - s.body_vel[1]) * d.drift_arrest_vert
                               : 0.0f;
        aug[IN_LONGITUDINAL] =
            s.speed < d.drift_arrest_limit_long
                ? (d.max_drift_long * s.input[IN_LONGITUDINAL] - s.body_vel[2]) * d.drift_arrest_long
                : 0.0f;
        // The pilot's throttle sets the speed asked for, so the forward speed settles near it.
        aug[IN_THROTTLE] = (s.input[IN_THROTTLE] * d.max_speed_main + s.body_vel[2]) * d.speed_arrest_main;
        for (int k = 0; k < control_words; ++k)
            if (!std::isfinite(aug[k])) aug[k] = 0;
    } else {
        for (int k = 0; k < control_words; ++k) aug[k] = 0;
    }
    for (int k = 0; k < control_words; ++k) {
        const float lo = k == IN_THROTTLE ? 0.0f : -1.0f;
        const float v = s.input[k] + aug[k];
        // The finite test is needed because clamp passes a NaN straight through.
        s.command[k] = std::isfinite(v) ? std::clamp(v, lo, 1.0f) : 0.0f;
    }
    // Must come before the rule below: with the throttle already cut, the backward command
    // survives it.
    if (s.timed_command == CMD_BACKWARD && s.command[IN_THROTTLE] > 0) s.command[IN_THROTTLE] = 0;
    // No backward thrust while the main engines push.
    if (s.command[IN_THROTTLE] > 0 && s.command[IN_LONGITUDINAL] > 0) s.command[IN_LONGITUDINAL] = 0;
}

namespace {

// The dead band makes a thruster on an axis count as centred, so it takes no part in turns that
// need a lever arm there.
float position_sign(float v) {
    if (v > 0.00001f) return 1.0f;
    if (v < -0.00001f) return -1.0f;
    return 0.0f;
}

// A thruster pushes only the ways its direction allows.
float filtered(float c, float vector_component) {
    if (c > 0) return vector_component > 0.5f ? c : 0.0f;
    if (c < 0) return vector_component < -0.5f ? c : 0.0f;
    return 0.0f;
}

}  // namespace

void thrusters(int i) {
    ShipState& s = ships[i];
    ShipDesign& d = ship_designs[i];
    // Cleared before the fuel check, so a ship with dry tanks returns with zero forces, not those
    // of the last step.
    for (float& f : s.body_force) f = 0;
    for (float& m : s.moment) m = 0;
    for (auto& t : s.thruster_force) t[0] = t[1] = t[2] = 0;

    // Feed tank: the fullest typed tank; a later one wins only with strictly more fuel.
    int b = 0;
    float most = 0, total = 0;
    for (int k = 0; k < capacity::tanks; ++k) {
        if (d.tank_fuel_type[k] == 0) continue;
        total += d.tank_fuel[k];
        if (d.tank_fuel[k] > most) {
            most = d.tank_fuel[k];
            b = k;
        }
    }
    if (!(total > 0)) return;

    const float* cmd = s.command;
    const float share = d.rotation_share;
    for (int j = 0; j < capacity::engine_slots; ++j) {
        if (d.engine_type[j] == 0 || s.failure[j]) continue;
        float c[3] = {0, 0, 0};
        const int dir = d.engine_dir[j];
        if (dir == THRUST_MAIN_FORWARD) {
            c[2] = s.reverse_mode ? 0.0f : -cmd[IN_THROTTLE];
        } else if (dir == THRUST_MAIN_REVERSE) {
            c[2] = s.reverse_mode ? cmd[IN_THROTTLE] : 0.0f;
        } else {
            const float sx = position_sign(d.engine_loc[j][0]);
            const float sy = position_sign(d.engine_loc[j][1]);
            const float sz = position_sign(d.engine_loc[j][2]);
            // The signs match the moment sums below. A thruster in the nose (z negative) given yaw
            // +1 and a share of 0.5 gets c[0] = +0.5, and -F[0] * z then makes a positive yaw
            // moment.
            c[0] = std::clamp(cmd[IN_LATERAL] - share * cmd[IN_YAW] * sz + share * cmd[IN_ROLL] * sy, -1.0f, 1.0f);
            c[1] = std::clamp(cmd[IN_VERTICAL] - share * cmd[IN_PITCH] * sz - share * cmd[IN_ROLL] * sx, -1.0f, 1.0f);
            c[2] = std::clamp(cmd[IN_LONGITUDINAL] + share * cmd[IN_PITCH] * sy + share * cmd[IN_YAW] * sx, -1.0f, 1.0f);
            // Filtering follows the mixing because the sum decides which way the thruster is asked
            // to push.
            for (int a = 0; a < 3; ++a) c[a] = filtered(c[a], d.engine_vector[j][a]);
        }
        const float F[3] = {d.engine_thrust[j] * c[0], d.engine_thrust[j] * c[1], d.engine_thrust[j] * c[2]};
        for (int a = 0; a < 3; ++a) s.body_force[a] += F[a];
        const float x = d.engine_loc[j][0], y = d.engine_loc[j][1], z = d.engine_loc[j][2];
        s.moment[AX_ROLL] += F[0] * y - F[1] * x;
        s.moment[AX_PITCH] += F[2] * y - F[1] * z;
        s.moment[AX_YAW] += F[2] * x - F[0] * z;
        for (int a = 0; a < 3; ++a) s.thruster_force[j][a] = std::fabs(F[a]);
        const float force = std::fabs(F[0]) + std::fabs(F[1]) + std::fabs(F[2]);
        // No burn without a push, and none for an engine whose impulse would divide by zero.
        if (force > 0 && d.engine_isp[j] > 0) {
            // Mass flow is force / (g * Isp): 9800 N at an Isp of 100 s burns about 10 kg per
            // second, or 0.2 kg in a step of 0.02 s. All engines draw on the one tank chosen
            // above.
            const float burnt = force / (gravity_accel * d.engine_isp[j]) * time_step;
            d.tank_fuel[b] = std::max(0.0f, std::min(d.tank_fuel[b] - burnt, d.tank_max_fuel[b]));
        }
    }
}

}  // namespace traj
