// Small utilities: stopwatch and frame timing line, number formatting, the 38-symbol alphabet,
// character case folding, the wind layers of the weather record, a range test, hardware-out hooks.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// ---- Stopwatch --------------------------------------------------------------------------------
extern std::int64_t stopwatch_mark;  // microseconds of the last reading (monotonic clock)
extern double stopwatch_total_mark;  // seconds at the last "TOT: " line
// Whole milliseconds since the previous reading; INT_MIN when that does not fit an int.
int ms_since_last_call();
// On the flight screen only: writes the label and the time since the last reading (10 ms units)
// to "Error.out"; with total set also the seconds since the last total line.
void log_step_time(const std::string& label, int total);

// Decimals to show for a value: 0 above 9999.9 in size, ... 4 at 9.9 and below.
int decimals_for(float value);

// The 38-symbol alphabet: 0 blank, 1 '0', 2..10 '1'..'9', 11..36 'A'..'Z', 37 '-'.
char code_to_char(unsigned code);  // '0' outside 0..37
int char_to_code(char c);          // 1 outside the alphabet

// Fold one character in place; return the old character.
int to_lower_char(char* c);
int to_upper_char(char* c);

// ---- Weather record (stored whole in the main preference file) ---------------------------------
inline constexpr int wind_layers = 3;
extern float weather_randomness;
extern std::array<float, wind_layers> wind_layer_alt;    // m
extern std::array<float, wind_layers> wind_speed;        // 0..200
extern std::array<float, wind_layers> wind_heading;      // degrees 0..360
extern std::array<float, wind_layers> wind_speed_var;    // 0..50
extern std::array<float, wind_layers> wind_heading_var;  // 0..180
extern std::array<float, wind_layers> wind_turbulence;   // 0..9
extern std::array<int, 2> weather_kind;
extern std::array<float, 2> weather_amount;

// Blends every layer toward fresh random values (blend 0 keeps them, 1 replaces them).
void randomize_weather(float blend);
// The wind at an altitude, interpolated between the layers.
void wind_at_altitude(float altitude, float* speed, float* heading, float* speed_var, float* heading_var,
                      float* turbulence);

// ---- Range test and small hooks ----------------------------------------------------------------
extern std::array<float, 2> valid_range;  // (-1e10, 1e10)
// 1 unless valid_range[0] < x < valid_range[1]; 1 for NaN too.
int outside_range(float x);
float constant_one();

extern std::string custom_folder;  // empty in this program
int custom_folder_set();

extern int hardware_out_open;
void open_hardware_out();
void close_hardware_out();
void hardware_out_stub();
