// Readable design code for the three ships the program ships with.
#include "tools/ships/ship_designs_lib.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float pi = 3.14159274f;

struct Vec {
    float x, y, z;
};

void set3(float out[3], Vec v) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }

int free_part(const ShipDesign& d) {
    for (int p = 0; p < capacity::parts; ++p)
        if (d.part_type[p] == 0) return p;
    return -1;
}

int add_part(ShipDesign& d, int kind, const char* name, Vec loc) {
    const int p = free_part(d);
    d.part_type[p] = kind;
    set3(d.part_loc[p], loc);
    std::strncpy(d.part_name[p], name, part_name_length - 1);
    d.part_lon_taper[p] = 1;
    d.part_lat_taper[p] = 1;
    return p;
}

// The record holds an octo body's half width, half height and half length (the model draws
// it from -size to +size on each axis); the helper takes the whole dimensions.
void octo_body(ShipDesign& d, const char* name, Vec loc, float width, float height, float length, float lon_taper,
               float lat_taper) {
    const int p = add_part(d, PART_OCTO_BODY, name, loc);
    d.part_size[p][0] = width / 2, d.part_size[p][1] = height / 2, d.part_size[p][2] = length / 2;
    d.part_lon_taper[p] = lon_taper;
    d.part_lat_taper[p] = lat_taper;
}

// A cylinder along the ship's z axis.
void cylinder(ShipDesign& d, const char* name, Vec loc, float radius, float length, bool caps) {
    const int p = add_part(d, PART_PLAIN_CYLINDER, name, loc);
    d.part_radius[p] = radius;
    d.part_semi_length[p] = length / 2;
    d.part_endcap[p] = caps;
}

enum class Side { left, right, up, down };

// A wing is drawn as a slab rising from its root at part_loc: part_size holds the half
// thickness, the span and the half chord, and it stands upright until rolled. Rolling it by
// -90 or +90 degrees lays it out to the left or right; `cant` tilts it up from there.
void wing(ShipDesign& d, const char* name, Vec root, float span, float chord, float thickness, Side side,
          float cant = 0) {
    const int p = add_part(d, PART_WING, name, root);
    d.part_size[p][0] = thickness / 2, d.part_size[p][1] = span, d.part_size[p][2] = chord / 2;
    switch (side) {
        case Side::left: d.part_roll[p] = -90 + cant; break;
        case Side::right: d.part_roll[p] = 90 - cant; break;
        case Side::up: d.part_roll[p] = cant; break;
        case Side::down: d.part_roll[p] = 180 + cant; break;
    }
}

// A bridge (canopy or command deck) along z, its ends tapered, its middle glazed.
void bridge(ShipDesign& d, const char* name, Vec loc, float radius, float length, float lon_taper, float lat_taper) {
    const int p = add_part(d, PART_BRIDGE, name, loc);
    d.part_radius[p] = radius;
    d.part_semi_length[p] = length / 2;
    d.part_lon_taper[p] = lon_taper;
    d.part_lat_taper[p] = lat_taper;
}

// A truss along z, or along x when `across` is set.
void girder(ShipDesign& d, const char* name, Vec loc, float separation, float length, bool across, bool tunnel) {
    const int p = add_part(d, PART_FULL_GIRDER, name, loc);
    d.part_separation[p] = separation;
    d.part_semi_length[p] = length / 2;
    d.part_radius[p] = 0.1f * separation;
    d.part_heading[p] = across ? 90.0f : 0.0f;
    d.part_tunnel[p] = tunnel;
}

// A single beam along z: gun barrels, antennae.
void beam(ShipDesign& d, const char* name, Vec loc, float half_width, float length) {
    const int p = add_part(d, PART_SINGLE_GIRDER, name, loc);
    d.part_radius[p] = half_width;
    d.part_semi_length[p] = length / 2;
}

// A dome's pole points along +z (aft) as drawn; a nose or an intake turns it to face forward.
void dome(ShipDesign& d, const char* name, Vec loc, float radius, bool facing_forward) {
    const int p = add_part(d, PART_SEMI_SPHERE, name, loc);
    d.part_radius[p] = radius;
    d.part_heading[p] = facing_forward ? 180.0f : 0.0f;
}

void engine(ShipDesign& d, int slot, int kind, int dir, float thrust, Vec loc) {
    d.engine_type[slot] = kind;
    d.engine_dir[slot] = dir;
    d.engine_thrust[slot] = thrust;
    d.engine_isp[slot] = engine_kinds[kind].default_isp;
    set3(d.engine_loc[slot], loc);
}

