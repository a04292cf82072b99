// The per-frame input/output step and the atmosphere functions.
#include "Common/JoyNetSoundHard/hl_io_step.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Common/GenC/constants.h"
#include "Common/GenC/hl_application.h"
#include "Common/GenC/hl_dataout.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "Common/JoyNetSoundHard/hl_sound.h"

// Runs the input and output work of a frame in a fixed order, then answers questions about the
// atmosphere. The step reaches textures, sound, joystick, replay and motion output through a
// replaceable table of function pointers, while graph, disk and network rows go straight through
// out_dat. State that must outlast a frame, such as the last sound wish, the replay position and
// the time the last send was due, lives in globals. The atmosphere functions share one
// piecewise-linear lookup over constant tables and read the ground conditions from unit_constants.
int day_of_year = 0;
int use_real_time = 0;
int replay_index = 0;
std::array<std::array<std::uint8_t, 2>, replay_entries> replay_marks{};
int sound_wish_prev = 0;
int sound_wish_taken = 0;
double data_send_mark = 0;
float time_of_day = 0;
int planet_kind = 0;

namespace {

constexpr std::array<int, 12> month_days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The "DATA" rate, kept usable whatever the settings hold.
float data_rate() { return std::isfinite(net_rate) ? std::clamp(net_rate, 1.0f, 50.0f) : 20.0f; }

// Marked rows are packed into consecutive slots: if only rows 3 and 9 are marked, they take slots
// 0 and 1. Marked rows beyond graph_slots are dropped.
void record_graph_rows() {
    int slot = 0;
    for (int j = 0; j < out_dat_rows && slot < graph_slots; ++j)
        if (out_dat_graph[j]) out_dat(OUT_GRAPH, j, slot++);
}


// Positions are handed out without gaps, so the byte count sent covers exactly the rows written
// this time. With no row marked, nothing is sent.
void send_data_rows() {
    int position = 0;
    for (int j = 0; j < out_dat_rows && position < udp_rows_max; ++j)
        if (out_dat_udp[j]) out_dat(OUT_NET, j, position++);
    if (position > 0)
        net_send("DATA", reinterpret_cast<char*>(net_data.data()),
                 position * static_cast<int>(sizeof(net_data_record)), net_slot_data);
}

}  // namespace

// The order must match the fields of io_step_devices, because the initialiser is positional.
io_step_devices default_io_devices() {
    return {APPLICATION_reload_textures, SND_start_loops, SND_mix_frame, JOY_poll, APPLICATION_record_replay,
            send_motion_data};
}
io_step_devices io_devices = default_io_devices();

void set_time_of_day(const std::tm& local) {
    time_of_day = static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    const int month = std::clamp(local.tm_mon, 0, 11);
    int day = 0;
    for (int m = 0; m < month; ++m) day += month_days[static_cast<std::size_t>(m)];
    // 1 March gives 31 + 28 + 1 - 1 = 59. With no leap days in the table, 29 February gives 59 as
    // well.
    day_of_year = day + local.tm_mday - 1;
}

void write_disk_rows() {
    int written = 0;
    for (int j = 0; j < out_dat_rows; ++j) {
        if (!out_dat_disk[j]) continue;
        out_dat(OUT_FILE, j, written++);
    }
    // Without a marked row the file gets no empty line and is not flushed.
    if (written == 0) return;
    data_out_file << '\n';
    // A whole line at a time, so that the file can be followed while the program runs.
    const bool was_good = data_out_file.good();
    data_out_file.flush();
    if (data_out_file.good()) {
        // This length is what a later failed write cuts the file back to.
        data_out_whole_bytes = data_out_file.tellp();
    } else if (was_good && data_out_whole_bytes >= 0) {
        // A full disk took part of the line: the file ends at its last whole line, and the failed
        // stream drops the rest of the run's text.
        std::error_code ignored;
        std::filesystem::resize_file(data_out_path, static_cast<std::uintmax_t>(data_out_whole_bytes), ignored);
    }
}

void io_step() {
    const bool flight = current_window == WINDOW_FLIGHT;
    if (flight) io_devices.reload_textures();

    if (use_real_time) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        // If the conversion fails, the previous time and day stay in force.
        if (localtime_r(&now, &local)) set_time_of_day(local);
    }

    const int wanted = sound_on && !sim_paused && flight ? 1 : 0;
    // The loops are switched only when the wish changes, except that the first frame passes its
    // wish on even when it is 0.
    if (!sound_wish_taken || wanted != sound_wish_prev) {
        sound_wish_taken = 1;
        sound_wish_prev = wanted;
        io_devices.start_loops(wanted);
    }
    // Every frame, so that a click sounds on every screen; the loops play only while started.
    io_devices.mix_sound();

    io_devices.poll_joystick();

    if (timer_flags[5] && !sim_paused) {
        replay_index = (replay_index + 1) % replay_entries;
        io_devices.record_replay(replay_index, 0);
        // The entries form a ring, and the mark after the newest one is cleared: at index 5999
        // that is mark 0.
        replay_marks[static_cast<std::size_t>((replay_index + 1) % replay_entries)][0] = 0;
    }

    if (use_ip[net_slot_motion]) io_devices.send_motion();

    if (!sim_paused) {
        if (timer_flags[7]) record_graph_rows();
        if (timer_flags[6]) write_disk_rows();
    }

    // The rows go out on the frame nearest each period. Each period follows the last one due, not
    // the frame that sent, so that the rate holds at any frame rate (50 a second at 60 frames a
    // second); after a stall of more than a period the sends start afresh rather than catch up.
    const double period = 1.0 / data_rate();
    // Sending continues while paused. The half frame of tolerance picks the nearest frame: at 20 a
    // second and a time_step of 0.016, a send is due once more than 0.042 seconds have passed
    // since the mark.
    if (use_ip[net_slot_data] && real_time > data_send_mark + period - time_step / 2.0) {
        // With a period of 0.05 and a mark of 10.00, a send at 10.06 moves the mark to 10.05, but
        // one at 10.30 moves it to 10.30.
        data_send_mark = real_time - data_send_mark < 2 * period ? data_send_mark + period : real_time;
        send_data_rows();
    }
}

