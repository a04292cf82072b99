// Stages of the ship physics step, shared between the trajectory units.
#pragma once

#include "Astrelle/init_ships.h"
#include "Astrelle/ship_design.h"

namespace traj {

// The mass the physics divides by: never below 1 kg, whatever a design file says.
float physics_mass(const ShipDesign& d);
int ship_slots_in_flight();

void reaches_mass_inputs(int i);  // stage 1
void controls(int i);             // stage 2
void target_figures(int i);       // stage 3
void timed_command(int i);        // stage 4
void augmentation(int i);         // stage 5
void thrusters(int i);            // stage 6
void rotation(int i);             // stage 7
// Stage 8; returns false when a hard touchdown restarted the flight.
bool planet(int i, float gravity_accel_out[3]);
void translation(int i, const float gravity[3]);  // stage 9
void spin_wheel(int i);           // stage 10
void destruction(int i);          // stage 11
void figures(int i);              // stage 12
void lasers(int i);               // stage 13
void torpedoes(int i);            // stage 14

// The object-hit scans (plain or through the world index) as the weapons use them.
void laser_hits_objects(int i, int k);
bool inside_any_asteroid(const float p[3]);
void blast_objects(const float p[3]);

}  // namespace traj
