// Value transfer through the shared read/write streams, and the two preference files: the text
// resolution file and the binary main file (16,721 bytes), whose layout is the order of io_prefs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Common/GenC/capacities.h"

// Transfer modes.
inline constexpr int io_read = 6;
inline constexpr int io_write = 7;

// io_prefs kinds.
inline constexpr int PREFS_RESOLUTION = 0;
inline constexpr int PREFS_MAIN = 1;
inline constexpr int PREFS_MAIN_WEATHER_A = 2;  // main layout, storing only the weather/state entries
inline constexpr int PREFS_MAIN_WEATHER_B = 3;
inline constexpr int PREFS_HEADER_ONLY = 4;

inline constexpr int main_prefs_file_bytes = 16721;

// Each routine moves one value: in read mode it is always consumed, and stored only when `store` is
// set; in write mode `store` is ignored. Binary or text form follows the open stream.
void io_int(int store, int* value, int mode);
void io_uint(int store, unsigned int* value, int mode);
void io_flt(int store, float* value, int mode);
void io_ldbl(int store, long double* value, int mode);
void io_chr(int store, char* value, int mode);
// A text field of `length` bytes (terminator included).
void io_str(int store, char* field, int mode, int length);

// Reads or writes a preference file of the given kind; 1 when the file was opened and its header
// accepted (read) or the whole file written (write), else 0.
int io_prefs(int kind, int mode, std::string path);

// ---- Settings that live only in the main preference file ------------------------------------
// Framework words this program stores and restores unchanged (ints and floats, in file order).
union pref_word {
    std::int32_t i;
    float f;
};
inline constexpr int reserved_pref_words = 35;
inline constexpr int weather_reserved_words = 21;
extern std::array<pref_word, reserved_pref_words> reserved_prefs;
extern std::array<pref_word, weather_reserved_words> weather_reserved;
extern int speech_on;

// Clock and weather inputs of the per-frame input/output step.
extern int day_of_year;
extern int use_real_time;

// Sound settings.
extern int sound_on;
extern int sound_inside_quiet;
extern float sound_volume;

// Rendering settings of the monitor set-up.
extern int monitor_count;
extern std::array<int, 2> monitor_field;

// Data-output choices, one row each.
inline constexpr int data_output_rows = 200;
extern std::array<int, data_output_rows> out_dat_udp;
extern std::array<int, data_output_rows> out_dat_disk;
extern std::array<int, data_output_rows> out_dat_graph;
extern std::array<int, data_output_rows> out_dat_screen;

// Joystick set-up.
inline constexpr int joystick_buttons = 120;
inline constexpr int axis_function_max = 26;
inline constexpr int button_function_max = 15;
extern std::array<int, capacity::joystick_axes> axis_function;
extern std::array<int, joystick_buttons> button_function;
extern std::array<int, capacity::joystick_axes> axis_reverse;
extern std::array<float, capacity::joystick_axes> axis_min;
extern std::array<float, capacity::joystick_axes> axis_max;
extern std::array<float, 3> null_zone;         // pitch, roll, yaw
extern std::array<float, 3> axis_sensitivity;  // pitch, roll, yaw

// Network settings: word 0, the "DATA" send rate, and the peers.
inline constexpr int net_ip_length = 16;
inline constexpr int net_port_length = 6;
extern int net_mode;
extern float net_rate;
extern std::array<int, capacity::net_peers> use_ip;
extern char net_ip[capacity::net_peers][net_ip_length];
extern char net_port[capacity::net_peers][net_port_length];
extern std::array<float, capacity::net_peers> net_heard_time;

// Keeps the values restored from the main file within what the program can use: ship count 1..9
// (else 2), every name and path terminated in its buffer, page and tab numbers and flags in range.
void sanitize_saved_state();