// Eight trio thrusters, one at each corner of the box of half sizes (a, b) between z_front and
// z_rear; each pushes towards the ship on all three axes, so together they turn and slide the
// ship every way.
void corner_trios(ShipDesign& d, int kind, float thrust, float a, float b, float z_front, float z_rear) {
    for (int code = 0; code < 8; ++code) {
        const Vec at = {(code & 1) ? a : -a, (code & 2) ? b : -b, (code & 4) ? z_rear : z_front};
        engine(d, code, kind, code, thrust, at);
    }
}

void tank(ShipDesign& d, int slot, int fuel_kind, float radius, float length, Vec loc) {
    d.tank_fuel_type[slot] = fuel_kind;
    d.tank_density[slot] = engine_kinds[fuel_kind].default_density;
    d.tank_radius[slot] = radius;
    d.tank_length[slot] = length;
    set3(d.tank_loc[slot], loc);
    const float volume = pi * radius * radius * length + 4.0f / 3.0f * pi * radius * radius * radius;
    d.tank_max_fuel[slot] = d.tank_density[slot] * volume;
    d.tank_fuel[slot] = d.tank_max_fuel[slot];
}

void laser(ShipDesign& d, int slot, Vec loc, float range) {
    d.weapon_type[slot] = WEAPON_LASER;
    set3(d.weapon_loc[slot], loc);
    d.laser_range[slot] = range;
}

void torpedo_tube(ShipDesign& d, int slot, Vec loc, float length) {
    d.weapon_type[slot] = WEAPON_TORPEDO;
    set3(d.weapon_loc[slot], loc);
    d.tube_length[slot] = length;
}

struct Handling {
    float max_rate, rate_gain;          // deg/s, share per deg/s
    float max_drift, drift_gain, drift_limit;
    float max_speed, speed_gain;
    float rotation_share;
};

void stability(ShipDesign& d, const Handling& h) {
    d.max_rate_roll = d.max_rate_pitch = d.max_rate_yaw = h.max_rate;
    d.sas_gain_roll = d.sas_gain_pitch = d.sas_gain_yaw = h.rate_gain;
    d.max_drift_lat = d.max_drift_vert = d.max_drift_long = h.max_drift;
    d.drift_arrest_lat = d.drift_arrest_vert = d.drift_arrest_long = h.drift_gain;
    d.drift_arrest_limit_lat = d.drift_arrest_limit_vert = d.drift_arrest_limit_long = h.drift_limit;
    d.max_speed_main = h.max_speed;
    d.speed_arrest_main = h.speed_gain;
    d.rotation_share = h.rotation_share;
}

void masses(ShipDesign& d, float empty, float payload) {
    d.empty_mass = empty;
    d.max_payload = payload;
    d.payload = payload;
    float fuel = 0;
    for (int k = 0; k < capacity::tanks; ++k)
        if (d.tank_fuel_type[k] != 0) fuel += d.tank_max_fuel[k];
    d.max_mass = empty + payload + fuel;
    d.mass = d.max_mass;
}

constexpr int resist_o_jet = 7, water_rocket = 4, gas_core = 5, liquid_hydrogen = 2, magnetoplasma = 12;

}  // namespace

// Forward is -z. Each view point stands clear of the own hull by more than the cockpit pass's 1 m
// near plane in all eight cockpit directions, high enough over the canopy that the nose shows
// below the horizon ahead. The chase camera sits 1.5 bounding radii behind the ship with a 10 m near plane,
// so each design keeps its engines and their flames within 1.5 R - 10 m of its origin; the wing
// panels and tip rails are parts of their own so that the design check's extents (part centres
// plus their equal-area radii) reach out to the real wing tips.