// ---- Atmosphere ---------------------------------------------------------------------------------

namespace {

struct profile_point {
    float at;
    float value;
};

// Altitudes are in feet and densities in slugs per cubic foot, scaled to metric during the lookup.
// Points must stay in ascending order of altitude.
constexpr std::array<profile_point, 31> earth_density = {{
    {0, 0.0023769f},      {10000, 0.001756f},   {20000, 0.001267f},   {30000, 0.0008907f},  {40000, 0.0005873f},
    {50000, 0.0003639f},  {60000, 0.0002256f},  {70000, 0.0001399f},  {80000, 0.00008594f}, {90000, 0.00005253f},
    {100000, 0.00003211f}, {110000, 0.00002001f}, {120000, 0.0000127f}, {130000, 8.19e-6f},  {140000, 5.364e-6f},
    {150000, 3.564e-6f},  {160000, 2.433e-6f},  {170000, 1.693e-6f},  {180000, 1.2e-6f},    {190000, 8.589e-7f},
    {200000, 6.061e-7f},  {206000, 5e-7f},      {212000, 4e-7f},      {221000, 3e-7f},      {232500, 2e-7f},
    {253000, 1e-7f},      {259000, 8e-8f},      {268000, 6e-8f},      {280000, 4e-8f},      {300000, 2e-8f},
    {395000, 0},
}};
constexpr std::array<profile_point, 13> mars_density = {{
    {-25000, 0.074f}, {0, 0.01505f},      {5000, 0.009861f},  {10000, 0.006319f}, {15000, 0.004034f},
    {20000, 0.002588f}, {25000, 0.001603f}, {30000, 0.0009217f}, {35000, 0.0005215f}, {40000, 0.0002699f},
    {45000, 0.0001001f}, {50000, 0.0000402f}, {55000, 0},
}};
constexpr std::array<profile_point, 6> earth_temperature = {
    {{0, 15}, {11019, -56.5f}, {25100, -56.5f}, {47350, -2.5f}, {53445, -2.5f}, {80772, -92.5f}}};
constexpr std::array<profile_point, 3> mars_temperature = {{{0, -60.15f}, {5000, -60.15f}, {40000, -131.15f}}};

// Inputs outside the table take the nearest end value. The negated comparison also sends NaN to
// the first point.
template <std::size_t N>
float interpolate(const std::array<profile_point, N>& table, float at, float at_scale, float value_scale) {
    if (!(at > table.front().at * at_scale)) return table.front().value * value_scale;
    for (std::size_t k = 1; k < N; ++k) {
        const float a0 = table[k - 1].at * at_scale, a1 = table[k].at * at_scale;
        if (at > a1) continue;
        const float v0 = table[k - 1].value * value_scale, v1 = table[k].value * value_scale;
        if (a1 == a0) return (v0 + v1) / 2;
        // Halfway up the first segment of earth_temperature, at 5509.5 m, this gives 15 - 71.5 / 2
        // = -20.75.
        return v0 + (v1 - v0) * (at - a0) / (a1 - a0);
    }
    return table.back().value * value_scale;
}

}  // namespace

// Density goes as pressure over absolute temperature, each relative to the planet's standard. On
// Earth, 101325 Pa at 30 degrees gives 288.15 / 303.15, about 0.95.
float density_ratio() {
    const float t = unit_constants[unit::ground_temperature] + 273.15f;
    const float p = unit_constants[unit::ground_pressure];
    if (planet_kind == 0) return (p / 101325.0f) / (t / 288.15f);
    if (planet_kind == 1) return (p / 920.0f) / (t / 213.15f);
    return 1.0f;
}

// The planet comes from the argument, not from planet_kind, and any other planet has zero density.
float density_at_altitude(int planet, float altitude) {
    if (planet == 0)
        return interpolate(earth_density, altitude, unit_constants[unit::m_per_ft],
                           unit_constants[unit::density_per_slug_ft3]);
    if (planet == 1) return interpolate(mars_density, altitude, 1, 1);
    return 0;
}

// The whole profile moves with the ground value: with 25 degrees at the ground on Earth, 11019 m
// gives -56.5 + 25 - 15 = -46.5.
float temperature_at_altitude(float altitude) {
    const float ground = unit_constants[unit::ground_temperature];
    if (planet_kind == 0) return interpolate(earth_temperature, altitude, 1, 1) + ground - earth_temperature[0].value;
    if (planet_kind == 1) return interpolate(mars_temperature, altitude, 1, 1) + ground - mars_temperature[0].value;
    return 0;
}
