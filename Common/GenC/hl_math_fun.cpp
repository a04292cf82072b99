/*
 * Provides small shared helpers: stopwatch readings, decimals and character codes for text, random
 * weather and the wind at a given altitude. The wind lives in global tables with one entry per
 * layer, which randomize_weather changes and wind_at_altitude only reads. ms_since_last_call and
 * log_step_time share one stopwatch mark, so a reading by either restarts the interval for the
 * other.
 */
#include "Common/GenC/hl_math_fun.h"

#include <time.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iomanip>

#include "Common/GenC/hl_mnw.h"

// Zero until the first reading, which therefore returns the monotonic clock's own value rather
// than an interval.
std::int64_t stopwatch_mark = 0;
double stopwatch_total_mark = 0.0;

float weather_randomness = 0.0f;
std::array<float, wind_layers> wind_layer_alt{};
std::array<float, wind_layers> wind_speed{};
std::array<float, wind_layers> wind_heading{};
std::array<float, wind_layers> wind_speed_var{};
std::array<float, wind_layers> wind_heading_var{};
std::array<float, wind_layers> wind_turbulence{};
std::array<int, 2> weather_kind{};
std::array<float, 2> weather_amount{};

std::array<float, 2> valid_range{-1e10f, 1e10f};
std::string custom_folder;
int hardware_out_open = 0;

namespace {

// The same monotonic clock as the frame loop: calendar time can jump.
std::int64_t monotonic_microseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

double monotonic_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Whole part of a double as an int, or INT_MIN when it does not fit (NaN included).
int truncate_to_int(double value)
{
    // The bounds are one beyond the int range because the cast drops the fraction: 2147483647.9
    // still fits. NaN fails both comparisons, and the negation sends it to INT_MIN.
    if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0)) return INT_MIN;
    return static_cast<int>(value);
}

float uniform_random()
{
    // The sum is done in double because RAND_MAX + 1 can overflow an int. The quotient is below 1,
    // though rounding to float can bring it up to 1.
    return static_cast<float>(static_cast<double>(std::rand()) / (static_cast<double>(RAND_MAX) + 1.0));
}

float blend_clamped(float old_value, float blend, float fresh, float high)
{
    // Blend 0 keeps the old value and 1 takes the fresh one; 0.25 moves 40 towards 80 as far as
    // 50.
    return std::clamp((1.0f - blend) * old_value + blend * fresh, 0.0f, high);
}

// Stopwatch reading: milliseconds since the previous one.
int stopwatch_reading()
{
    const std::int64_t now = monotonic_microseconds();
    const std::int64_t difference = now - stopwatch_mark;
    stopwatch_mark = now;
    return truncate_to_int(static_cast<double>(difference) * 0.001);
}

}  // namespace

int ms_since_last_call()
{
    return stopwatch_reading();
}

void log_step_time(const std::string& label, int total)
{
    // Returns before the reading, so calls made while a window is open leave the stopwatch
    // running.
    if (current_window != 0) return;
    const int ms = stopwatch_reading();
    // The stream is shared, so its format is saved here and put back at the end.
    const auto old_flags = error_log.flags();
    const auto old_precision = error_log.precision();
    error_log.unsetf(std::ios::floatfield);
    error_log << std::setw(1) << label << " " << std::setw(3) << std::setprecision(0) << ms * 0.1 << "   ";
    if (total) {
        const double now = monotonic_seconds();
        // The first total has no earlier mark and prints 0.00.
        if (stopwatch_total_mark == 0.0) stopwatch_total_mark = now;
        error_log << "TOT: " << std::fixed << std::setw(3) << std::setprecision(2) << now - stopwatch_total_mark
                  << " sec\n";
        stopwatch_total_mark = now;
    }
    error_log.flags(old_flags);
    error_log.precision(old_precision);
}

// Keeps about five significant digits: 123.456 gets 2 decimals and 0.5 gets 4. The sign is
// ignored, and NaN fails every test and gets 4.
int decimals_for(float value)
{
    const float a = std::fabs(value);
    if (a > 9999.9f) return 0;
    if (a > 999.9f) return 1;
    if (a > 99.9f) return 2;
    if (a > 9.9f) return 3;
    return 4;
}

// Code 12 gives 'B'. Codes above 37 fall back to '0'.
char code_to_char(unsigned code)
{
    if (code == 0) return ' ';
    if (code == 1) return '0';
    if (code <= 10) return static_cast<char>('1' + (code - 2));
    if (code <= 36) return static_cast<char>('A' + (code - 11));
    if (code == 37) return '-';
    return '0';
}

