// Start-up resources: defaults, the main preference file, stars, textures and sky colours.
#include "Astrelle/init_resources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Astrelle/camera.h"
#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/JoyNetSoundHard/hl_io_step.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "Common/JoyNetSoundHard/hl_sound.h"

// Runs one start-up job per init_resources call and offers small lookups for sky colours and image
// pixels. The sky job loads picture files by planet_kind, so that must be set first, and copies
// pixels from the shared image_buffer into sky_colors and light_colors. The two row functions read
// no table: they turn sun elevation and time_of_day into two neighbouring row numbers with blend
// weights. The pixel readers sample whatever image_buffer holds at the time of the call.
float stars[capacity::stars][3] = {};
float max_time_step = 0.08f;
int last_texture_option = -99;
std::array<std::uint8_t, sky_variants * sky_table_bytes> sky_colors{};
float light_colors[light_tables][sky_variants][light_rows][3] = {};

// The array length is fixed by world_texture_count, so a row removed here without lowering that
// count still compiles and leaves a last entry with a null file name.
const std::array<texture_file, world_texture_count> world_textures = {{
    {400, TEX_FILTER_MIPMAP, "ship:body_side.bmp"},
    {401, TEX_FILTER_MIPMAP, "ship:body_end.bmp"},
    {402, TEX_FILTER_MIPMAP, "ship:bridge.bmp"},
    {403, TEX_FILTER_MIPMAP, "ship:girder.bmp"},
    {404, TEX_FILTER_LUMA_MIPMAP, "ship:tunnel.bmp"},
    {405, TEX_FILTER_LUMA_MIPMAP, "ship:biodome.bmp"},
    {406, TEX_FILTER_MIPMAP, "ship:biofloor.bmp"},
    {407, TEX_FILTER_MIPMAP, "ship:fueltank.bmp"},
    {408, TEX_FILTER_MIPMAP, "ship:nozzle.bmp"},
    {379, TEX_FILTER_LUMA_MIPMAP, "ship:tree.bmp"},
    {409, TEX_FILTER_MIPMAP, "universe:asteroid.bmp"},
    {410, TEX_FILTER_LUMA_MIPMAP, "universe:comet tail.bmp"},
    {386, TEX_FILTER_MIPMAP, "universe:planet.bmp"},
    {416, TEX_FILTER_LUMA_MIPMAP, "fire:torpedo.bmp"},
    {210, TEX_FILTER_LUMA_MIPMAP, "fire:flame.bmp"},
}};