void design_hornet(ShipDesign& d) {
    d.view_point[0] = 0, d.view_point[1] = 2.1f, d.view_point[2] = -6.0f;
    octo_body(d, "fuselage", {0, 0, -2.5f}, 2.6f, 2.0f, 19.0f, 0.6f, 0.35f);
    dome(d, "radome", {0, 0, -12.0f}, 0.45f, true);
    bridge(d, "canopy", {0, 0.95f, -5.6f}, 0.65f, 3.6f, 0.55f, 0.3f);
    wing(d, "left wing", {-1.2f, -0.2f, 1.2f}, 5.6f, 6.0f, 0.3f, Side::left);
    wing(d, "right wing", {1.2f, -0.2f, 1.2f}, 5.6f, 6.0f, 0.3f, Side::right);
    wing(d, "left outer wing", {-6.7f, -0.2f, 1.9f}, 3.2f, 3.4f, 0.2f, Side::left);
    wing(d, "right outer wing", {6.7f, -0.2f, 1.9f}, 3.2f, 3.4f, 0.2f, Side::right);
    cylinder(d, "left tip rail", {-10.0f, -0.2f, 0.6f}, 0.22f, 3.0f, true);
    cylinder(d, "right tip rail", {10.0f, -0.2f, 0.6f}, 0.22f, 3.0f, true);
    cylinder(d, "left engine pod", {-1.9f, 0.0f, 2.25f}, 0.75f, 5.5f, true);
    cylinder(d, "right engine pod", {1.9f, 0.0f, 2.25f}, 0.75f, 5.5f, true);
    wing(d, "left fin", {-1.0f, 0.8f, 4.2f}, 2.6f, 3.0f, 0.16f, Side::up, -12.0f);
    wing(d, "right fin", {1.0f, 0.8f, 4.2f}, 2.6f, 3.0f, 0.16f, Side::up, 12.0f);
    beam(d, "laser barrel", {0, -0.3f, -13.0f}, 0.09f, 4.0f);
    cylinder(d, "torpedo tube", {0, -0.75f, -9.0f}, 0.3f, 2.4f, true);

    corner_trios(d, resist_o_jet, 20000, 1.3f, 1.0f, -5.0f, 5.0f);
    engine(d, 10, water_rocket, THRUST_MAIN_FORWARD, 250000, {-1.9f, 0.0f, 5.0f});
    engine(d, 11, water_rocket, THRUST_MAIN_FORWARD, 250000, {1.9f, 0.0f, 5.0f});
    engine(d, 12, water_rocket, THRUST_MAIN_REVERSE, 50000, {-1.9f, 0.0f, -0.5f});
    engine(d, 13, water_rocket, THRUST_MAIN_REVERSE, 50000, {1.9f, 0.0f, -0.5f});
    tank(d, 0, water_rocket, 0.6f, 4.0f, {-0.6f, -0.1f, 0.0f});
    tank(d, 1, water_rocket, 0.6f, 4.0f, {0.6f, -0.1f, 0.0f});

    laser(d, 0, {0, -0.3f, -15.0f}, 5000);
    torpedo_tube(d, 1, {0, -0.75f, -10.2f}, 5.0f);
    d.torpedo_count = 12;

    stability(d, {60.0f, 0.1f, 20.0f, 0.5f, 20000.0f, 400.0f, 0.2f, 1.0f});
    masses(d, 12000, 1000);
}

