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

void octo_body(ShipDesign& d, const char* name, Vec loc, float w, float h, float l, bool dock) {
    const int p = add_part(d, PART_OCTO_BODY, name, loc);
    d.part_size[p][0] = w, d.part_size[p][1] = h, d.part_size[p][2] = l;
    d.part_dock[p] = dock;
}

void cylinder(ShipDesign& d, const char* name, Vec loc, float radius, float semi_length, float pitch, bool caps) {
    const int p = add_part(d, PART_PLAIN_CYLINDER, name, loc);
    d.part_radius[p] = radius;
    d.part_semi_length[p] = semi_length;
    d.part_pitch[p] = pitch;
    d.part_endcap[p] = caps;
}

void wing(ShipDesign& d, const char* name, Vec loc, float w, float h, float l, float roll) {
    const int p = add_part(d, PART_WING, name, loc);
    d.part_size[p][0] = w, d.part_size[p][1] = h, d.part_size[p][2] = l;
    d.part_roll[p] = roll;
}

void bridge(ShipDesign& d, const char* name, Vec loc, float radius, float semi_length) {
    const int p = add_part(d, PART_BRIDGE, name, loc);
    d.part_radius[p] = radius;
    d.part_semi_length[p] = semi_length;
}

void girder(ShipDesign& d, const char* name, Vec loc, float separation, float semi_length, float heading) {
    const int p = add_part(d, PART_FULL_GIRDER, name, loc);
    d.part_separation[p] = separation;
    d.part_semi_length[p] = semi_length;
    d.part_radius[p] = 0.1f * separation;
    d.part_heading[p] = heading;
    d.part_tunnel[p] = 1;
}

void semi_sphere(ShipDesign& d, const char* name, Vec loc, float radius, float pitch) {
    const int p = add_part(d, PART_SEMI_SPHERE, name, loc);
    d.part_radius[p] = radius;
    d.part_pitch[p] = pitch;
}

void engine(ShipDesign& d, int slot, int kind, int dir, float thrust, Vec loc) {
    d.engine_type[slot] = kind;
    d.engine_dir[slot] = dir;
    d.engine_thrust[slot] = thrust;
    d.engine_isp[slot] = engine_kinds[kind].default_isp;
    set3(d.engine_loc[slot], loc);
}

