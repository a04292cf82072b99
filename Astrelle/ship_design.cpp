// Ship design record and the ship file: load with the "default.spa" fallback, save, byte order.
#include "Astrelle/ship_design.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Astrelle/app_state.h"
#include "Astrelle/design_fields.h"
#include "Common/Files/io_utils.h"
#include "Common/GenH/hl_string.h"

// Keeps the ship design records in memory and moves them to and from disk as raw images of the
// struct. A load presets a few fields, reads over the record, puts the words into native byte
// order, sanitizes them and then has check_ship_design validate and derive the rest, in that
// order. A save writes the same bytes back. The word ranges below tell the swap and the sanitizer
// how to treat each 4-byte word, so they must follow the layout of ShipDesign.
ShipDesign ship_designs[capacity::ships];
int design_from_shared_default[capacity::ships] = {};

// Indexed by engine kind code, so the order of the rows is part of the file format.
const EngineKindInfo engine_kinds[engine_kind_count] = {
    {"none", 0, 0},
    {"solid rocket booster", 269, 1350},
    {"liquid Oxygen and Hydrogen", 455, 359.6f},
    {"solid core nuclear thermal drive", 900, 70},
    {"nuclear water rocket", 2000, 1000},
    {"gas core nuclear thermal drive", 5000, 70},
    {"Orion drive", 40000, 19050},
    {"resist o jet", 600, 1000},
    {"arc jet", 1200, 682.1f},
    {"plasma thruster", 5000, 8370},
    {"ion thruster", 8000, 8370},
    {"field emission drive", 13000, 7310},
    {"magnetoplasma rocket", 30000, 70},
};

const char* const thrust_dir_names[thrust_dir_count] = {
    "trio: for_low_lft", "trio: for_low_rgt", "trio: for_upp_lft", "trio: for_upp_rgt",
    "trio: aft_low_lft", "trio: aft_low_rgt", "trio: aft_upp_lft", "trio: aft_upp_rgt",
    "thruster up",       "thruster down",     "thruster left",     "thruster right",
    "thruster fore",     "thruster aft",      "main engine forwards", "main engine reverse",
};

const char* const weapon_kind_names[weapon_kind_count] = {"none", "fixed laser", "torpedo"};

namespace {


struct WordRange {
    int first, last;  // inclusive
};

// Each range covers whole int fields: 8-27 is engine_type (20 slots), 12298-14797 the five int
// arrays of 500 parts from part_tunnel to part_spoke_count. A field added or moved in the struct
// needs its range changed here, or its words are taken for floats.
constexpr WordRange int_ranges[] = {{0, 0},         {8, 27},       {68, 87},      {208, 217},
                                    {298, 797},     {12298, 14797}, {35548, 35557}, {35748, 35748}};
constexpr WordRange reserved_ranges[] = {{8298, 12297}, {14798, 16797}, {35558, 35567}, {35648, 35747}};
// 500 names of 150 bytes are 75000 bytes, or 18750 words: 16798 to 35547.
constexpr WordRange name_range = {16798, 35547};

std::uint32_t* record_words(ShipDesign& d) { return reinterpret_cast<std::uint32_t*>(&d); }

}  // namespace

int design_word_class(int word) {
    if (word >= name_range.first && word <= name_range.last) return WORD_CHARS;
    for (const auto& r : reserved_ranges)
        if (word >= r.first && word <= r.last) return WORD_RESERVED;
    for (const auto& r : int_ranges)
        if (word >= r.first && word <= r.last) return WORD_INT;
    // Float is the default, so a word in none of the tables ends up here.
    return WORD_FLOAT;
}

void swap_design_words(ShipDesign& d) {
    std::uint32_t* w = record_words(d);
    for (int i = 0; i < design_words; ++i) {
        if (i == name_range.first) {
            // The loop's own increment then steps to the first word after the names, 35548.
            i = name_range.last;  // names are bytes: their order is the text
            continue;
        }
        w[i] = __builtin_bswap32(w[i]);
    }
}

void sanitize_design(ShipDesign& d) {
    for (auto& name : d.part_name) name[part_name_length - 1] = '\0';
    // What the designer edits is held to its fields, so that it shows as it is and a save keeps it
    // there; the other floats (derived or flight figures) only need to be numbers.
    hold_to_design_fields(d);
    // Walking the record by words reaches each float field without naming it; ints, names and
    // reserved words are skipped, as their bits could look like a NaN.
    std::uint32_t* w = record_words(d);
    for (int i = 0; i < design_words; ++i) {
        if (design_word_class(i) != WORD_FLOAT) continue;
        float f;
        std::memcpy(&f, &w[i], sizeof f);
        if (!std::isfinite(f)) std::memset(&w[i], 0, sizeof f);
    }
    // Other readers index the weapon-kind table by this code; an unknown kind is no weapon.
    for (int& k : d.weapon_type)
        if (k < 0 || k >= weapon_kind_count) k = WEAPON_NONE;
}

