// The designer's Stab Aug, Mass and Weapons tabs.
#include <algorithm>
#include <cmath>
#include <string>

#include "Astrelle/app_state.h"
#include "Astrelle/design_fields.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_designer_internal.h"
#include "Common/GenC/constants.h"
#include "Common/Graph/hl_btn.h"

namespace {

// A figure of the Mass tab, or 0 where it has no finite value.
float finite_or_zero(double v) {
    // The test comes after the narrowing to float, so a double too large for a float, such as
    // 1e39, counts as having no finite value, just as a NaN or an infinity does.
    const float f = static_cast<float>(v);
    return std::isfinite(f) ? f : 0.0f;
}

// Burn duration in the largest unit it exceeds, with its label.
struct Burn {
    double value;
    const char* label;
};

// Climbs one unit at a time while the value exceeds the next factor: 7200 s becomes 120 minutes,
// then 2 hours, and stops there because 2 is not above 24. A value of 0 stays in seconds.
Burn burn_ladder(double seconds) {
    // Each factor is how many of the unit before make one of this unit, so the order of the rows
    // matters. A month counts as 30 days and a year as 12 such months, that is 360 days.
    static constexpr struct {
        double factor;
        const char* label;
    } steps[] = {
        {60, "burn duration|(minutes), changed only by changing fuel and engines"},
        {60, "burn duration|(hours), changed only by changing fuel and engines"},
        {24, "burn duration|(days), changed only by changing fuel and engines"},
        {30, "burn duration|(months), changed only by changing fuel and engines"},
        {12, "burn duration|(years), changed only by changing fuel and engines"},
    };
    Burn b{seconds, "burn duration|(seconds), changed only by changing fuel and engines"};
    for (const auto& s : steps) {
        // The comparison is strict, so exactly 60 s still reads as 60 seconds. Written as a
        // negation, it also ends the loop at once for a NaN.
        if (!(b.value > s.factor)) break;
        b.value /= s.factor;
        b.label = s.label;
    }
    return b;
}

}  // namespace

// Each call passes the address of the member in d itself, so an edited figure lands in the design
// without a copy back. The tab keeps no state of its own.
void designer::stab_aug_tab(ShipDesign& d) {
    static const std::string sas = "|(part manuevering system/(deg/sec error in rotation rate))";
    static const std::string drift = "|(part manuevering system/(m/s error in speed))";
    design_field(210, 665, d, &d.max_rate_roll, "max desired rate: roll|(deg/sec)");
    design_field(210, 615, d, &d.max_rate_pitch, "max desired rate: pitch|(deg/sec)");
    design_field(210, 565, d, &d.max_rate_yaw, "max desired rate: yaw|(deg/sec)");
    design_field(460, 665, d, &d.sas_gain_roll, "stability augmentation: roll" + sas);
    design_field(460, 615, d, &d.sas_gain_pitch, "stability augmentation: pitch" + sas);
    design_field(460, 565, d, &d.sas_gain_yaw, "stability augmentation: yaw" + sas);
    design_field(210, 465, d, &d.max_drift_lat, "max desired drift with rockets: lateral|(m/sec)");
    design_field(210, 415, d, &d.max_drift_vert, "max desired drift with rockets: vertical|(m/sec)");
    design_field(210, 365, d, &d.max_drift_long, "max desired drift with rockets: longitudinal|(m/sec)");
    design_field(200, 265, d, &d.max_speed_main, "max desired speed with main engines: longitudinal|(m/sec)");
    design_field(460, 465, d, &d.drift_arrest_lat, "drift-arrest: lateral" + drift);
    design_field(460, 415, d, &d.drift_arrest_vert, "drift-arrest: vertical" + drift);
    design_field(460, 365, d, &d.drift_arrest_long,
                 "drift-arrest: longitudinal|(part manuevering system/(m/s error speed))");
    design_field(460, 265, d, &d.speed_arrest_main, "speed-arrest: main engines|(part main engines/(m/s error speed))");
    design_field(860, 465, d, &d.drift_arrest_limit_lat, "max speed for drift-arrest: lateral|(m/s)");
    design_field(860, 415, d, &d.drift_arrest_limit_vert, "max speed for drift-arrest: vertical|(m/s)");
    design_field(860, 365, d, &d.drift_arrest_limit_long, "max speed for drift-arrest: longitudinal|(m/s)");
    design_field(460, 165, d, &d.rotation_share,
                 "part manuevering thrusters that can be applied to rotationat acceleration|(ratio)");
}

