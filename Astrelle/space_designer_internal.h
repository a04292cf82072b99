// What the designer's tab units share.
#pragma once

#include <string>

#include "Common/GenC/capacities.h"

struct ShipDesign;

namespace designer {

inline constexpr float W = 1000, H = 750;  // the designer window
// Rows 0..9 of the slot tabs.
inline constexpr float row_y(int r) { return H - 83 - 50.0f * r; }

// A value of design d in the digit-wheel field that edits it, with that field's digits and limits
// (design_fields.h). The field shows value / unit (unit 1000 for kN or Mg); showing alone never
// writes anything back. In a frame in which the field is clicked the edited figure is stored back in
// the stored unit, held within the field's limits. Returns the click.
int design_field(float x, float y, const ShipDesign& d, float* value, const std::string& label, float unit = 1);
// A count of design d (torpedoes, spokes) in the field that edits it.
int design_count(float x, float y, const ShipDesign& d, int* value, const std::string& label);
// A figure that is shown only: edits of the field are dropped.
void shown_figure(float x, float y, float value, int digits, int decimals, const std::string& label);

// A location in three fields 70 apart, longitudinal first: loc[2], loc[1], loc[0].
void location_fields(float x, float y, const ShipDesign& d, float loc[3]);

// The kN / Mg switch: 1000 while big_units is set, else 1.
float big_unit();

// The Mass tab's computed figures; each is 0 where it has no finite value (a divisor of 0 or less).
struct MassFigures {
    float tank_capacity[capacity::tanks];  // kg; tanks without a fuel kind keep theirs
    float fuel;                            // kg, over the tanks with a fuel kind
    float max_mass;                        // kg: empty mass, payload and fuel
    float burn;                            // of the forward main engines, in the unit of burn_label
    const char* burn_label;
    float full_acceleration, used_acceleration;  // g
};
MassFigures mass_figures(const ShipDesign& d);

void parts_tab(ShipDesign& d);
// Where the Parts tab's name list stands for a part kind (its fields end there).
float part_names_x(int kind);
void stab_aug_tab(ShipDesign& d);
void mass_tab(ShipDesign& d);
void weapons_tab(ShipDesign& d);

// The four help paragraphs of an engine kind 1..12 (empty texts for any other).
const char* const* engine_help(int kind);

}  // namespace designer
