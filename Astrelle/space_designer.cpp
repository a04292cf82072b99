// The spaceship designer: the frame shared by all tabs (tab row, change flag, unit switch, design
// check) and the View, Thrusters, Engines and Tanks tabs with their help panel.
#include "Astrelle/space_designer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/design_fields.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_designer_internal.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/Graph/hl_btn.h"
#include "Common/Graph/hl_graph.h"

int designer_tab = DESIGNER_VIEW;
int last_engine_kind = 2;

namespace designer {

namespace {
const FieldLimits& field_of(const ShipDesign& d, const void* value) {
    const FieldLimits* l = design_field_limits(d, value);
    if (!l) {
        std::fprintf(stderr, "the designer drew a field for a word that no field edits\n");
        std::abort();
    }
    return *l;
}
}  // namespace

int design_field(float x, float y, const ShipDesign& d, float* value, const std::string& label, float unit) {
    const FieldLimits& l = field_of(d, value);
    float shown = *value / unit;
    const int clicked = BTN_float_field(x, y, &shown, l.digits, l.decimals, l.lo / unit, l.hi / unit, label);
    if (clicked) *value = std::clamp(shown * unit, l.lo, l.hi);
    return clicked;
}

int design_count(float x, float y, const ShipDesign& d, int* value, const std::string& label) {
    const FieldLimits& l = field_of(d, value);
    return BTN_int_field(x, y, value, l.digits, l.lo, l.hi, label);
}

void shown_figure(float x, float y, float value, int digits, int decimals, const std::string& label) {
    const float max = static_cast<float>((std::pow(10.0, digits) - 1) / std::pow(10.0, decimals));
    BTN_float_field(x, y, &value, digits, decimals, 0, max, label);
}

void location_fields(float x, float y, const ShipDesign& d, float loc[3]) {
    design_field(x, y, d, &loc[2], "loc: long, vert, lat");
    design_field(x + 70, y, d, &loc[1], "");
    design_field(x + 140, y, d, &loc[0], "|(m)");
}

float big_unit() { return big_units ? 1000.0f : 1.0f; }

}  // namespace designer

namespace {

using namespace designer;

// The choice strings of the lists, split at '-' by the list widget.
std::string joined(const char* const* names, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (i) s += '-';
        s += names[i];
    }
    return s;
}

const std::string& engine_kind_choices() {
    static const std::string choices = [] {
        const char* names[engine_kind_count];
        for (int i = 0; i < engine_kind_count; ++i) names[i] = engine_kinds[i].name;
        return joined(names, engine_kind_count);
    }();
    return choices;
}

const std::string& direction_choices() {
    static const std::string choices = joined(thrust_dir_names, thrust_dir_count);
    return choices;
}

void tab_row() {
    static constexpr const char* labels[designer_tab_count] = {"View", "Thrusters", "Engines", "Tanks",
                                                               "Parts", "Stab Aug", "Mass", "Weapons"};
    for (int i = 0; i < designer_tab_count; ++i) {
        // A click on Parts, even when it is already chosen, wakes the preview's keys.
        if (BTN_tab(i, 0, &designer_tab, labels[i]) && i == DESIGNER_PARTS) {
            designer_key_gate = -1;
            orbit_angles = {-unit_constants[unit::half_pi], 0};
        }
    }
}

// Thrust in kN and masses in Mg once the biggest engine or the full ship reaches 9.99e8.
void unit_switch(const ShipDesign& d) {
    float m = 0;
    for (int j = 0; j < capacity::engine_slots; ++j)
        if (d.engine_type[j] != 0) m = std::max(m, d.engine_thrust[j]);
    if (d.max_mass >= m) m = d.max_mass;
    big_units = m >= 999000000.0f ? 1 : 0;
}

void view_tab(ShipDesign& d) {
    design_field(200, 665, d, &d.view_point[2], "long viewpoint location|(m)");
    design_field(200, 615, d, &d.view_point[1], "vert viewpoint location|(m)");
    design_field(200, 565, d, &d.view_point[0], "lat viewpoint location|(m)");
}