namespace {

struct sky_files {
    const char* sky;
    const char* light;
};
// Indexed directly by variant, so the order of the rows matters; index 3 is the hialt pair, the
// same number that sky_files_for tests for Mars.
constexpr std::array<sky_files, sky_variants> earth_sky = {{
    {"skycolors:Earth:sky_colors_earth_clean.bmp", "skycolors:Earth:light_colors_earth_clean.bmp"},
    {"skycolors:Earth:sky_colors_earth_misty.bmp", "skycolors:Earth:light_colors_earth_misty.bmp"},
    {"skycolors:Earth:sky_colors_earth_foggy.bmp", "skycolors:Earth:light_colors_earth_foggy.bmp"},
    {"skycolors:Earth:sky_colors_earth_hialt.bmp", "skycolors:Earth:light_colors_earth_hialt.bmp"},
    {"skycolors:Earth:sky_colors_earth_ocast.bmp", "skycolors:Earth:light_colors_earth_ocast.bmp"},
}};
constexpr sky_files mars_clean = {"skycolors:Mars:sky_colors_mars_clean.bmp",
                                  "skycolors:Mars:light_colors_mars_clean.bmp"};
constexpr sky_files mars_hialt = {"skycolors:Mars:sky_colors_mars_hialt.bmp",
                                  "skycolors:Mars:light_colors_mars_hialt.bmp"};

// Columns of the light image sampled into the nine light tables, in table order.
constexpr std::array<int, light_tables> light_columns = {3, 8, 38, 38, 13, 18, 23, 28, 33};

void set_defaults() {
    max_time_step = 0.08f;
    time_ratio = 1.0f;
    null_zone = {0, 0, 0};
    axis_sensitivity = {1, 1, 1};
    // The minimum starts far above the maximum, so the range is empty until real values replace
    // both.
    axis_min.fill(9.9e9f);
    axis_max.fill(-9.9e9f);
    reserved_prefs[3].i = 320;
    reserved_prefs[4].i = 240;
    reserved_prefs[5].f = 20.0f;
    reserved_prefs[6].f = 1.0f;
    reserved_prefs[7].f = 1.0f;
    reserved_prefs[8].i = 1;
    reserved_prefs[9].i = 5;
    reserved_prefs[10].i = 100;
    field_of_view = 45;
    view_zoom = {1, 1};
    orbit_distance = 4;
    orbit_angles = {45 * unit_constants[unit::rad_per_deg], 45 * unit_constants[unit::rad_per_deg]};
    net_rate = 20.0f;
    for (int i = 0; i < capacity::net_peers; ++i) {
        std::memset(net_ip[i], 0, net_ip_length);
        std::memset(net_port[i], 0, net_port_length);
        // sizeof of the literal counts its terminating zero, so the copied text is already a
        // complete C string.
        std::memcpy(net_ip[i], "255.255.255.0", sizeof "255.255.255.0");
        std::memcpy(net_port[i], "49000", sizeof "49000");
        net_heard_time[static_cast<std::size_t>(i)] = -9999.0f;
    }
}

// Takes three draws per star from the same std::rand sequence that sim_random uses, so calling
// this earlier or later shifts the random numbers the world builders get.
void make_stars() {
    for (auto& star : stars) {
        for (float& c : star) c = static_cast<float>(std::rand() * (1.0 / 2147483648.0) * 2e7 - 1e7);
    }
}

void load_world_textures() {
    const int option = static_cast<int>(screen_setup[0]);
    // Leaves early when the option is unchanged; the starting value of -99 lets the first call
    // through for any other option.
    if (option == last_texture_option) return;
    for (const texture_file& t : world_textures) OGL_load_texture_file(TEX_LOAD_UPLOAD, t.slot, t.filter, t.file);
    last_texture_option = option;
}

const sky_files* sky_files_for(int variant) {
    if (planet_kind == 0) return &earth_sky[static_cast<std::size_t>(variant)];
    // Mars has only two file pairs: variants 0, 1, 2 and 4 share the clean one.
    if (planet_kind == 1) return variant == 3 ? &mars_hialt : &mars_clean;
    return nullptr;  // no files: the tables keep what they hold
}

void load_sky_tables() {
    const std::uint8_t* image = image_buffer;
    for (int v = 0; v < sky_variants; ++v) {
        const sky_files* files = sky_files_for(v);
        // A skipped variant keeps its earlier colours, so a change to a planet kind without files
        // leaves the previous planet's tables in place.
        if (files == nullptr || image == nullptr) continue;
        OGL_load_texture_file(TEX_LOAD_CANVAS, 0, TEX_FILTER_LINEAR, files->sky);
        // The sky pixels are copied out before the light picture is loaded, because both are read
        // from the same buffer.
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 64; ++x) {
                const std::size_t from = (static_cast<std::size_t>(x) + 1024u * static_cast<std::size_t>(y)) * 4;
                // The picture's 256 rows are regrouped into 16 blocks of 3072 bytes, each holding
                // 64 columns of 16 colours. Variant 1, x = 2, y = 35 goes to 49152 + 2 * 3072 + 2
                // * 48 + 3 * 3 = 55401.
                const std::size_t to = static_cast<std::size_t>(v) * sky_table_bytes +
                                       static_cast<std::size_t>(y / 16) * 3072 + static_cast<std::size_t>(x) * 48 +
                                       static_cast<std::size_t>(y % 16) * 3;
                std::memcpy(&sky_colors[to], image + from, 3);
            }
        }
        OGL_load_texture_file(TEX_LOAD_CANVAS, 0, TEX_FILTER_LINEAR, files->light);
        for (int y = 0; y < light_rows; ++y) {
            for (int t = 0; t < light_tables; ++t) {
                // The buffer is 1024 pixels wide with 4 bytes per pixel. Tables 2 and 3 both
                // sample column 38 and so hold equal values.
                const std::size_t from =
                    (static_cast<std::size_t>(light_columns[static_cast<std::size_t>(t)]) + 1024u * y) * 4;
                for (int c = 0; c < 3; ++c) light_colors[t][v][y][c] = image[from + c] / 255.0f;
            }
        }
    }
}

