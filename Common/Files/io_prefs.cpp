// Value transfer and the two preference files. The order of the transfers in io_prefs, section by
// section, is the file format: change nothing in it without changing the version.
#include "Common/Files/io_prefs.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <istream>
#include <optional>

#include "Common/Files/io_utils.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_application.h"
#include "Common/GenC/hl_dataout.h"
#include "Common/GenC/hl_math_fun.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenH/hl_string.h"
#include "Common/JoyNetSoundHard/hl_io_step.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "Common/JoyNetSoundHard/hl_sound.h"

std::array<pref_word, reserved_pref_words> reserved_prefs{};
std::array<pref_word, weather_reserved_words> weather_reserved{};
int speech_on = 0;

namespace {

bool reading_binary() { return read_stream_binary[read_stream_index] != 0; }

// Reads exactly `count` raw bytes; false when the file ended first (nothing is then stored).
bool read_raw(void* destination, std::size_t count) {
    std::istream& in = current_read_stream();
    if (!in.good()) return false;
    in.read(static_cast<char*>(destination), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(in.gcount()) == count;
}

void write_raw(const void* source, std::size_t count) {
    write_stream.write(static_cast<const char*>(source), static_cast<std::streamsize>(count));
}

// A text value that could not be parsed is the fatal "File-scanning error!"; a value that ends
// exactly at the end of the file is fine.
void check_text_read() {
    if (current_read_stream().fail()) file_scan_ok("io");
}

template <typename T>
void transfer_binary_or_text(int store, T* value, int mode, int width, int precision) {
    if (mode == io_read) {
        T read_value{};
        if (reading_binary()) {
            if (read_raw(&read_value, sizeof(T)) && store) *value = read_value;
        } else {
            current_read_stream() >> read_value;
            check_text_read();
            if (store && !current_read_stream().fail()) *value = read_value;
        }
    } else if (mode == io_write) {
        if (write_binary) {
            write_raw(value, sizeof(T));
        } else {
            write_stream << std::fixed << std::setprecision(precision) << std::setw(width) << *value;
        }
    }
}

}  // namespace

void io_int(int store, int* value, int mode) { transfer_binary_or_text(store, value, mode, 6, 0); }

void io_uint(int store, unsigned int* value, int mode) { transfer_binary_or_text(store, value, mode, 6, 0); }

void io_flt(int store, float* value, int mode) { transfer_binary_or_text(store, value, mode, 12, 6); }

// The file form of a long double is the 80-bit extended value followed by 2 padding bytes.
static_assert(LDBL_MANT_DIG == 64, "the 12-byte file form needs the x87 extended format");
void io_ldbl(int store, long double* value, int mode) {
    constexpr std::size_t file_bytes = 12;
    constexpr std::size_t value_bytes = 10;
    if (mode == io_read) {
        if (reading_binary()) {
            unsigned char bytes[file_bytes];
            if (read_raw(bytes, file_bytes) && store) {
                long double read_value = 0;
                std::memset(&read_value, 0, sizeof read_value);
                std::memcpy(&read_value, bytes, value_bytes);
                *value = read_value;
            }
        } else {
            long double read_value = 0;
            current_read_stream() >> read_value;
            check_text_read();
            if (store && !current_read_stream().fail()) *value = read_value;
        }
    } else if (mode == io_write) {
        if (write_binary) {
            unsigned char bytes[file_bytes] = {};
            std::memcpy(bytes, value, value_bytes);
            write_raw(bytes, file_bytes);
        } else {
            write_stream << std::fixed << std::setprecision(6) << std::setw(12) << *value;
        }
    }
}

// A character is written as it stands: a width of 0 pads nothing.
void io_chr(int store, char* value, int mode) { transfer_binary_or_text(store, value, mode, 0, 0); }

void io_str(int store, char* field, int mode, int length) {
    if (length <= 0) return;
    const auto size = static_cast<std::size_t>(length);
    if (mode == io_read) {
        char buffer[capacity::text_buffer + 1] = {};
        if (size > capacity::text_buffer) return;  // no field of this program is longer
        if (reading_binary()) {
            if (!read_raw(buffer, size)) return;
            buffer[size - 1] = '\0';  // a field without a terminator is cut to length - 1
        } else {
            read_token(buffer, length, 0);
            check_text_read();
            if (current_read_stream().fail()) return;
            buffer[size - 1] = '\0';
        }
        if (store) {
            // Zero-filled past the terminator, so that the same text always gives the same bytes.
            const std::size_t used = std::strlen(buffer);
            std::memcpy(field, buffer, used);
            std::memset(field + used, 0, size - used);
        }
    } else if (mode == io_write) {
        if (write_binary) {
            char buffer[capacity::text_buffer] = {};
            if (size > capacity::text_buffer) return;
            const std::size_t used = strnlen(field, size - 1);
            std::memcpy(buffer, field, used);
            write_raw(buffer, size);
        } else {
            write_stream << std::string(field, strnlen(field, size));
        }
    }
}

namespace {


void io_word_int(int store, pref_word& w, int mode) { io_int(store, &w.i, mode); }
void io_word_flt(int store, pref_word& w, int mode) { io_flt(store, &w.f, mode); }

// A reserved int word kept in the float table of unit constants: its four bytes move unchanged,
// since a trip through a float would round large values.
void io_constant_raw_int(int store, int word, int mode) {
    float& f = unit_constants[static_cast<std::size_t>(word)];
    std::int32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    io_int(store, &bits, mode);
    if (mode == io_read && store) std::memcpy(&f, &bits, sizeof bits);
}

// A float that stands for a whole number, truncated; outside lo..hi (or not a number) the fallback,
// since a conversion out of the int range is undefined.
int whole_number(float f, int lo, int hi, int fallback) {
    if (!(f >= static_cast<float>(lo) && f <= static_cast<float>(hi))) return fallback;
    return std::clamp(static_cast<int>(f), lo, hi);
}

// An int setting kept in a float word of a shared record.
void io_float_word_as_int(int store, float& f, int mode) {
    int value = whole_number(f, -2000000000, 2000000000, 0);
    const int before = value;
    io_int(store, &value, mode);
    if (mode == io_read && store && value != before) f = static_cast<float>(value);
}

// The settings of the resolution file as they stood before a read, put back when the file turns
// out damaged: a half-read file would mix its numbers with the defaults.
struct resolution_settings {
    std::array<float, 4> words{};
    int language = 0, key_help_on = 1;
    float time_step = 0, window_time_step = 0;
};

resolution_settings current_resolution_settings() {
    resolution_settings r;
    for (int w = 0; w < 4; ++w) r.words[static_cast<std::size_t>(w)] = screen_setup[w + 1];
    r.language = language;
    r.key_help_on = key_help_on;
    r.time_step = time_step;
    r.window_time_step = window_time_step;
    return r;
}

void restore_resolution_settings(const resolution_settings& r) {
    for (int w = 0; w < 4; ++w) screen_setup[w + 1] = r.words[static_cast<std::size_t>(w)];
    language = r.language;
    key_help_on = r.key_help_on;
    time_step = r.time_step;
    window_time_step = r.window_time_step;
}

void io_resolution_values(int mode) {
    for (int word = 1; word <= 4; ++word) io_float_word_as_int(1, screen_setup[word], mode);
    io_int(1, &language, mode);
    io_int(1, &key_help_on, mode);
    io_flt(1, &time_step, mode);
    io_flt(1, &window_time_step, mode);
}

// ---- The main file's sections, in the order of the file ------------------------------------
// Each moves its entries; `all` stores every entry, otherwise (kinds 2 and 3) only those marked `w`.

void io_reserved_ints(int store, int first, int last, int mode) {
    for (int i = first; i <= last; ++i) io_word_int(store, reserved_prefs[static_cast<std::size_t>(i)], mode);
}
void io_reserved_flts(int store, int first, int last, int mode) {
    for (int i = first; i <= last; ++i) io_word_flt(store, reserved_prefs[static_cast<std::size_t>(i)], mode);
}

// The clock of the per-frame step, with two reserved words.
void clock_entries(int a, int mode) {
    const int w = 1;
    io_word_flt(w, reserved_prefs[0], mode);
    io_int(w, &day_of_year, mode);
    io_int(a, &use_real_time, mode);
    io_word_flt(a, reserved_prefs[1], mode);
}

void sound_entries(int a, int mode) {
    io_int(a, &sound_on, mode);
    io_int(a, &speech_on, mode);
    io_int(a, &sound_inside_quiet, mode);
    io_word_int(a, reserved_prefs[2], mode);
    io_flt(a, &sound_volume, mode);
    if (mode == io_read) sound_volume = std::isfinite(sound_volume) ? std::clamp(sound_volume, 0.01f, 1.0f) : 1.0f;
}

void reserved_3_to_5(int a, int mode) {
    io_reserved_ints(a, 3, 4, mode);
    io_reserved_flts(a, 5, 5, mode);
}
void application_view(int a, int mode) { APPLICATION_prefs(PREFS_PART_VIEW, a, mode); }
void reserved_6_to_8(int a, int mode) {
    io_reserved_flts(a, 6, 7, mode);
    io_reserved_ints(a, 8, 8, mode);
}
void application_monitors(int a, int mode) { APPLICATION_prefs(PREFS_PART_MONITORS, a, mode); }
void reserved_9_10(int a, int mode) { io_reserved_ints(a, 9, 10, mode); }

void data_output_entries(int a, int mode) {
    io_ints(a, out_dat_udp.data(), data_output_rows, mode);
    io_ints(a, out_dat_disk.data(), data_output_rows, mode);
    io_ints(a, out_dat_graph.data(), data_output_rows, mode);
    io_ints(a, out_dat_screen.data(), data_output_rows, mode);
}

void reserved_11_to_31(int a, int mode) {
    io_reserved_ints(a, 11, 13, mode);
    io_reserved_flts(a, 14, 31, mode);
}

void joystick_entries(int a, int mode) {
    for (int& f : axis_function) {
        io_int(a, &f, mode);
        if (mode == io_read) f = std::clamp(f, 0, axis_function_max);
    }
    for (int& f : button_function) {
        io_int(a, &f, mode);
        if (mode == io_read) f = std::clamp(f, 0, button_function_max);
    }
    io_ints(a, axis_reverse.data(), capacity::joystick_axes, mode);
    io_flts(a, axis_min.data(), capacity::joystick_axes, mode);
    io_flts(a, axis_max.data(), capacity::joystick_axes, mode);
    if (mode == io_read) JOY_sanitize_calibration();
    io_flts(a, null_zone.data(), 3, mode);
    io_flts(a, axis_sensitivity.data(), 3, mode);
}

void reserved_32_to_34(int a, int mode) { io_reserved_flts(a, 32, 34, mode); }

void network_entries(int a, int mode) {
    io_int(a, &net_mode, mode);
    io_flt(a, &net_rate, mode);
    io_ints(a, use_ip.data(), capacity::net_peers, mode);
    for (auto& ip : net_ip) io_str(a, ip, mode, net_ip_length);
    for (auto& port : net_port) io_str(a, port, mode, net_port_length);
}

// The weather and wind, with the reserved weather words among them.
void weather_entries(int a, int mode) {
    const int w = 1;
    io_ints(w, weather_kind.data(), 2, mode);
    for (int i = 0; i <= 3; ++i) io_word_flt(w, weather_reserved[i], mode);
    io_flts(w, wind_layer_alt.data(), wind_layers, mode);
    io_flts(w, wind_heading.data(), wind_layers, mode);
    io_flts(w, wind_speed.data(), wind_layers, mode);
    io_flts(w, wind_heading_var.data(), wind_layers, mode);
    io_flts(w, wind_speed_var.data(), wind_layers, mode);
    io_flts(w, wind_turbulence.data(), wind_layers, mode);
    io_word_int(a, weather_reserved[4], mode);
    io_word_int(a, weather_reserved[5], mode);
    io_word_flt(a, weather_reserved[6], mode);
    io_word_flt(a, weather_reserved[7], mode);
    io_flts(w, weather_amount.data(), 2, mode);
    io_flt(w, &weather_randomness, mode);
    // Words 8..20: float x 5, int, float, int, int, int, float, float, int.
    static constexpr bool reserved_is_int[13] = {false, false, false, false, false, true, false,
                                                 true,  true,  true,  false, false, true};
    for (int i = 0; i < 13; ++i) {
        pref_word& word = weather_reserved[static_cast<std::size_t>(8 + i)];
        if (reserved_is_int[i]) io_word_int(w, word, mode);
        else io_word_flt(w, word, mode);
    }
}

void constant_entries(int, int mode) {
    const int w = 1;
    for (int word : {6, 5, 7, 1, 2, 3, 0}) io_flt(w, &unit_constants[static_cast<std::size_t>(word)], mode);
    io_constant_raw_int(w, 60, mode);
    io_constant_raw_int(w, 61, mode);
}

// The block of run settings and the enemy flags: every kind of the main layout restores them.
void application_state(int, int mode) { APPLICATION_prefs(PREFS_PART_STATE, 1, mode); }

using prefs_section = void (*)(int all, int mode);
constexpr prefs_section main_sections[] = {
    clock_entries,     sound_entries,     reserved_3_to_5, application_view, reserved_6_to_8,
    application_monitors, reserved_9_10,   data_output_entries, reserved_11_to_31, joystick_entries,
    reserved_32_to_34, network_entries,   weather_entries, constant_entries,  application_state,
};

void io_main_values(int all, int mode) {
    for (const prefs_section section : main_sections) section(all, mode);
}

}  // namespace

void io_ints(int store, int* values, int count, int mode) {
    for (int i = 0; i < count; ++i) io_int(store, values + i, mode);
}
void io_flts(int store, float* values, int count, int mode) {
    for (int i = 0; i < count; ++i) io_flt(store, values + i, mode);
}

bool io_raw_block(void* block, std::size_t bytes, int mode) {
    if (mode == io_read) return read_raw(block, bytes);
    if (mode == io_write) write_raw(block, bytes);
    return mode == io_write;
}

int io_prefs(int kind, int mode, std::string path) {
    if (kind < PREFS_RESOLUTION || kind > PREFS_HEADER_ONLY) return 0;
    if (mode != io_read && mode != io_write) return 0;
    const int file_type = (kind == PREFS_RESOLUTION || kind == PREFS_HEADER_ONLY) ? FILE_TYPE_ANY
                                                                                   : FILE_TYPE_BINARY_PREFS;
    const int version = kind == PREFS_HEADER_ONLY ? 1 : PREFS_FILE_VERSION;

    // A resolution file whose numbers cannot be read is passed over as a missing one is, and said,
    // instead of stopping every start before a window exists to show why.
    const bool read_resolution = kind == PREFS_RESOLUTION && mode == io_read;
    const resolution_settings before = current_resolution_settings();
    std::optional<scan_error_catcher> scan_errors;
    if (read_resolution) scan_errors.emplace();

    int opened = mode == io_read ? open_for_read(path, file_type, version, 0)
                                 : open_for_write(path, file_type, version);
    if (opened) {
        if (kind == PREFS_RESOLUTION) {
            io_resolution_values(mode);
            if (mode == io_read) {
                if (!(screen_setup[1] >= 1024 && screen_setup[1] <= 9999)) screen_setup[1] = 1024;
                if (!(screen_setup[2] >= 768 && screen_setup[2] <= 9999)) screen_setup[2] = 768;
                // The colour depth and the resize switch go to the window code as ints.
                if (!(screen_setup[3] >= 8 && screen_setup[3] <= 32)) screen_setup[3] = 32;
                if (screen_setup[4] != 0 && screen_setup[4] != 1) screen_setup[4] = 1;
                // A switch; any other number would also be written back wider than its field.
                if (key_help_on != 0) key_help_on = 1;
                // A language that is not shipped has no files to read: ask the user instead.
                if (language >= LANGUAGE_COUNT) language = -1;
            }
        } else if (kind != PREFS_HEADER_ONLY) {
            io_main_values(kind == PREFS_MAIN, mode);
        }
        if (mode == io_read) {
            current_read_stream().close();
        } else {
            opened = close_for_write();
        }
    }
    if (read_resolution && scan_errors->caught()) {
        current_read_stream().close();
        current_read_stream().clear();
        restore_resolution_settings(before);
        MACIBM_report("The preference file " + path + " is damaged: its defaults are used in its place,",
                      "and it is written again whole at the next quit.", "", "");
        opened = 0;
    }
    if (read_resolution) {
        static constexpr int fallback[4] = {1024, 768, 32, 1};
        for (int i = 0; i < 4; ++i) xwin_size[i] = whole_number(screen_setup[i + 1], 0, 99999, fallback[i]);
    }
    return opened;
}
