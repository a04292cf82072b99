// Physics step, first stages: reaches, mass and inputs; the player's controls and the enemy
// logic; the target's bearings; timed thruster commands.
#include <algorithm>
#include <cmath>

#include "Astrelle/app_state.h"
#include "Astrelle/init_world.h"
#include "Astrelle/trajectory.h"
#include "Astrelle/trajectory_internal.h"
#include "Common/GenC/hl_mnw.h"

namespace traj {

// Readies a ship for the physics step and decides what it asks of its engines and weapons. The
// first stage refreshes weapon reaches and mass and clears the translation inputs; the controls
// then fill s.input from the joystick for ship 0, or from range and bearing rules for an enemy.
// Bearings are worked out after the controls, so the enemy logic steers by the previous step's
// angles. A timed command comes last and overwrites the translation input of its axis.
void reaches_mass_inputs(int i) {
    ShipState& s = ships[i];
    ShipDesign& d = ship_designs[i];
    s.laser_reach = 0;
    s.torpedo_reach = 0;
    for (int k = 0; k < capacity::weapons; ++k) {
        if (d.weapon_type[k] == WEAPON_LASER && d.laser_range[k] > 0)
            s.laser_reach = std::max(s.laser_reach, d.laser_range[k]);
        if (d.weapon_type[k] == WEAPON_TORPEDO) {
            // Five seconds of flight at muzzle speed plus the ship's forward speed (forward is
            // negative z), and 2500 for the torpedo's own thrust of 200 over that time: 0.5 * 200
            // * 25. With a muzzle speed of 300 and body_vel[2] of -100, the reach is 400 * 5 +
            // 2500 = 4500.
            const float reach = (tube_muzzle_speed(d.tube_length[k]) - s.body_vel[2]) * 5.0f + 2500.0f;
            s.torpedo_reach = std::max(s.torpedo_reach, reach);
        }
    }
    float fuel = 0;
    for (int k = 0; k < capacity::tanks; ++k)
        if (d.tank_fuel_type[k] != 0) fuel += d.tank_fuel[k];
    d.mass = d.empty_mass + d.payload + fuel;
    s.input[IN_LATERAL] = s.input[IN_VERTICAL] = s.input[IN_LONGITUDINAL] = 0;
}

namespace {

// Highest weapon slot of a kind whose axis lies within 1 degree of the nose; -1 when none.
int nose_weapon(const ShipDesign& d, int kind) {
    for (int k = capacity::weapons - 1; k >= 0; --k)
        if (d.weapon_type[k] == kind && std::hypot(d.weapon_pitch[k], d.weapon_heading[k]) < 1.0f) return k;
    return -1;
}

void player_controls(ShipState& s, const ShipDesign& d) {
    static constexpr int axis_function[4] = {1, 2, 3, 4};  // pitch, roll, yaw, throttle
    static constexpr int input_word[4] = {IN_PITCH, IN_ROLL, IN_YAW, IN_THROTTLE};
    // An axis that has not moved leaves its input alone, so the last stick or throttle setting
    // holds between steps.
    for (int a = 0; a < 4; ++a)
        if (joy_moved[axis_function[a]]) s.input[input_word[a]] = joy_controls[a];
    if (s.weapon_slot < 0 || s.weapon_slot >= capacity::weapons) s.weapon_slot = 0;
    const int slot = s.weapon_slot;
    // The press is read every step whatever the slot holds, so a press made with a laser
    // selected never launches a torpedo later, when the tube is selected.
    const int held = JOY_fire_held();
    const int pressed = JOY_fire_pressed();
    s.laser_on[slot] = d.weapon_type[slot] == WEAPON_LASER ? held : 0;
    if (d.weapon_type[slot] == WEAPON_TORPEDO && pressed == 1) launch_torpedo(0, slot);
}

void enemy_controls(int i, ShipState& s, const ShipDesign& d) {
    s.timed_command = 0;
    s.target_kind = TARGET_SHIP;
    s.target_index = 0;
    s.input[IN_THROTTLE] = 0;
    const float E = s.torpedoes_left < 1 ? 0.75f * s.laser_reach : 0.5f * s.torpedo_reach;
    const float away[3] = {-s.target_rel_vel[0], -s.target_rel_vel[1], -s.target_rel_vel[2]};
    float u[3];
    world_to_body(s.attitude_trig, away, u);
    const float closing = -u[2];
    const float dist = s.target_distance;
    auto set = [&](int code, int reverse) {
        s.timed_command = code;
        s.reverse_mode = reverse;
        s.input[IN_THROTTLE] = 1;
    };
    // The last matching test wins, so closing speed outranks range: below 200 the ship drives
    // forward even when near, above 400 it brakes. Between those speeds range decides: with E at
    // 4000, a distance of 1500 is under 2000 and it backs away.
    if (E / 2 > dist) set(CMD_BACKWARD, 1);
    if (dist > E / 2) set(CMD_FORWARD, 0);
    if (closing < 200) set(CMD_FORWARD, 0);
    if (closing > 400) set(CMD_BACKWARD, 1);
    s.input[IN_LATERAL] = u[0] < 0 ? 1.0f : -1.0f;
    s.input[IN_VERTICAL] = u[1] < 0 ? 1.0f : -1.0f;
    // The rate term damps the swing onto the target: 5 degrees off and growing by 10 per second
    // gives -0.5 - 0.2 = -0.7.
    s.input[IN_PITCH] = -0.1f * std::clamp(s.target_elevation, -90.0f, 90.0f) -
                        0.02f * std::clamp(s.target_elevation_rate, -180.0f, 180.0f);
    s.input[IN_YAW] = -0.1f * std::clamp(s.target_azimuth, -90.0f, 90.0f) -
                      0.02f * std::clamp(s.target_azimuth_rate, -180.0f, 180.0f);
    // The target's apparent radius; 90 degrees when its distance is not yet known (0).
    const float apparent = std::atan2(ship_designs[s.target_index].bounding_radius, dist) * deg_per_rad;
    const float off_nose = std::hypot(s.target_azimuth, s.target_elevation);
    if (off_nose < apparent && dist < s.laser_reach) {
        const int k = nose_weapon(d, WEAPON_LASER);
        if (k >= 0) s.laser_on[k] = 1;
    }
    // No shot is taken at 2000 or nearer, which is the radius of blast(); that blast does not
    // spare the ship that launched the torpedo.
    if (dist >= 0 && dist <= s.torpedo_reach && off_nose < 10 && sim_random() < 0.05 && dist > 2000) {
        const int k = nose_weapon(d, WEAPON_TORPEDO);
        if (k >= 0) launch_torpedo(i, k);
    }
}

}  // namespace

void controls(int i) {
    ShipState& s = ships[i];
    const ShipDesign& d = ship_designs[i];
    if (i == 0) {
        player_controls(s, d);
    } else if (s.is_enemy && !s.destroyed) {
        enemy_controls(i, s, d);
    }
    // Placed after the control branches so that it overrides whatever they set, for the player
    // too.
    if (s.destroyed) {
        s.input[IN_THROTTLE] = 0;
        s.timed_command = 0;
        for (int& on : s.laser_on) on = 0;
    }
}

void target_figures(int i) {
    ShipState& s = ships[i];
    target_vector(s.target_kind, s.target_index, s.target_rel_pos, s.target_rel_vel, &s.target_distance,
                  s.pos[0], s.pos[1], s.pos[2], s.vel);
    float b[3];
    world_to_body(s.attitude_trig, s.target_rel_pos, b);
    // A target dead ahead reads 0, and one 100 up and 1000 ahead reads about -5.7 degrees. The
    // reverse pair reads 0 for a target dead astern.
    const float elevation = std::atan2(-b[1], -b[2]) * deg_per_rad;
    const float azimuth = std::atan2(-b[0], -b[2]) * deg_per_rad;
    s.target_reverse[0] = std::atan2(b[1], b[2]) * deg_per_rad;
    s.target_reverse[1] = std::atan2(b[0], b[2]) * deg_per_rad;
    const float dt = time_step;
    if (dt > 0) {
        // Must run before the stored angles are overwritten below, since the rate is the change
        // since the last step.
        s.target_elevation_rate = (elevation - s.target_elevation) / dt;
        s.target_azimuth_rate = (azimuth - s.target_azimuth) / dt;
    }
    s.target_elevation = elevation;
    s.target_azimuth = azimuth;
}

void timed_command(int i) {
    ShipState& s = ships[i];
    switch (s.timed_command) {
        case CMD_FORWARD: s.input[IN_LONGITUDINAL] = -1; break;
        case CMD_BACKWARD: s.input[IN_LONGITUDINAL] = 1; break;  // the throttle cut follows in stage 5
        case CMD_RIGHT: s.input[IN_LATERAL] = 1; break;
        case CMD_LEFT: s.input[IN_LATERAL] = -1; break;
        case CMD_UP: s.input[IN_VERTICAL] = 1; break;
        case CMD_DOWN: s.input[IN_VERTICAL] = -1; break;
        default: break;
    }
    // Tested after the input is set, so a command whose time has just run out still acts in this
    // step.
    if (sim_time > s.timed_command_until) s.timed_command = 0;
}

}  // namespace traj