// Changes the caller's coordinates in place, so a position outside the picture reads the nearest
// edge pixel: (-5, 2000) becomes (0, 1023).
void pixel_offset_check(int& x, int& y) {
    x = std::clamp(x, 0, 1023);
    y = std::clamp(y, 0, 1023);
}

}  // namespace

void init_resources(int kind) {
    switch (kind) {
        case RES_DEFAULTS:
            set_defaults();
            SND_load_wav(SOUND_AVIONICS, "", "avionics.wav");
            SND_load_wav(SOUND_THRUSTERS, "", "thrusters.wav");
            SND_load_wav(SOUND_CLICK, "", "click.wav");
            // Comes after set_defaults, which would otherwise overwrite the settings just read.
            io_prefs(PREFS_MAIN, io_read, main_prefs_path);
            break;
        case RES_STARS: make_stars(); break;
        case RES_TEXTURES: load_world_textures(); break;
        case RES_SKY: load_sky_tables(); break;
        default: break;
    }
}

// Morning uses the lower half of the 512 rows and afternoon the upper half, running backwards as
// the sun sinks. At -2 degrees the morning position is 8 * 15.999375 = 127.995, giving rows 127
// and 128 with weights 0.005 and 0.995; in the afternoon it is 382.995, giving rows 382 and 383.
void sky_color_row(int* lower_row, int* upper_row, float* lower_weight, float* upper_weight, float sun_elevation) {
    const float e = sun_elevation;
    const float morning = std::clamp((e + 10) * 15.999375f, 0.0f, 255.99f);
    // The cap of 510.99 keeps the upper row at 511 or less, the last row of a light table.
    const float afternoon = std::clamp(255 - (e - 6) * 15.999374f, 255.0f, 510.99f);
    // Both halves stop at 255.5, so with the sun above about 6 degrees the colours do not jump at
    // noon: each side blends rows 255 and 256 equally.
    const float position = time_of_day / 3600 < 12 ? std::min(morning, 255.5f) : std::max(afternoon, 255.5f);
    const int r = static_cast<int>(position);
    *lower_row = r;
    *upper_row = r + 1;
    *lower_weight = static_cast<float>(r + 1) - position;
    *upper_weight = position - static_cast<float>(r);
}

// Works like sky_color_row on a coarser scale, with rows from 0 to 15. At -2 degrees the morning
// position is 3.995, so rows 3 and 4; the afternoon position is 10.995, so rows 10 and 11. The
// halves meet at 7.5.
void sky_color_weight(int* lower_row, int* upper_row, float* lower_weight, float* upper_weight,
                      float sun_elevation) {
    const float e = sun_elevation;
    const float morning = std::clamp((e + 10) * 0.499375f, 0.0f, 7.99f);
    const float afternoon = std::clamp(7 - (e - 6) * 0.499375f, 7.0f, 14.99f);
    const float position = time_of_day / 3600 < 12 ? std::min(morning, 7.5f) : std::max(afternoon, 7.5f);
    const int r = static_cast<int>(position);
    *lower_row = r;
    *upper_row = r + 1;
    *lower_weight = static_cast<float>(r + 1) - position;
    *upper_weight = position - static_cast<float>(r);
}

// Needs image_buffer to point at pixels already; the coordinates are clamped, but the pointer is
// used as it is.
int read_pixel_rgb(std::uint8_t out[3], int x, int y) {
    pixel_offset_check(x, y);
    const std::size_t at = (static_cast<std::size_t>(x) + 1024u * static_cast<std::size_t>(y)) * 4;
    std::memcpy(out, image_buffer + at, 3);
    return out[2];
}

void read_pixel_vector(float out[3], int x, int y) {
    std::uint8_t rgb[3];
    read_pixel_rgb(rgb, x, y);
    // Scales bytes to 0..1, the same range as light_colors: 0 gives 0 and 255 gives 1.
    for (int c = 0; c < 3; ++c) out[c] = rgb[c] / 255.0f;
}
