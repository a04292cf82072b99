// The designer's number fields and their limits, by the record words they edit.
#include "Astrelle/design_fields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "Astrelle/ship_design.h"

namespace {

// A plain loop, so that the limits below can be constants; an n of 0 gives 1, which leaves a field
// without decimals undivided.
constexpr double power_of_ten(int n) {
    double p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// A digit-wheel field: 0 to all nines, or plus and minus all nines when signed; `thousands` for the
// fields that show kN or Mg from 9.99e8 on.
constexpr FieldLimits digit_field(int digits, int decimals, bool is_signed, double thousands = 1) {
    // All nines, moved right by the decimals: 4 digits with 1 decimal give 9999 / 10 = 999.9, and
    // 3 digits with 2 give 9.99. The work is done in double and rounded to float only at the end.
    const auto max = static_cast<float>((power_of_ten(digits) - 1) / power_of_ten(decimals) * thousands);
    return {digits, decimals, is_signed ? -max : 0.0f, max};
}

constexpr FieldLimits location = digit_field(5, 0, true);
constexpr FieldLimits angle = digit_field(3, 0, true);
constexpr FieldLimits length = digit_field(5, 0, false);
constexpr FieldLimits tenths = digit_field(4, 1, false);  // 0 to 999.9
constexpr FieldLimits taper = digit_field(3, 2, false);
constexpr FieldLimits check_box = {0, 0, 0, 1};
constexpr FieldLimits count = {2, 0, 0, 99};
constexpr FieldLimits rate = digit_field(3, 0, false);
constexpr FieldLimits gain = digit_field(4, 3, false);
constexpr FieldLimits drift_limit = digit_field(5, 0, false);
// Ten digits times 1000, so the upper limit is close to 1e13.
constexpr FieldLimits thrust_or_mass = digit_field(10, 0, false, 1000);
constexpr FieldLimits tube = digit_field(3, 0, true);

using F = PartField;
// Each table lists the fields of one kind of part. The same word can have different limits from
// kind to kind: a radius reaches 99999 in a single girder but 999.9 in a full one.
constexpr PartFieldFormat single_girder[] = {{F::semi_length, length}, {F::radius, length}};
constexpr PartFieldFormat full_girder[] = {
    {F::semi_length, length}, {F::separation, tenths}, {F::radius, tenths}, {F::tunnel, check_box}};
constexpr PartFieldFormat octo_body[] = {{F::size_x, length},   {F::size_y, length},   {F::size_z, length},
                                         {F::lon_taper, taper}, {F::lat_taper, taper}, {F::dock, check_box}};
constexpr PartFieldFormat plain_cylinder[] = {{F::semi_length, length}, {F::radius, tenths}, {F::endcap, check_box}};
constexpr PartFieldFormat taper_cylinder[] = {{F::semi_length, length}, {F::radius, length}, {F::lon_taper, taper},
                                              {F::lat_taper, taper},    {F::clear, check_box}};
constexpr PartFieldFormat round_part[] = {{F::radius, length}};  // semi spheres and biodomes
constexpr PartFieldFormat bridge[] = {
    {F::semi_length, length}, {F::radius, length}, {F::lon_taper, taper}, {F::lat_taper, taper}};
constexpr PartFieldFormat wing[] = {{F::size_x, tenths}, {F::size_y, length}, {F::size_z, length}};
constexpr PartFieldFormat spokes[] = {{F::spoke_count, count},
                                      {F::semi_length, length},
                                      {F::separation, tenths},
                                      {F::radius, tenths},
                                      {F::sphere_radius, length}};

// The index is the part's type number, so the order must not change and a new kind belongs at the
// end, with the array size raised. Entry 0 is empty, and the round table serves both 6 and 9.
constexpr std::array<std::span<const PartFieldFormat>, 11> kinds = {
    std::span<const PartFieldFormat>{}, single_girder, full_girder, octo_body, plain_cylinder, taper_cylinder,
    round_part, bridge, wing, round_part, spokes};

// For a part word that its kind shows in no field: the widest field of any kind.
const std::array<FieldLimits, part_field_count>& widest_part_fields() {
    // Built once, on first use, by going through every kind's table. For the radius, 0 to 99999
    // wins over 0 to 999.9. A field that no table mentions would keep limits of 0 to 0, and
    // holding a design to them would wipe its word, so a new PartField needs an entry in some
    // table.
    static const std::array<FieldLimits, part_field_count> widest = [] {
        std::array<FieldLimits, part_field_count> w{};
        std::array<bool, part_field_count> seen{};
        for (const auto& fields : kinds)
            for (const PartFieldFormat& f : fields) {
                const auto i = static_cast<std::size_t>(f.field);
                if (!seen[i] || f.limits.hi - f.limits.lo > w[i].hi - w[i].lo) w[i] = f.limits;
                seen[i] = true;
            }
        return w;
    }();
    return widest;
}

// The fallback lets a word that the part's kind does not show keep any value that some other kind
// would accept, instead of being cut to a range that has no bearing on it.
const FieldLimits& part_field_limits(int kind, PartField field) {
    for (const PartFieldFormat& f : part_kind_fields(kind))
        if (f.field == field) return f.limits;
    return widest_part_fields()[static_cast<std::size_t>(field)];
}

// real words are floats, while whole and check words are ints; a check word is brought to 0 or 1
// instead of being clamped.
enum class Word { real, whole, check };

// A run of record words that one field, or one field per part, edits.
struct Span {
    std::size_t offset, bytes;
    Word word;
    FieldLimits limits;
    int part_field = -1;  // a part array: its limits follow each part's kind (part_size: three fields)
};

// sizeof takes in the whole member, so an array of any dimensions becomes a single run. Limits
// written with braces need parentheses round them in the table, because the preprocessor would
// split them at their commas.
#define FIELD(member, word, limits) Span{offsetof(ShipDesign, member), sizeof(ShipDesign::member), word, limits}
#define PART_FIELD(member, word, field) \
    Span{offsetof(ShipDesign, member), sizeof(ShipDesign::member), word, {}, static_cast<int>(field)}
// Only members listed here are limited; for others design_field_limits returns null and
// hold_to_design_fields leaves them alone. A listed member must consist of floats or ints matching
// its Word, since its bytes are read as such.
const Span spans[] = {
    FIELD(view_point, Word::real, location),
    FIELD(engine_isp, Word::real, digit_field(6, 1, false)),
    FIELD(engine_thrust, Word::real, thrust_or_mass),
    FIELD(engine_loc, Word::real, location),
    FIELD(tank_density, Word::real, digit_field(6, 1, false)),
    FIELD(tank_length, Word::real, length),
    FIELD(tank_radius, Word::real, length),
    FIELD(tank_loc, Word::real, location),
    FIELD(part_loc, Word::real, location),
    PART_FIELD(part_size, Word::real, PartField::size_x),
    FIELD(part_pitch, Word::real, angle),
    FIELD(part_heading, Word::real, angle),
    FIELD(part_roll, Word::real, angle),
    PART_FIELD(part_semi_length, Word::real, PartField::semi_length),
    PART_FIELD(part_separation, Word::real, PartField::separation),
    PART_FIELD(part_radius, Word::real, PartField::radius),
    PART_FIELD(part_lon_taper, Word::real, PartField::lon_taper),
    PART_FIELD(part_lat_taper, Word::real, PartField::lat_taper),
    PART_FIELD(part_sphere_radius, Word::real, PartField::sphere_radius),
    PART_FIELD(part_tunnel, Word::check, PartField::tunnel),
    PART_FIELD(part_dock, Word::check, PartField::dock),
    PART_FIELD(part_endcap, Word::check, PartField::endcap),
    PART_FIELD(part_clear, Word::check, PartField::clear),
    PART_FIELD(part_spoke_count, Word::whole, PartField::spoke_count),
    FIELD(weapon_loc, Word::real, location),
    FIELD(weapon_pitch, Word::real, angle),
    FIELD(weapon_heading, Word::real, angle),
    FIELD(weapon_roll, Word::real, angle),
    FIELD(laser_range, Word::real, digit_field(5, 0, true)),
    FIELD(tube_length, Word::real, tube),
    FIELD(torpedo_count, Word::whole, count),
    FIELD(max_rate_roll, Word::real, rate),
    FIELD(sas_gain_roll, Word::real, gain),
    FIELD(max_rate_pitch, Word::real, rate),
    FIELD(sas_gain_pitch, Word::real, gain),
    FIELD(max_rate_yaw, Word::real, rate),
    FIELD(sas_gain_yaw, Word::real, gain),
    FIELD(max_drift_lat, Word::real, rate),
    FIELD(drift_arrest_lat, Word::real, gain),
    FIELD(drift_arrest_limit_lat, Word::real, drift_limit),
    FIELD(max_drift_vert, Word::real, rate),
    FIELD(drift_arrest_vert, Word::real, gain),
    FIELD(drift_arrest_limit_vert, Word::real, drift_limit),
    FIELD(max_drift_long, Word::real, rate),
    FIELD(drift_arrest_long, Word::real, gain),
    FIELD(drift_arrest_limit_long, Word::real, drift_limit),
    FIELD(max_speed_main, Word::real, digit_field(4, 0, false)),
    FIELD(speed_arrest_main, Word::real, gain),
    FIELD(rotation_share, Word::real, (FieldLimits{3, 2, 0.01f, 1})),
    // The empty mass never reaches 0: the design check and the physics divide by the mass.
    FIELD(empty_mass, Word::real, (FieldLimits{10, 0, 1, 1e10f * 1000})),
    FIELD(max_payload, Word::real, thrust_or_mass),
    FIELD(max_mass, Word::real, thrust_or_mass),
    FIELD(semi_extent, Word::real, (FieldLimits{5, 0, 0.1f, 9999.9f})),
};
#undef FIELD
#undef PART_FIELD

// The field of the word at byte `offset` of span s in design d.
const FieldLimits& limits_at(const ShipDesign& d, const Span& s, std::size_t offset) {
    if (s.part_field < 0) return s.limits;
    // The offset gives the part and the axis. With three floats per part the stride is 12, so byte
    // 16 of part_size is part 1, axis 1, which is size_y. This needs size_x, size_y and size_z to
    // follow one another in PartField; arrays with one word per part always give axis 0.
    const std::size_t stride = s.bytes / capacity::parts;
    const std::size_t within = offset - s.offset;
    const auto part = static_cast<int>(within / stride);
    const auto axis = static_cast<int>(within % stride / sizeof(float));
    return part_field_limits(d.part_type[part], static_cast<PartField>(s.part_field + axis));
}

}  // namespace

// Kind 0, negative numbers and numbers past the table give an empty list, so a damaged part type
// never indexes outside it and its words fall back to the widest limits.
std::span<const PartFieldFormat> part_kind_fields(int kind) {
    return kind >= 1 && kind < static_cast<int>(kinds.size()) ? kinds[static_cast<std::size_t>(kind)]
                                                               : std::span<const PartFieldFormat>{};
}

// The word is identified by its address, so it must point into this very design and not into a
// copy. The result is null for an address outside it or in a member without limits. For a part
// word the answer follows the part's type at the time of the call, so it has to be asked for again
// after the type changes.
const FieldLimits* design_field_limits(const ShipDesign& d, const void* word) {
    const auto* base = reinterpret_cast<const char*>(&d);
    const auto* at = static_cast<const char*>(word);
    if (at < base || at >= base + sizeof(ShipDesign)) return nullptr;
    const auto offset = static_cast<std::size_t>(at - base);
    for (const Span& s : spans)
        if (offset >= s.offset && offset < s.offset + s.bytes) return &limits_at(d, s, offset);
    return nullptr;
}

void hold_to_design_fields(ShipDesign& d) {
    auto* base = reinterpret_cast<char*>(&d);
    for (const Span& s : spans) {
        // Stepping by the size of a float covers the int words too, as both take four bytes here.
        // The part types that choose the limits are not in the table, so they stay unchanged
        // during the pass.
        for (std::size_t offset = s.offset; offset < s.offset + s.bytes; offset += sizeof(float)) {
            const FieldLimits& l = limits_at(d, s, offset);
            if (s.word == Word::real) {
                float& v = *reinterpret_cast<float*>(base + offset);
                // The NaN test has to come first, since clamp compares and would hand a NaN
                // straight back. A NaN takes the lower limit, which is 1 for the empty mass, while
                // an infinity ends at the nearer limit.
                v = std::isnan(v) ? l.lo : std::clamp(v, l.lo, l.hi);
            } else {
                int& v = *reinterpret_cast<int*>(base + offset);
                // A check word of 7 becomes 1, and a spoke count of 250 becomes 99.
                v = s.word == Word::check ? (v != 0 ? 1 : 0)
                                          : std::clamp(v, static_cast<int>(l.lo), static_cast<int>(l.hi));
            }
        }
    }
}