// The thruster rows (slots 0..9) or the engine rows (slots 10..19).
void engine_rows(ShipDesign& d, bool main_engines) {
    const int first = main_engines ? capacity::engine_slots / 2 : 0;
    const std::string thrust_label = big_units ? "thrust|(kN)" : "thrust|(N)";
    for (int r = 0; r < 10; ++r) {
        const int slot = first + r;
        const float y = row_y(r);
        if (BTN_text_list(140, y, &d.engine_type[slot], engine_kind_choices(), "")) {
            last_engine_kind = d.engine_type[slot];
            if (d.engine_type[slot] != 0) d.engine_isp[slot] = engine_kinds[d.engine_type[slot]].default_isp;
        }
        if (d.engine_type[slot] != 0) {
            design_field(280, y, d, &d.engine_isp[slot],
                          "ISP { This is the Specific Impulse of the engine. It is the effective exhaust velocity "
                          "divided by G. It is a measure of how much thrust the engine puts out per unit of fuel "
                          "flow that it burns.");
            design_field(400, y, d, &d.engine_thrust[slot], thrust_label, big_unit());
            BTN_text_list(600, y, &d.engine_dir[slot], direction_choices(), "");
            location_fields(750, y, d, d.engine_loc[slot]);
        }
        // A manoeuvring thruster is a trio or a single-axis thruster, a main engine fires fore or aft.
        // A row of kind "none" keeps what it holds until a kind is picked: showing changes nothing.
        if (d.engine_type[slot] == 0) continue;
        if (main_engines)
            d.engine_dir[slot] = std::clamp(d.engine_dir[slot], THRUST_MAIN_FORWARD, THRUST_MAIN_REVERSE);
        else
            d.engine_dir[slot] = std::clamp(d.engine_dir[slot], 0, THRUST_MAIN_FORWARD - 1);
    }
}

void tank_rows(ShipDesign& d) {
    for (int r = 0; r < capacity::tanks; ++r) {
        const float y = row_y(r);
        if (BTN_text_list(140, y, &d.tank_fuel_type[r], engine_kind_choices(), "")) {
            last_engine_kind = d.tank_fuel_type[r];
            if (d.tank_fuel_type[r] != 0) d.tank_density[r] = engine_kinds[d.tank_fuel_type[r]].default_density;
        }
        if (d.tank_fuel_type[r] == 0) continue;
        design_field(310, y, d, &d.tank_density[r], "density|kg/mmm");
        design_field(490, y, d, &d.tank_length[r], "length, radius|");
        design_field(560, y, d, &d.tank_radius[r], "|(m)");
        location_fields(710, y, d, d.tank_loc[r]);
    }
}

void help_panel() {
    const char* const* paragraphs = engine_help(last_engine_kind);
    BTN_frame2(15, 36, 46, W - 72, 150, "");
    static constexpr float lines[4] = {181, 151, 121, 91};
    for (int i = 0; i < 4; ++i) OGL_draw_string(40, 46, lines[i], paragraphs[i], W - 92, 100);
}

}  // namespace

void spaceship_designer() {
    ShipDesign& d = ship_designs[0];
    // Any press in the window counts as a change, so the question about unsaved changes never misses one.
    if (mouse_clicked) design_changed = 1;
    BTN_window_frame(1, 1);
    tab_row();
    if (designer_tab == DESIGNER_THRUSTERS || designer_tab == DESIGNER_ENGINES || designer_tab == DESIGNER_MASS)
        unit_switch(d);
    switch (designer_tab) {
    case DESIGNER_VIEW: view_tab(d); break;
    case DESIGNER_THRUSTERS:
    case DESIGNER_ENGINES:
        engine_rows(d, designer_tab == DESIGNER_ENGINES);
        help_panel();
        break;
    case DESIGNER_TANKS:
        tank_rows(d);
        help_panel();
        break;
    case DESIGNER_PARTS: parts_tab(d); break;
    case DESIGNER_STAB_AUG: stab_aug_tab(d); break;
    case DESIGNER_MASS: mass_tab(d); break;
    case DESIGNER_WEAPONS: weapons_tab(d); break;
    default: designer_tab = DESIGNER_VIEW; break;  // a tab number from nowhere: back to the first
    }
    check_ship_design(0);
}