// Only computes: the design is const here, and mass_tab does the writing back. Sums run in double
// and are narrowed to float through finite_or_zero at the end.
designer::MassFigures designer::mass_figures(const ShipDesign& d) {
    const double pi = unit_constants[unit::pi];
    const double g = unit_constants[unit::gravity];
    MassFigures m{};
    // Tank capacities: a cylinder with a half sphere at each end.
    double fuel = 0;
    for (int i = 0; i < capacity::tanks; ++i) {
        // The stored figure is the starting value because mass_tab copies the whole array back;
        // without it, a tank with no fuel kind would lose its capacity.
        m.tank_capacity[i] = d.tank_max_fuel[i];
        if (d.tank_fuel_type[i] == 0) continue;
        const double r = d.tank_radius[i];
        // The length is that of the cylinder alone, without the end caps. Density 1000, length 2
        // and radius 1 give 1000 * (6.283 + 4.189), about 10472 kg.
        m.tank_capacity[i] =
            finite_or_zero(d.tank_density[i] * (pi * d.tank_length[i] * r * r + 4.0 / 3.0 * pi * r * r * r));
        fuel += m.tank_capacity[i];
    }
    m.fuel = finite_or_zero(fuel);
    m.max_mass = finite_or_zero(d.empty_mass + d.max_payload + fuel);

    // Forward main engines only: thrust and propellant flow.
    double thrust = 0, flow = 0;
    bool flow_known = true;
    for (int j = 0; j < capacity::engine_slots; ++j) {
        // An engine slot counts only if it is fitted and pushes forward as a main engine, so both
        // the burn time and the accelerations leave out the other engines.
        if (d.engine_type[j] == 0 || d.engine_dir[j] != THRUST_MAIN_FORWARD) continue;
        thrust += d.engine_thrust[j];
        const double exhaust = d.engine_isp[j] * g;
        // Specific impulse times g is the exhaust speed, and thrust over exhaust speed is the mass
        // flow. With g at 9.8, an impulse of 400 s and 196000 N give 196000 / 3920 = 50 kg/s.
        if (exhaust > 0) flow += d.engine_thrust[j] / exhaust;
        else flow_known = false;  // no exhaust speed: the flow has no finite value
    }
    // One forward engine without an exhaust speed makes the whole burn time 0, even if others have
    // a known flow. Otherwise 15000 kg at 50 kg/s gives 300 s, shown as 5 minutes.
    const Burn burn = burn_ladder(flow_known && flow > 0 ? fuel / flow : 0);
    m.burn = finite_or_zero(burn.value);
    m.burn_label = burn.label;
    // The mass once the fuel is used up: empty mass and payload only.
    const double loaded = static_cast<double>(d.empty_mass) + d.max_payload;
    m.full_acceleration = g > 0 && m.max_mass > 0 ? finite_or_zero(thrust / m.max_mass / g) : 0;
    m.used_acceleration = g > 0 && loaded > 0 ? finite_or_zero(thrust / loaded / g) : 0;
    return m;
}

// The figures are taken before any field is drawn, so an edit made on this tab reaches them the
// next time the tab runs. The maximum mass is derived anew each time, so a figure entered in its
// field does not last.
void designer::mass_tab(ShipDesign& d) {
    const MassFigures m = mass_figures(d);
    for (int i = 0; i < capacity::tanks; ++i) d.tank_max_fuel[i] = m.tank_capacity[i];
    // However large the tanks, the maximum mass stays within its field: a save keeps what shows.
    const FieldLimits& most = *design_field_limits(d, &d.max_mass);
    // Only the stored figure is clamped. The accelerations above were worked out from the
    // unclamped mass.
    d.max_mass = std::clamp(m.max_mass, most.lo, most.hi);

    // The design check at the end of the frame recomputes these from the parts.
    design_field(170, 665, d, &d.semi_extent[0], "semi-width (from CG to edge)|(m)");
    design_field(170, 615, d, &d.semi_extent[1], "semi-height (from CG to edge)|(m)");
    design_field(170, 565, d, &d.semi_extent[2], "semi-length (from CG to edge)|(m)");

    // The unit changes only what is shown; the design stays in kg. With the switch set, 12000 kg
    // reads as 12 Mg.
    const float unit = big_unit();
    const std::string u = big_units ? "(Mg)" : "(kg)";
    design_field(120, 465, d, &d.empty_mass, "empty mass|" + u, unit);
    design_field(120, 415, d, &d.max_payload, "max payload mass|" + u, unit);
    // Divided here because shown_figure, unlike design_field, takes no unit.
    shown_figure(120, 365, m.fuel / unit, 10, 0, "max fuel mass|" + u + ", from fuel tanks");
    design_field(120, 315, d, &d.max_mass, "maximum mass|" + u + ", from above", unit);

    // The label comes with the figure because the ladder chooses the unit by the size of the
    // value.
    shown_figure(570, 665, m.burn, 5, 2, m.burn_label);
    shown_figure(570, 615, m.full_acceleration, 5, 1,
                 "acceleration when fuel full|(g), changed only by changing weight and engines");
    shown_figure(570, 565, m.used_acceleration, 5, 1,
                 "acceleration when fuel used|(g), changed only by changing weight and engines");
}

void designer::weapons_tab(ShipDesign& d) {
    for (int r = 0; r < capacity::weapons; ++r) {
        const float y = row_y(r);
        BTN_text_list(80, y, &d.weapon_type[r], "none-fixed laser-torpedo", "");
        // An empty slot shows nothing but its type list. Its stored location, angles and range are
        // left as they are.
        if (d.weapon_type[r] == WEAPON_NONE) continue;
        location_fields(200, y, d, d.weapon_loc[r]);
        design_field(510, y, d, &d.weapon_pitch[r], "pitch, heading, roll|");
        design_field(560, y, d, &d.weapon_heading[r], "");
        design_field(610, y, d, &d.weapon_roll[r], "|(deg)");
        // Laser range and tube length share one column, since a slot is only ever one of the two
        // kinds.
        if (d.weapon_type[r] == WEAPON_LASER) {
            design_field(780, y, d, &d.laser_range[r], "laser range|(m)");
        } else if (d.weapon_type[r] == WEAPON_TORPEDO) {
            design_field(780, y, d, &d.tube_length[r], "torpedo tube length|(m)");
            // One stock for the whole ship: every torpedo row shows the same count.
            design_count(900, y, d, &d.torpedo_count, "number torpedos");
        }
    }
}
