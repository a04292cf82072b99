// Design check: validates the codes of a design and derives its thrust vectors, extents,
// inertia factors and bounding radius.
#include <algorithm>
#include <cmath>

#include "Astrelle/ship_design.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"

namespace {

constexpr long double pi = 3.14159274L;  // as kept in the unit constants
constexpr float inertia_floor = 1e-4f;   // m^2: keeps the rotation step finite for tiny designs

void bad_code(const char* text, int line) {
    MACIBM_alert(current_window, text, "", "", "", ALERT_FATAL, "init", line);
}

// Codes 0..7 are diagonals with one sign bit per axis: 5 is binary 101 and gives (-1, 1, -1), a
// vector longer than 1. Codes from 8 up index the single-axis table, so the caller must keep them
// within it.
void thrust_vector(int dir, float out[3]) {
    if (dir <= 7) {
        out[0] = (dir & 1) ? -1.0f : 1.0f;
        out[1] = (dir & 2) ? -1.0f : 1.0f;
        out[2] = (dir & 4) ? -1.0f : 1.0f;
        return;
    }
    static constexpr float singles[8][3] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0},
                                            {0, 0, -1}, {0, 0, 1}, {0, 0, -1}, {0, 0, 1}};
    for (int k = 0; k < 3; ++k) out[k] = singles[dir - 8][k];
}

long double part_area(const ShipDesign& d, int p) {
    const long double r = d.part_radius[p], L = d.part_semi_length[p], S = d.part_separation[p];
    const long double w = d.part_size[p][0], h = d.part_size[p][1], l = d.part_size[p][2];
    switch (d.part_type[p]) {
        case PART_SINGLE_GIRDER: return 2 * pi * r * L;
        case PART_FULL_GIRDER: return 8 * S * L;
        case PART_OCTO_BODY: return (4 * w + 4 * h) * l;
        case PART_PLAIN_CYLINDER: return 2 * pi * r * L;
        case PART_TAPER_CYLINDER: return 2 * pi * r * L;
        case PART_SEMI_SPHERE: return 2 * pi * r * r;
        // Half sphere plus cylinder, so the two areas add up.
        case PART_BRIDGE: return 2 * pi * r * r + 2 * pi * r * L;
        case PART_WING: return 2 * (h * l + w * l + w * h);
        case PART_BIODOME: return 2 * pi * r * r;
        case PART_SPOKES: return 2 * pi * r * r * d.part_spoke_count[p];
        // An unknown type has no area and adds nothing to the inertia, but its location still
        // widens the extents.
        default: return 0;
    }
}

}  // namespace

