// The per-frame input/output step: texture reload check, time of day, sound, joystick, replay
// index and data output, in that order, at the start of every application frame; and the
// atmosphere functions of Earth and Mars.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>

void io_step();
// Appends one line of the rows marked for "Data.out" (when there are any) and flushes it. A write
// that fails part-way cuts the file back to its last whole line.
void write_disk_rows();

// The device calls of the step, in their order; tests put recorders in their place.
struct io_step_devices {
    void (*reload_textures)();
    void (*start_loops)(int on);
    void (*mix_sound)();
    void (*poll_joystick)();
    void (*record_replay)(int entry, int flag);
    void (*send_motion)();
};
extern io_step_devices io_devices;
// The real routines.
io_step_devices default_io_devices();

inline constexpr int replay_entries = 6000;
extern int replay_index;
extern std::array<std::array<std::uint8_t, 2>, replay_entries> replay_marks;
// The sound wish of the previous frame, once one has been taken.
extern int sound_wish_prev;
extern int sound_wish_taken;
// When the last "DATA" send was due, on the real_time clock (its frame's time after a stall).
extern double data_send_mark;

// The clock settings, kept in the main preference file: the day of the year, and whether the time of
// day follows the computer's clock.
extern int day_of_year;
extern int use_real_time;

// Seconds since midnight, set by the step from the clock; the sky colours follow it.
extern float time_of_day;
// The planet of the atmosphere functions and the sky colours: 0 Earth, 1 Mars. Nothing in this
// program sets it.
extern int planet_kind;

// time_of_day (whole seconds since midnight) and day_of_year (0 for 1 January, no leap days)
// from a local calendar time.
void set_time_of_day(const std::tm& local);

// Air density relative to the planet's standard, from the ground temperature and pressure.
float density_ratio();
// Air density (kg/m^3) at an altitude (m) of planet 0 (Earth) or 1 (Mars).
float density_at_altitude(int planet, float altitude);
// Temperature (degrees Celsius) at an altitude (m), shifted by the ground temperature.
float temperature_at_altitude(float altitude);
