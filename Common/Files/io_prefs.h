// Value transfer through the shared read/write streams, and the two preference files: the text
// resolution file and the binary main file (16,721 bytes), whose layout is the order of io_prefs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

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

// Runs of values and a raw block, for the sections of the main file.
void io_ints(int store, int* values, int count, int mode);
void io_flts(int store, float* values, int count, int mode);
// A raw block of `bytes` bytes of a binary file: in read mode read whole into `block`, or, when the
// file ends first, not at all (false); in write mode written as it stands (true).
bool io_raw_block(void* block, std::size_t bytes, int mode);

// ---- Words that live only in the main preference file -----------------------------------------
// The main file holds each module's settings in a fixed order of sections (io_prefs.cpp); the
// settings themselves are declared by the modules that own them (sound, joystick, network, data
// output, the per-frame step, the weather) and by the application (APPLICATION_prefs).
// Framework words this program stores and restores unchanged (ints and floats, in file order).
union pref_word {
    std::int32_t i;
    float f;
};
inline constexpr int reserved_pref_words = 35;
inline constexpr int weather_reserved_words = 21;
extern std::array<pref_word, reserved_pref_words> reserved_prefs;
extern std::array<pref_word, weather_reserved_words> weather_reserved;
// The speech switch: start-up sets it to the result of the speech set-up, which this program lacks.
extern int speech_on;