// The warship a first run puts against the hornet. Its lasers reach 4 km, short of the hornet's
// laser and torpedoes, and sit close to its centre line, so that a beam aimed with the nose meets a
// thin fighter whatever its roll. It carries no torpedoes: one blast ends the hornet, and the fight
// is to be learnt. The corner trios turn it fast enough to hold its aim, and burn little enough to
// keep it hunting for the whole of a long fight.
void design_agamemnon(ShipDesign& d) {
    d.view_point[0] = 0, d.view_point[1] = 16.0f, d.view_point[2] = 4.0f;
    octo_body(d, "hull", {0, 0, 0}, 24.0f, 16.0f, 120.0f, 0.8f, 0.6f);
    dome(d, "prow", {0, 0, -60.0f}, 5.0f, true);
    octo_body(d, "superstructure", {0, 10.0f, 18.0f}, 10.0f, 6.0f, 26.0f, 0.7f, 0.6f);
    bridge(d, "bridge", {0, 14.0f, 10.0f}, 2.5f, 10.0f, 0.6f, 0.4f);
    girder(d, "forward spar", {0, 0, -20.0f}, 2.0f, 30.0f, true, false);
    girder(d, "aft spar", {0, 0, 30.0f}, 2.0f, 30.0f, true, false);
    octo_body(d, "port sponson", {-17.0f, 0, 10.0f}, 8.0f, 8.0f, 80.0f, 0.8f, 0.5f);
    octo_body(d, "starboard sponson", {17.0f, 0, 10.0f}, 8.0f, 8.0f, 80.0f, 0.8f, 0.5f);
    wing(d, "port radiator", {-17.0f, 4.0f, 14.0f}, 12.0f, 30.0f, 0.5f, Side::up);
    wing(d, "starboard radiator", {17.0f, 4.0f, 14.0f}, 12.0f, 30.0f, 0.5f, Side::up);
    wing(d, "keel", {0, -8.0f, 20.0f}, 6.0f, 40.0f, 0.6f, Side::down);
    cylinder(d, "engine block", {0, 0, 56.0f}, 7.0f, 8.0f, true);
    beam(d, "port laser", {-1.5f, -1.5f, -63.0f}, 0.4f, 12.0f);
    beam(d, "starboard laser", {1.5f, -1.5f, -63.0f}, 0.4f, 12.0f);
    cylinder(d, "port sensor pod", {-17.0f, 0, -32.0f}, 1.2f, 6.0f, true);
    cylinder(d, "starboard sensor pod", {17.0f, 0, -32.0f}, 1.2f, 6.0f, true);

    corner_trios(d, magnetoplasma, 6000000, 12.0f, 8.0f, -50.0f, 50.0f);
    engine(d, 10, gas_core, THRUST_MAIN_FORWARD, 1500000, {-17.0f, 0, 50.0f});
    engine(d, 11, gas_core, THRUST_MAIN_FORWARD, 1500000, {17.0f, 0, 50.0f});
    engine(d, 12, gas_core, THRUST_MAIN_FORWARD, 1500000, {-3.5f, 0, 60.0f});
    engine(d, 13, gas_core, THRUST_MAIN_FORWARD, 1500000, {3.5f, 0, 60.0f});
    engine(d, 14, gas_core, THRUST_MAIN_REVERSE, 1500000, {-17.0f, 0, -30.0f + 3.0f});
    engine(d, 15, gas_core, THRUST_MAIN_REVERSE, 1500000, {17.0f, 0, -30.0f + 3.0f});
    for (int k = 0; k < 2; ++k) tank(d, k, gas_core, 3.5f, 14.0f, {k == 0 ? -4.0f : 4.0f, 0, 8.0f});
    tank(d, 2, liquid_hydrogen, 2.5f, 6.0f, {0, 0, -14.0f});

    laser(d, 0, {-1.5f, -1.5f, -69.0f}, 4000);
    laser(d, 1, {1.5f, -1.5f, -69.0f}, 4000);

    stability(d, {20.0f, 0.1f, 10.0f, 0.3f, 20000.0f, 250.0f, 0.1f, 1.0f});
    masses(d, 300000, 20000);
}

void design_default(ShipDesign& d) {
    d.view_point[0] = 0, d.view_point[1] = 3.75f, d.view_point[2] = -5.7f;
    cylinder(d, "body", {0, 0, -2.5f}, 2.2f, 14.0f, true);
    dome(d, "nose", {0, 0, -9.5f}, 2.2f, true);
    bridge(d, "cabin", {0, 2.1f, -5.5f}, 1.1f, 4.0f, 0.6f, 0.5f);
    girder(d, "cross beam", {0, 0, 1.0f}, 0.8f, 9.0f, true, false);
    cylinder(d, "left engine pod", {-5.0f, 0, 0.75f}, 1.4f, 6.5f, true);
    cylinder(d, "right engine pod", {5.0f, 0, 0.75f}, 1.4f, 6.5f, true);
    dome(d, "left pod nose", {-5.0f, 0, -2.5f}, 1.4f, true);
    dome(d, "right pod nose", {5.0f, 0, -2.5f}, 1.4f, true);
    corner_trios(d, resist_o_jet, 15000, 2.2f, 2.2f, -4.5f, 4.5f);
    engine(d, 10, liquid_hydrogen, THRUST_MAIN_FORWARD, 50000, {-5.0f, 0, 4.0f});
    engine(d, 11, liquid_hydrogen, THRUST_MAIN_FORWARD, 50000, {5.0f, 0, 4.0f});
    engine(d, 12, liquid_hydrogen, THRUST_MAIN_REVERSE, 40000, {0, 0, -11.7f});
    tank(d, 0, liquid_hydrogen, 1.6f, 6.0f, {0, 0, -2.5f});
    laser(d, 0, {0, -1.0f, -11.5f}, 3000);
    stability(d, {40.0f, 0.1f, 10.0f, 0.5f, 20000.0f, 250.0f, 0.2f, 1.0f});
    masses(d, 10000, 500);
}