// Reverses code_to_char for codes 0 to 37. Lower-case letters are outside the alphabet and give 1.
int char_to_code(char c)
{
    if (c == ' ') return 0;
    if (c >= '1' && c <= '9') return 2 + (c - '1');
    if (c >= 'A' && c <= 'Z') return 11 + (c - 'A');
    if (c == '-') return 37;
    return 1;  // '0' and everything outside the alphabet
}

// Changes the character in place and returns what it was before, or 0 for a null pointer.
int to_lower_char(char* c)
{
    if (c == nullptr) return 0;
    const char old = *c;
    if (old >= 'A' && old <= 'Z') *c = static_cast<char>(old - 'A' + 'a');
    return old;
}

int to_upper_char(char* c)
{
    if (c == nullptr) return 0;
    const char old = *c;
    if (old >= 'a' && old <= 'z') *c = static_cast<char>(old - 'a' + 'A');
    return old;
}

void randomize_weather(float blend)
{
    // The power softens low settings: 0.25 gives 0.125, and 1 stays 1.
    const float v = std::pow(weather_randomness, 1.5f);
    for (int i = 0; i < wind_layers; ++i) {
        const float r1 = uniform_random();
        // Layer 0 is updated first, so the higher layers spread around its new heading, by up to
        // 90 degrees either way at full randomness.
        wind_heading[i] = blend_clamped(wind_heading[i], blend, (2.0f * r1 - 1.0f) * v * 90.0f + wind_heading[0], 360.0f);
        wind_heading_var[i] = blend_clamped(wind_heading_var[i], blend, uniform_random() * v * 150.0f, 180.0f);
        wind_speed[i] = blend_clamped(wind_speed[i], blend, uniform_random() * v * 90.0f, 200.0f);
        wind_speed_var[i] = blend_clamped(wind_speed_var[i], blend, uniform_random() * v * 30.0f, 50.0f);
        wind_turbulence[i] = blend_clamped(wind_turbulence[i], blend, uniform_random() * v * 15.0f, 9.0f);
    }
}

// Interpolates linearly between layers and holds the end values below the first and above the
// last. Altitudes must ascend; with layers at 1000 and 3000, 1500 gives f = 0.25. Null outputs are
// skipped.
void wind_at_altitude(float altitude, float* speed, float* heading, float* speed_var, float* heading_var,
                      float* turbulence)
{
    int low = 0;
    int high = 0;
    float f = 0.0f;
    if (altitude < wind_layer_alt[0]) {
        low = high = 0;
    } else if (altitude < wind_layer_alt[1]) {
        low = 0;
        high = 1;
    } else if (altitude < wind_layer_alt[2]) {
        low = 1;
        high = 2;
    } else {
        low = high = 2;
    }
    // Each interpolating branch has a positive span; two layers at one altitude give, exactly
    // there, the mean of their values (the upper pair when all three share it).
    if (low != high) f = (altitude - wind_layer_alt[low]) / (wind_layer_alt[high] - wind_layer_alt[low]);
    // Searches from the top pair down, so the upper pair wins when all three altitudes are equal.
    for (int k = wind_layers - 2; k >= 0; --k) {
        if (wind_layer_alt[k] == wind_layer_alt[k + 1] && altitude == wind_layer_alt[k]) {
            low = k;
            high = k + 1;
            f = 0.5f;
            break;
        }
    }
    const auto mix = [&](const std::array<float, wind_layers>& t) { return t[low] + (t[high] - t[low]) * f; };
    if (speed) *speed = mix(wind_speed);
    if (heading) *heading = mix(wind_heading);
    if (speed_var) *speed_var = mix(wind_speed_var);
    if (heading_var) *heading_var = mix(wind_heading_var);
    if (turbulence) *turbulence = mix(wind_turbulence);
}

int outside_range(float x)
{
    // Both limits count as outside, and so does NaN, which fails the comparisons.
    return (valid_range[0] < x && x < valid_range[1]) ? 0 : 1;
}

float constant_one()
{
    return 1.0f;
}

int custom_folder_set()
{
    return custom_folder.empty() ? 0 : 1;
}

void open_hardware_out() {}

// Only resets the flag, so repeated calls are harmless.
void close_hardware_out()
{
    if (hardware_out_open) hardware_out_open = 0;
}

void hardware_out_stub() {}
