// The designer's number fields: the format of each and the limits within which it holds the record
// word it edits. The one table serves both the designer, which draws every field from it, and the
// ship-file reader, which holds each value read to the field that edits it: a value outside them
// would show wrongly and be saved back as it came.
#pragma once

#include <cstddef>
#include <span>

struct ShipDesign;

struct FieldLimits {
    int digits = 0, decimals = 0;
    // In the record's units (N, kg, m, degrees). The thrust and mass fields switch to kN and Mg, so
    // their digits count thousands at the top of their range.
    float lo = 0, hi = 0;
};

// The fields of the Parts tab after the location and the angles, by part kind.
enum class PartField {
    semi_length, radius, separation, size_x, size_y, size_z, lon_taper, lat_taper, sphere_radius,
    spoke_count, tunnel, dock, endcap, clear
};
inline constexpr int part_field_count = 14;
struct PartFieldFormat {
    PartField field;
    FieldLimits limits;  // the check boxes (tunnel, dock, endcap, clear) hold 0 or 1
};
// The fields of part kind 1..10 in the order the tab shows them; none for any other kind.
std::span<const PartFieldFormat> part_kind_fields(int kind);

// The field that edits the record word at `word`, an address inside d (a part's fields follow its
// kind); nullptr for a word that no field edits: codes, names, derived figures, a flight's state.
const FieldLimits* design_field_limits(const ShipDesign& d, const void* word);

// Holds every value of d to the limits of the field that edits it; a value that is not a number
// takes the field's lower limit, a check box holds 0 or 1. A part word that its kind shows in no
// field is held to the widest field of any kind that edits it.
void hold_to_design_fields(ShipDesign& d);
