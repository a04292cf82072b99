// Ship design record: the memory image of a ship file, word for word, and the ship-file loader/saver.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Common/GenC/capacities.h"

inline constexpr int part_name_length = 150;
inline constexpr int design_words = 35784;

// Engine kinds (also the fuel kinds of tanks); only codes 0-12 are valid.
inline constexpr int engine_kind_count = 13;
// Thrust directions 0-13 are manoeuvring thrusters, 14 and 15 the main engines.
inline constexpr int thrust_dir_count = 16;
inline constexpr int THRUST_MAIN_FORWARD = 14;
inline constexpr int THRUST_MAIN_REVERSE = 15;

// Part kinds.
inline constexpr int PART_SINGLE_GIRDER = 1, PART_FULL_GIRDER = 2, PART_OCTO_BODY = 3,
                     PART_PLAIN_CYLINDER = 4, PART_TAPER_CYLINDER = 5, PART_SEMI_SPHERE = 6,
                     PART_BRIDGE = 7, PART_WING = 8, PART_BIODOME = 9, PART_SPOKES = 10;

// Weapon kinds.
inline constexpr int WEAPON_NONE = 0, WEAPON_LASER = 1, WEAPON_TORPEDO = 2;
inline constexpr int weapon_kind_count = 3;

inline constexpr int ship_file_type = 13;
inline constexpr int ship_file_version = 2;
inline constexpr int SHIP_FILE_LOAD = 998;
inline constexpr int SHIP_FILE_SAVE = 999;

struct EngineKindInfo {
    const char* name;
    float default_isp;      // s
    float default_density;  // kg/m^3
};
extern const EngineKindInfo engine_kinds[engine_kind_count];
extern const char* const thrust_dir_names[thrust_dir_count];
extern const char* const weapon_kind_names[weapon_kind_count];

struct ShipDesign {
    int byte_order_flag;  // 0 when written; any value but 0 and 2 marks the other byte order
    float view_point[3];
    float hud_frame[4];
    int engine_type[capacity::engine_slots];
    float engine_isp[capacity::engine_slots];
    float engine_thrust[capacity::engine_slots];
    int engine_dir[capacity::engine_slots];
    float engine_vector[capacity::engine_slots][3];
    float engine_loc[capacity::engine_slots][3];
    int tank_fuel_type[capacity::tanks];
    float tank_density[capacity::tanks];
    float tank_length[capacity::tanks];
    float tank_radius[capacity::tanks];
    float tank_loc[capacity::tanks][3];
    float tank_max_fuel[capacity::tanks];
    float tank_fuel[capacity::tanks];
    int part_type[capacity::parts];
    float part_loc[capacity::parts][3];
    float part_size[capacity::parts][3];
    float part_pitch[capacity::parts];
    float part_heading[capacity::parts];
    float part_roll[capacity::parts];
    float part_semi_length[capacity::parts];
    float part_separation[capacity::parts];
    float part_radius[capacity::parts];
    float part_lon_taper[capacity::parts];
    float part_lat_taper[capacity::parts];
    float part_sphere_radius[capacity::parts];
    std::int32_t reserved_parts_a[4000];  // not interpreted; kept as loaded
    int part_tunnel[capacity::parts];
    int part_dock[capacity::parts];
    int part_endcap[capacity::parts];
    int part_clear[capacity::parts];
    int part_spoke_count[capacity::parts];
    std::int32_t reserved_parts_b[2000];
    char part_name[capacity::parts][part_name_length];
    int weapon_type[capacity::weapons];
    std::int32_t reserved_weapons_a[10];
    float weapon_loc[capacity::weapons][3];
    float weapon_pitch[capacity::weapons];
    float weapon_heading[capacity::weapons];
    float weapon_roll[capacity::weapons];
    float laser_range[capacity::weapons];
    float tube_length[capacity::weapons];
    std::int32_t reserved_weapons_b[100];
    int torpedo_count;
    // Stability augmentation group.
    float max_rate_roll;
    float sas_gain_roll;
    float max_rate_pitch;
    float sas_gain_pitch;
    float max_rate_yaw;
    float sas_gain_yaw;
    float max_drift_lat;
    float drift_arrest_lat;
    float drift_arrest_limit_lat;
    float max_drift_vert;
    float drift_arrest_vert;
    float drift_arrest_limit_vert;
    float max_drift_long;
    float drift_arrest_long;
    float drift_arrest_limit_long;
    float max_speed_main;
    float speed_arrest_main;
    float rotation_share;
    float empty_mass;
    float max_payload;
    float payload;
    float max_mass;
    float mass;
    float inertia_factor[3];  // about x (pitch), y (yaw), z (roll), m^2
    float max_hull;
    float semi_extent[3];
    float bounding_radius;
    float hud_centre[4];
};

