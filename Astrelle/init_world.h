// The world of a flight: the object table, the effect ring, the planet, the builders and the
// per-frame world step.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Common/GenC/capacities.h"

// Object kinds. FIELD is a build code only: field members are stored as ASTEROID.
inline constexpr int OBJ_FREE = 0, OBJ_HOOP = 1, OBJ_TARGET = 2, OBJ_ASTEROID = 3, OBJ_COMET = 4,
                     OBJ_FIELD = 5, OBJ_PLANET = 6;

inline constexpr int mesh_ring_max = 10;
inline constexpr int mesh_col_max = 30;

struct WorldObject {
    int kind;
    float radius;
    float half_size[3];
    float pos[3];
    float vel[3];
    float rot_rate[3];  // deg/s; drive angle[2], angle[0], angle[1] in that order
    float angle[3];     // deg
    // sin/cos of -angle[1], -angle[0], -angle[2]: turn world vectors into the object's own axes.
    float angle_trig[6];
    int mesh_rows;  // index of the last ring (1..9)
    int mesh_cols;  // index of the last column (3..29)
    float mesh_vertex[mesh_ring_max][mesh_col_max][3];
    float mesh_normal[mesh_ring_max][mesh_col_max][3];
    float mesh_texcoord[mesh_ring_max][mesh_col_max][2];
    float pole_vertex[2][3];
    float pole_normal[2][3];
    float pole_texcoord[2][2];
};

extern WorldObject world_objects[capacity::world_objects];
extern int world_object_count;

// The planet: at most one is active; its mesh is indexed by longitude and latitude + 90 in degrees
// (filled at even indices only).
extern int planet_present;
extern int planet_index;
extern float planet_mesh[361][181][3];
extern float planet_normals[361][181][3];
// Light direction: azimuth and elevation in degrees.
extern float sun_angles[2];

// Effects: a ring of short-lived explosions and hits; the 101st overwrites the oldest.
inline constexpr int EFFECT_TORPEDO_BLAST = 1, EFFECT_ASTEROID_BURST = 2, EFFECT_SHIP_HIT = 3,
                     EFFECT_SHIP_DESTROYED = 4, EFFECT_SHIP_REMOVED = 5;
inline constexpr int effect_kind_count = 6;
struct VisualEffect {
    int kind;
    float age;
    float pos[3];
    float vel[3];
};
extern VisualEffect effects[capacity::effects];
extern int effect_next;
extern const float effect_lifetime[effect_kind_count];  // s, by kind
extern const float effect_size[effect_kind_count];      // m, by kind

// Uniform in [0, 1) from the system generator, never seeded: every run draws the same sequence.
inline double sim_random() { return std::rand() * (1.0 / 2147483648.0); }

// Builders. Sizes below 1 m and a full table stop the program with a fatal alert.
void build_hoop(int kind, float x, float y, float z, float angle0, float angle1, float angle2, float size);
void build_planet(float x, float y, float z, float radius);
void build_asteroid(int type, float x, float y, float z, float vx, float vy, float vz, float size);
// Bounds the random-walk placement of a field member.
inline constexpr int field_walk_attempts = 1000;
// The walk's overlap test: true when some slot below `slot` (whatever its kind) lies within
// 1.1 x (R + its radius) of the slot's position on all three axes. Indexed, so that its cost does
// not grow with the object count; with use_world_index off it scans every lower slot.
bool field_member_overlaps(int slot, float R);

int add_effect(int kind, float x, float y, float z, float vx, float vy, float vz);

// Moves and spins every object and ages the effects by one time step.
void world_step();
// Sets an object's angle_trig from its angles.
void set_object_trig(WorldObject& o);

// The clear of the region reader and the random courses: count 0, no planet, every slot free,
// sun_angles (45, -45).
void clear_world();
// The start-up clear: every object record, the effect ring, the planet block and sun_angles zeroed.
void clear_world_tables();
// Free slots left in the object table.
inline int world_free_slots() { return capacity::world_objects - world_object_count; }

// ---- Index over the static objects ---------------------------------------------------------------
// Targets and asteroids that do not move are kept in a grid so that beams, torpedoes and blasts test
// only nearby objects; moving and very large ones are always tested. The candidate lists are
// supersets of the objects the exact tests can hit, in slot order, so results equal a plain scan.
extern bool use_world_index;       // off: the callers scan every slot
extern std::uint32_t world_generation;  // bumped by every builder and clear
// Call after changing positions, velocities or kinds of objects outside the builders.
inline void world_objects_changed() { ++world_generation; }
// The builders' form: the change was only new slots written at the end of the table.
void world_objects_appended();
// Positions or radii of existing slots may have changed (the world step moves objects).
void field_overlap_forget();

// Slots of kind 2 or 3 whose tests a beam from a to b could pass, ascending.
const std::vector<int>& world_segment_candidates(const float a[3], const float b[3]);
// Slots of kind 2 or 3 whose centres could lie within half on every axis of centre, ascending.
const std::vector<int>& world_box_candidates(const float centre[3], float half);
// Slots of kind 2 or 3 whose radius-cube could contain p (any order).
const std::vector<int>& world_point_candidates(const float p[3]);
