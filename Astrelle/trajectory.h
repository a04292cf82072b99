// The physics step of a ship: controls, enemy logic, timed commands, stability augmentation,
// thrusters and fuel, attitude, gravity and touchdown, motion, lasers, torpedoes and damage.
#pragma once

#include "Common/GenC/capacities.h"

// One time step of ship slot i (a present ship below ship_count).
void ship_physics_step(int i);

// Timed thruster command (380..385) for `seconds` of simulated time.
void set_ship_command(int ship, int code, double seconds);

// Relative position and velocity of a world object (class 0) or ship (class 1) seen from an
// observer; an unknown class or index leaves both outputs as they were. The distance is always
// the length of rel_pos.
void target_vector(int target_class, int index, float rel_pos[3], float rel_vel[3], float* distance,
                   long double x, long double y, long double z, const float observer_vel[3]);

// 1 (and best lowered) when direction (dx, dy, dz) lies closer to the line of sight of heading and
// pitch (degrees) than best, measured as the root of the squared angle differences.
int target_cone_test(float dx, float dy, float dz, float heading, float pitch, float* best);

// Brings value into [low, high] by whole spans; unchanged when the span is 0.
float wrap_into_range(float value, float low, float high);

// The weapon axis of the given length, in ship axes.
void weapon_direction(int ship, int slot, float* x, float* y, float* z, float length);
// Launches the next torpedo from a tube; nothing when none are left or the ship is destroyed.
void launch_torpedo(int ship, int slot);
// Beam of `slot` against a box; on a hit cuts the beam at the entry and returns 1.
int beam_hits_box(int ship, int slot, const float centre[3], const float half[3], const float trig[6],
                  float coarse_radius);

// Rotations between ship and world axes, from a ship's attitude_trig.
void body_to_world(const float trig[6], const float in[3], float out[3]);
void world_to_body(const float trig[6], const float in[3], float out[3]);
// Quaternion of roll, pitch and heading (radians).
void euler_to_quaternion(float roll, float pitch, float heading, float q[4]);

// Muzzle speed of a tube of the given length (10,000 m/s^2 along the tube).
float tube_muzzle_speed(float tube_length);

// Physical constants as the unit-constant table keeps them.
inline constexpr float gravity_accel = 9.7982788f;       // m/s^2
inline constexpr float light_speed = 299792448.0f;       // m/s
inline constexpr float deg_per_rad = 57.2957764f;
inline constexpr float rad_per_deg = 0.0174532942f;
inline constexpr double earth_radius = 6378145.0;        // m
inline constexpr double earth_mu = 3.986012e14;          // m^3/s^2

// Timer flags read by the step: 0.1 s (laser hits) and 0.05 s (destruction).
inline constexpr int TIMER_TENTH = 6;
inline constexpr int TIMER_TWENTIETH = 7;

// Flight controls from the joystick and the fire state shared with the space bar.
#include "Common/JoyNetSoundHard/hl_joy.h"