// The record is the file body: its layout is the file format.
static_assert(sizeof(ShipDesign) == design_words * 4);
#define ASTRELLE_DESIGN_WORD(field, word) static_assert(offsetof(ShipDesign, field) == (word) * 4)
ASTRELLE_DESIGN_WORD(view_point, 1);
ASTRELLE_DESIGN_WORD(engine_type, 8);
ASTRELLE_DESIGN_WORD(engine_dir, 68);
ASTRELLE_DESIGN_WORD(engine_loc, 148);
ASTRELLE_DESIGN_WORD(tank_fuel_type, 208);
ASTRELLE_DESIGN_WORD(tank_fuel, 288);
ASTRELLE_DESIGN_WORD(part_type, 298);
ASTRELLE_DESIGN_WORD(part_size, 2298);
ASTRELLE_DESIGN_WORD(part_sphere_radius, 7798);
ASTRELLE_DESIGN_WORD(part_tunnel, 12298);
ASTRELLE_DESIGN_WORD(part_spoke_count, 14298);
ASTRELLE_DESIGN_WORD(part_name, 16798);
ASTRELLE_DESIGN_WORD(weapon_type, 35548);
ASTRELLE_DESIGN_WORD(weapon_loc, 35568);
ASTRELLE_DESIGN_WORD(tube_length, 35638);
ASTRELLE_DESIGN_WORD(torpedo_count, 35748);
ASTRELLE_DESIGN_WORD(max_rate_roll, 35749);
ASTRELLE_DESIGN_WORD(rotation_share, 35766);
ASTRELLE_DESIGN_WORD(empty_mass, 35767);
ASTRELLE_DESIGN_WORD(mass, 35771);
ASTRELLE_DESIGN_WORD(max_hull, 35775);
ASTRELLE_DESIGN_WORD(bounding_radius, 35779);
ASTRELLE_DESIGN_WORD(hud_centre, 35780);
#undef ASTRELLE_DESIGN_WORD

// Slot 0 is the player's design; ship i flies design i.
extern ShipDesign ship_designs[capacity::ships];

// Mode 998 loads ship_file_paths[slot] (falling back to "default.spa"), mode 999 saves it.
// Returns 1 when a load ran or a save succeeded, 0 when a save failed (the user has been told).
int ship_file_io(int mode, int slot);
// 1 while slot's design came from the shared "default.spa": its own file could not be read (the
// path then names the default), or the default itself was loaded (as a later run does after such a
// fallback, the path having been kept). A load of another file or a successful save clears it.
extern int design_from_shared_default[capacity::ships];
// 1 when a save of slot's design would write other bytes than its file holds (or the file cannot
// be read); the words that the flight itself writes into the record (the fuel, payload, mass and
// hull strength of the flight, the head-up display's frame and centre) count as the file's.
int design_differs_from_file(int slot);

// Validates the codes of a design (fatal on a bad one) and derives thrust vectors, extents,
// inertia and bounding radius.
void check_ship_design(int slot);
void check_ship_design(ShipDesign& d);
float design_fuel_mass(int slot);

// Record-level helpers behind the loader, shared with tests and tools.
// Word classes of the record.
inline constexpr int WORD_FLOAT = 0, WORD_INT = 1, WORD_CHARS = 2, WORD_RESERVED = 3;
int design_word_class(int word);
// Reverses the bytes of every int and float word; the part names keep their byte order.
void swap_design_words(ShipDesign& d);
// Makes a freshly loaded record safe to use: names terminated, every value the designer edits held to
// the limits of its field (design_fields.h), the other floats made finite (0), weapon kinds known.
void sanitize_design(ShipDesign& d);