namespace {

int load_design(int slot) {
    ShipDesign& d = ship_designs[slot];
    // The flag must start at 0: if neither file opens, a value left from an earlier load could
    // otherwise trigger a swap of a record already in native order.
    d.byte_order_flag = 0;
    d.empty_mass = 1.0f;
    d.semi_extent[0] = d.semi_extent[1] = d.semi_extent[2] = 1.0f;
    d.rotation_share = 1.0f;

    std::string path = ship_file_paths[slot];
    int opened = open_for_read(path, FILE_TYPE_SHIP, SHIP_FILE_VERSION, 0);
    design_from_shared_default[slot] = !opened || path == spaceships_folder + "default.spa" ? 1 : 0;
    if (!opened) {
        check_text_length(spaceships_folder);
        check_text_length("default.spa");
        std::string fallback = spaceships_folder + "default.spa";
        check_text_length(fallback);
        // The slot's path itself is replaced, so a later save of this slot writes to the default's
        // name.
        strcpy_checked(fallback, ship_file_paths[slot]);
        path = fallback;
        opened = open_for_read(path, FILE_TYPE_SHIP, SHIP_FILE_VERSION, 0);
    }
    if (opened) {
        // A shorter file (an older layout) fills only the leading words; the rest keep their values.
        std::ifstream& in = current_read_stream();
        in.read(reinterpret_cast<char*>(&d), sizeof(ShipDesign));
        // A short read leaves the shared stream in a failed state; clearing it before and after
        // the close lets the next reader start clean.
        in.clear();
        in.close();
        in.clear();
    }
    // A 2 in native order is left alone, while a 2 stored in the other order reads as 33554432 and
    // causes the swap. This has to come before sanitize_design, which would judge swapped floats
    // by the wrong values.
    if (d.byte_order_flag != 0 && d.byte_order_flag != 2) swap_design_words(d);
    sanitize_design(d);
    check_ship_design(slot);
    design_reload_pending[slot] = 0;
    // Also reached when neither file opened; the slot then keeps its previous contents apart from
    // the presets above.
    return 1;
}

int save_design(int slot) {
    ShipDesign& d = ship_designs[slot];
    std::string path = ship_file_paths[slot];
    if (!open_for_write(path, FILE_TYPE_SHIP, SHIP_FILE_VERSION)) return 0;
    d.byte_order_flag = 0;
    // The record goes out as raw memory, so the host's byte order becomes the file's.
    static_assert(std::endian::native == std::endian::little, "ship files are written little-endian");
    write_stream.write(reinterpret_cast<const char*>(&d), sizeof(ShipDesign));
    // A failed write or close keeps the previous file and design_changed; close_for_write tells the user.
    if (!close_for_write()) return 0;
    design_changed = 0;
    design_from_shared_default[slot] = 0;
    return 1;
}

}  // namespace

int design_differs_from_file(int slot) {
    if (slot < 0 || slot >= capacity::ships) return 1;
    std::string path = ship_file_paths[slot];
    convert_path(path);
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    constexpr std::size_t header_bytes = 5;
    // The header is the letter 'i' and a 4-byte version. A missing file gives an empty vector and
    // fails the size test first, which also keeps file[0] in bounds.
    if (file.size() != header_bytes + sizeof(ShipDesign) || file[0] != 'i') return 1;
    std::int32_t version = 0;
    // The version starts at offset 1, which is unaligned for an int, hence the copy.
    std::memcpy(&version, file.data() + 1, sizeof version);
    if (version != SHIP_FILE_VERSION) return 1;

    auto stored = std::make_unique<ShipDesign>();
    std::memcpy(stored.get(), file.data() + header_bytes, sizeof(ShipDesign));
    // The comparison works on a copy, so the live design stays untouched; the copy takes the flag
    // a save would write and the file's own values for the words the flight changes.
    auto written = std::make_unique<ShipDesign>(ship_designs[slot]);
    written->byte_order_flag = 0;
    std::memcpy(written->tank_fuel, stored->tank_fuel, sizeof stored->tank_fuel);
    written->payload = stored->payload;
    written->mass = stored->mass;
    written->max_hull = stored->max_hull;
    std::memcpy(written->hud_frame, stored->hud_frame, sizeof stored->hud_frame);
    std::memcpy(written->hud_centre, stored->hud_centre, sizeof stored->hud_centre);
    // Bytes are compared, not values: 0.0 and -0.0 count as a difference, and so does a stored
    // flag other than 0.
    return std::memcmp(written.get(), stored.get(), sizeof(ShipDesign)) != 0 ? 1 : 0;
}

int ship_file_io(int mode, int slot) {
    // Both helpers index the per-slot arrays unchecked and rely on this test.
    if (slot < 0 || slot >= capacity::ships) return 0;
    if (mode == SHIP_FILE_LOAD) return load_design(slot);
    if (mode == SHIP_FILE_SAVE) return save_design(slot);
    return 0;
}
