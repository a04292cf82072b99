// Ship flight state: one record per ship slot, and the restart of a flight.
#pragma once

#include "Common/GenC/capacities.h"

// Input, augment and command words.
inline constexpr int IN_PITCH = 0, IN_ROLL = 1, IN_YAW = 2, IN_THROTTLE = 3, IN_LATERAL = 4,
                     IN_VERTICAL = 5, IN_LONGITUDINAL = 6;
inline constexpr int control_words = 7;

// Axis blocks: moment/rate are roll, pitch, yaw; euler is pitch, heading, roll; vel/pos x, y, z.
inline constexpr int AX_ROLL = 0, AX_PITCH = 1, AX_YAW = 2;
inline constexpr int EU_PITCH = 0, EU_HEADING = 1, EU_ROLL = 2;

// attitude_trig words.
inline constexpr int TRIG_SIN_HEADING = 0, TRIG_COS_HEADING = 1, TRIG_SIN_PITCH = 2, TRIG_COS_PITCH = 3,
                     TRIG_SIN_ROLL = 4, TRIG_COS_ROLL = 5;

inline constexpr int TARGET_OBJECT = 0, TARGET_SHIP = 1;
inline constexpr int TORP_NONE = 0, TORP_LAUNCHED = 1, TORP_ARMED = 2, TORP_SPENT = 3;

// Timed thruster commands.
inline constexpr int CMD_FORWARD = 380, CMD_BACKWARD = 381, CMD_RIGHT = 382, CMD_LEFT = 383, CMD_UP = 384,
                     CMD_DOWN = 385;

inline constexpr int failure_flags = 32;

struct ShipState {
    int stab_aug_on;
    int reverse_mode;
    int is_enemy;
    float input[control_words];
    float augment[control_words];
    float command[control_words];
    int timed_command;
    double timed_command_until;  // sim_time after which the command lapses
    float thruster_force[capacity::engine_slots][3];
    int firing_latch[capacity::engine_slots];
    float body_force[3];
    float world_force[3];
    float accel[3];
    float body_vel[3];
    float attitude[4];  // q0 (scalar), q1, q2, q3
    float moment[3];    // roll L, pitch M, yaw N (N m)
    float rate[3];      // roll P, pitch Q, yaw R (rad/s)
    float euler[3];     // pitch, heading, roll (deg)
    float vel[3];
    long double pos[3];  // extended precision: smooth motion far from the origin
    float prograde_angles[2];
    float retrograde_angles[2];
    float flight_path[2];
    float attitude_trig[6];
    float speed;
    float light_ratio;
    float mass_ratio;
    float g_load;
    float altitude;
    float vertical_speed;
    float orbital_speed;
    float spin_radius;
    float spin_rate;
    float spin_tilt;
    float spin_angle;
    int weapon_slot;
    int destroyed;
    int present;
    float hull;
    double destroyed_at;
    int failure[failure_flags];
    int laser_on[capacity::weapons];
    float beam_start[capacity::weapons][3];
    float beam_end[capacity::weapons][3];
    int target_kind;
    int target_index;
    float target_rel_pos[3];
    float target_rel_vel[3];
    float target_distance;
    float target_elevation;
    float target_elevation_rate;
    float target_azimuth;
    float target_azimuth_rate;
    float target_reverse[2];
    float laser_reach;
    float torpedo_reach;
    int torpedoes_left;
    int torp_state[capacity::torpedoes];
    int torp_target_kind[capacity::torpedoes];
    int torp_target_index[capacity::torpedoes];
    float torp_rel_pos[capacity::torpedoes][3];
    float torp_rel_vel[capacity::torpedoes][3];
    float torp_distance[capacity::torpedoes];
    float torp_pos[capacity::torpedoes][3];
    float torp_vel[capacity::torpedoes][3];
    float torp_spin_rate[capacity::torpedoes];
    float torp_spin_angle[capacity::torpedoes];
    float torp_life[capacity::torpedoes];
};

extern ShipState ships[capacity::ships];

// Puts ships 0 to ship_count - 1 back to their start: at rest, full tanks, payload, hull and
// torpedoes, the others scattered round the player; clears the effect ring; requests the forward
// cockpit view.
void restart_flight();
// ship_count kept within 1..9, as every loop over the ships uses it.
int ships_in_flight();