// Eight trio thrusters, one at each corner of the box of half sizes (a, b, c); each pushes
// towards the ship on all three axes, so together they turn and slide the ship every way.
void corner_trios(ShipDesign& d, int kind, float thrust, float a, float b, float c) {
    for (int code = 0; code < 8; ++code) {
        const Vec at = {(code & 1) ? a : -a, (code & 2) ? b : -b, (code & 4) ? c : -c};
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

constexpr int resist_o_jet = 7, water_rocket = 4, gas_core = 5, liquid_hydrogen = 2, plasma = 9;

}  // namespace

void design_hornet(ShipDesign& d) {
    d.view_point[0] = 0, d.view_point[1] = 1.2f, d.view_point[2] = -5.0f;
    octo_body(d, "fuselage", {0, 0, 0}, 2.4f, 1.8f, 12.0f, false);
    bridge(d, "canopy", {0, 1.0f, -4.0f}, 0.9f, 1.5f);
    wing(d, "left wing", {-3.2f, 0, 2.0f}, 4.0f, 0.25f, 4.5f, 0);
    wing(d, "right wing", {3.2f, 0, 2.0f}, 4.0f, 0.25f, 4.5f, 0);
    cylinder(d, "left engine pod", {-1.6f, 0, 5.5f}, 0.7f, 1.5f, 0, true);
    cylinder(d, "right engine pod", {1.6f, 0, 5.5f}, 0.7f, 1.5f, 0, true);
    semi_sphere(d, "nose cone", {0, 0, -6.0f}, 1.1f, 0);

    corner_trios(d, resist_o_jet, 20000, 1.6f, 1.0f, 5.0f);
    engine(d, 10, water_rocket, THRUST_MAIN_FORWARD, 250000, {-1.6f, 0, 7.0f});
    engine(d, 11, water_rocket, THRUST_MAIN_FORWARD, 250000, {1.6f, 0, 7.0f});
    engine(d, 12, water_rocket, THRUST_MAIN_REVERSE, 100000, {0, 0, -6.0f});
    tank(d, 0, water_rocket, 0.8f, 3.0f, {-0.8f, 0, 1.5f});
    tank(d, 1, water_rocket, 0.8f, 3.0f, {0.8f, 0, 1.5f});

    laser(d, 0, {0, -0.6f, -6.5f}, 5000);
    torpedo_tube(d, 1, {0, -0.9f, -5.0f}, 5.0f);
    d.torpedo_count = 12;

    stability(d, {60.0f, 0.1f, 20.0f, 0.5f, 20000.0f, 400.0f, 0.2f, 1.0f});
    masses(d, 12000, 1000);
}

void design_agamemnon(ShipDesign& d) {
    d.view_point[0] = 0, d.view_point[1] = 9.0f, d.view_point[2] = -38.0f;
    octo_body(d, "hull", {0, 0, 0}, 14.0f, 10.0f, 80.0f, true);
    octo_body(d, "command deck", {0, 7.0f, -30.0f}, 8.0f, 4.0f, 14.0f, false);
    bridge(d, "bridge", {0, 9.5f, -36.0f}, 3.0f, 4.0f);
    girder(d, "port girder", {-10.0f, 0, 10.0f}, 3.0f, 30.0f, 0);
    girder(d, "starboard girder", {10.0f, 0, 10.0f}, 3.0f, 30.0f, 0);
    cylinder(d, "port engine", {-10.0f, 0, 42.0f}, 4.0f, 6.0f, 0, true);
    cylinder(d, "starboard engine", {10.0f, 0, 42.0f}, 4.0f, 6.0f, 0, true);
    cylinder(d, "dorsal engine", {0, 6.0f, 42.0f}, 4.0f, 6.0f, 0, true);
    cylinder(d, "ventral engine", {0, -6.0f, 42.0f}, 4.0f, 6.0f, 0, true);
    semi_sphere(d, "prow", {0, 0, -40.0f}, 6.0f, 0);
    wing(d, "port radiator", {-12.0f, 0, 20.0f}, 10.0f, 0.4f, 20.0f, 0);
    wing(d, "starboard radiator", {12.0f, 0, 20.0f}, 10.0f, 0.4f, 20.0f, 0);

    corner_trios(d, plasma, 3000000, 7.0f, 5.0f, 38.0f);
    engine(d, 10, gas_core, THRUST_MAIN_FORWARD, 1500000, {-10.0f, 0, 48.0f});
    engine(d, 11, gas_core, THRUST_MAIN_FORWARD, 1500000, {10.0f, 0, 48.0f});
    engine(d, 12, gas_core, THRUST_MAIN_FORWARD, 1500000, {0, 6.0f, 48.0f});
    engine(d, 13, gas_core, THRUST_MAIN_FORWARD, 1500000, {0, -6.0f, 48.0f});
    engine(d, 14, gas_core, THRUST_MAIN_REVERSE, 1500000, {-6.0f, 0, -40.0f});
    engine(d, 15, gas_core, THRUST_MAIN_REVERSE, 1500000, {6.0f, 0, -40.0f});
    for (int k = 0; k < 2; ++k) tank(d, k, gas_core, 3.5f, 14.0f, {k == 0 ? -4.0f : 4.0f, 0, 8.0f});
    tank(d, 2, liquid_hydrogen, 2.5f, 6.0f, {0, 0, -14.0f});

    laser(d, 0, {-2.0f, -4.0f, -44.0f}, 8000);
    laser(d, 1, {2.0f, -4.0f, -44.0f}, 8000);
    torpedo_tube(d, 2, {-3.0f, 0, -42.0f}, 10.0f);
    torpedo_tube(d, 3, {3.0f, 0, -42.0f}, 10.0f);
    d.torpedo_count = 40;

    stability(d, {20.0f, 0.1f, 10.0f, 0.3f, 20000.0f, 250.0f, 0.1f, 1.0f});
    masses(d, 300000, 20000);
}

void design_default(ShipDesign& d) {
    d.view_point[0] = 0, d.view_point[1] = 1.5f, d.view_point[2] = -4.0f;
    cylinder(d, "body", {0, 0, 0}, 2.0f, 5.0f, 90.0f, true);
    bridge(d, "cabin", {0, 1.8f, -3.0f}, 1.0f, 1.5f);
    corner_trios(d, resist_o_jet, 15000, 2.0f, 2.0f, 4.5f);
    engine(d, 10, liquid_hydrogen, THRUST_MAIN_FORWARD, 200000, {0, 0, 5.5f});
    engine(d, 11, liquid_hydrogen, THRUST_MAIN_REVERSE, 60000, {0, 0, -5.5f});
    tank(d, 0, liquid_hydrogen, 1.6f, 4.0f, {0, 0, 1.0f});
    laser(d, 0, {0, -1.0f, -5.5f}, 3000);
    stability(d, {40.0f, 0.1f, 10.0f, 0.5f, 20000.0f, 250.0f, 0.2f, 1.0f});
    masses(d, 10000, 500);
}
