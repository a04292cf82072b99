// The joystick (window 4), rendering (5) and sound (6) settings screens.
#pragma once

#include <array>
#include <string>

// The monitor set-up of the rendering window, kept in the main preference file: the number of
// monitors and the two fields beside it.
extern int monitor_count;
extern std::array<int, 2> monitor_field;

// Switches of the joystick window's equipment tab; nothing else reads them.
extern std::array<int, 3> equipment_switch;

void joystick_window();
void rendering_window();
void sound_window();

// Outline and filled area (alpha 0.4, colour 40) of a stick deflection around (x, y): kind 0 a box
// c wide and d high (in hundredths of its 100-unit side), 1 a horizontal bar c wide, 2 a vertical
// bar d high; a label is centred below.
void draw_deflection_box(int kind, float x, float y, float c, float d, const std::string& label);

// Facilities over the weather record that nothing in this program calls: 152.04 while a weather
// kind of 3..5 is set, else 0; and the weather amounts held to what the kinds allow.
float weather_kind_value(int index);
void weather_amount_limit(int clamp_only);