// Validates every code first, then rewrites the derived fields from scratch, so it can be repeated
// after each edit. The structure is weighted by surface area, the fuel by tank capacity.
void check_ship_design(ShipDesign& d) {
    for (int j = 0; j < capacity::engine_slots; ++j)
        if (d.engine_type[j] < 0 || d.engine_type[j] >= engine_kind_count) bad_code("Out of bounds engine type!", 294);
    for (int k = 0; k < capacity::tanks; ++k)
        if (d.tank_fuel_type[k] < 0 || d.tank_fuel_type[k] >= engine_kind_count) bad_code("Out of bounds fuel type!", 295);
    for (int j = 0; j < capacity::engine_slots; ++j)
        if (d.engine_dir[j] < 0 || d.engine_dir[j] >= thrust_dir_count) bad_code("Out of bounds engine dir!", 296);
    // Only reached when the alerts return (they never do outside tests); keep the table lookups safe.
    for (int j = 0; j < capacity::engine_slots; ++j)
        thrust_vector(std::clamp(d.engine_dir[j], 0, thrust_dir_count - 1), d.engine_vector[j]);

    // A small starting size keeps a design without parts from having zero extents.
    d.semi_extent[0] = d.semi_extent[1] = d.semi_extent[2] = 0.01f;
    long double A = 0, Pp = 0, Py = 0, Pr = 0, F = 0, Tp = 0, Ty = 0, Tr = 0;
    for (int p = 0; p < capacity::parts; ++p) {
        if (d.part_type[p] == 0) continue;
        const long double a = part_area(d, p);
        // A negative area (negative sizes in a file) has no equivalent sphere.
        const long double e = a > 0 ? std::sqrt(a / (4 * pi)) : 0;
        const long double x = d.part_loc[p][0], y = d.part_loc[p][1], z = d.part_loc[p][2];
        A += a;
        // Squared distance from the pitch axis, which runs along x, plus e * e for the part's own
        // size. The next two lines do the same for yaw and roll.
        Pp += a * (e * e + y * y + z * z);
        Py += a * (e * e + z * z + x * x);
        Pr += a * (e * e + x * x + y * y);
        d.semi_extent[0] = std::max(d.semi_extent[0], static_cast<float>(std::fabs(x) + e));
        d.semi_extent[1] = std::max(d.semi_extent[1], static_cast<float>(std::fabs(y) + e));
        d.semi_extent[2] = std::max(d.semi_extent[2], static_cast<float>(std::fabs(z) + e));
    }
    for (int k = 0; k < capacity::tanks; ++k) {
        if (d.tank_fuel_type[k] == 0) continue;
        // Uses the capacity, not the fuel on board, so the factors do not change as tanks empty.
        const long double m = d.tank_max_fuel[k], r = d.tank_radius[k];
        const long double x = d.tank_loc[k][0], y = d.tank_loc[k][1], z = d.tank_loc[k][2];
        F += m;
        Tp += m * (r * r + y * y + z * z);
        Ty += m * (r * r + z * z + x * x);
        Tr += m * (r * r + x * x + y * y);
    }
    const long double total = F + d.payload + d.empty_mass;
    // The fuel's share of the full mass: 300 of fuel, 100 payload and 600 empty mass give 0.3.
    const long double s = total > 0 ? F / total : 0;
    const long double sx = d.semi_extent[0], sy = d.semi_extent[1], sz = d.semi_extent[2];
    // Designs without parts or without tanks have a zero divisor here and contribute 0.
    auto quotient = [](long double num, long double den) { return den != 0 ? num / den : 0.0L; };
    // Weights the fuel's mean against the structure's, which is averaged with the extents. With s
    // 0.3, means of 10 and 20 and squared extents summing to 30, the result is 3 + 0.7 * 0.5 * 50
    // = 20.5.
    const long double ip = s * quotient(Tp, F) + (1 - s) * 0.5L * (quotient(Pp, A) + sy * sy + sz * sz);
    const long double iy = s * quotient(Ty, F) + (1 - s) * 0.5L * (quotient(Py, A) + sx * sx + sz * sz);
    const long double ir = s * quotient(Tr, F) + (1 - s) * 0.5L * (quotient(Pr, A) + sx * sx + sy * sy);
    auto floored = [](long double v) {
        const float f = static_cast<float>(v);
        // Finiteness is tested first because a comparison with NaN cannot be relied on to pick the
        // floor.
        return std::isfinite(f) ? std::max(f, inertia_floor) : inertia_floor;
    };
    d.inertia_factor[0] = floored(ip);
    d.inertia_factor[1] = floored(iy);
    d.inertia_factor[2] = floored(ir);
    // Half the diagonal of the extents box: 3, 4 and 12 give 13. set_camera derives its closest
    // orbit distance from it.
    d.bounding_radius = static_cast<float>(std::sqrt(sx * sx + sy * sy + sz * sz));
}

// A slot outside the table is ignored without an alert.
void check_ship_design(int slot) {
    if (slot < 0 || slot >= capacity::ships) return;
    check_ship_design(ship_designs[slot]);
}

// Counts the fuel now in the tanks, skipping unused ones. An invalid slot gives 0, which looks the
// same as a ship with no fuel.
float design_fuel_mass(int slot) {
    if (slot < 0 || slot >= capacity::ships) return 0;
    const ShipDesign& d = ship_designs[slot];
    long double sum = 0;
    for (int k = 0; k < capacity::tanks; ++k)
        if (d.tank_fuel_type[k] != 0) sum += d.tank_fuel[k];
    return static_cast<float>(sum);
}
