// Start-up resources: the defaults of a first run, the star field, texture reloads when the
// texture option changes, the sky and light tables, and the sky-row weights.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Astrelle/camera.h"
#include "Astrelle/init_resources.h"
#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/Graph/hl_graph_state.h"
#include "Common/JoyNetSoundHard/hl_io_step.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "Common/JoyNetSoundHard/hl_sound.h"
#include "support/resource_gl_test.h"

namespace {

constexpr double pi = 3.14159265358979323846;

TEST(StartupDefaults, FirstRunWithoutAMainPreferenceFile) {
    // The sounds are read from the resource tree.
    std::filesystem::current_path(ASTRELLE_RES_ROOT);
    build_folder_table();
    fill_constant_tables();
    const std::string saved_path = main_prefs_path;
    main_prefs_path = (std::filesystem::temp_directory_path() /
                       ("astrelle_no_prefs_" + std::to_string(::getpid()) + ".prefs"))
                          .string();
    std::filesystem::remove(main_prefs_path);

    // Whatever an earlier run left, the defaults replace it.
    max_time_step = 1;
    time_ratio = 3;
    null_zone = {5, 5, 5};
    axis_sensitivity = {0, 0, 0};
    axis_min.fill(0);
    axis_max.fill(0);
    for (auto& w : reserved_prefs) w.i = 0;
    field_of_view = 10;
    view_zoom = {3, 3};
    orbit_distance = 99;
    orbit_angles = {0, 0};
    net_rate = 1;
    std::memset(net_ip, 'x', sizeof net_ip);
    std::memset(net_port, 'y', sizeof net_port);
    net_heard_time.fill(0);

    sound_loaded.fill(0);
    init_resources(RES_DEFAULTS);
    main_prefs_path = saved_path;

    for (int slot = 0; slot < capacity::sound_slots; ++slot) {
        EXPECT_EQ(sound_loaded[static_cast<std::size_t>(slot)], 1) << slot;
        EXPECT_GT(sound_voices[static_cast<std::size_t>(slot)].frames, 0) << slot;
    }

    EXPECT_FLOAT_EQ(max_time_step, 0.08f);
    EXPECT_FLOAT_EQ(time_ratio, 1);
    for (float v : null_zone) EXPECT_EQ(v, 0);
    for (float v : axis_sensitivity) EXPECT_EQ(v, 1);
    for (float v : axis_min) EXPECT_EQ(v, 9900000256.0f);
    for (float v : axis_max) EXPECT_EQ(v, -9900000256.0f);
    EXPECT_EQ(reserved_prefs[3].i, 320);
    EXPECT_EQ(reserved_prefs[4].i, 240);
    EXPECT_FLOAT_EQ(reserved_prefs[5].f, 20);
    EXPECT_FLOAT_EQ(reserved_prefs[6].f, 1);
    EXPECT_FLOAT_EQ(reserved_prefs[7].f, 1);
    EXPECT_EQ(reserved_prefs[8].i, 1);
    EXPECT_EQ(reserved_prefs[9].i, 5);
    EXPECT_EQ(reserved_prefs[10].i, 100);
    EXPECT_FLOAT_EQ(field_of_view, 45);
    EXPECT_FLOAT_EQ(view_zoom[0], 1);
    EXPECT_FLOAT_EQ(view_zoom[1], 1);
    EXPECT_FLOAT_EQ(orbit_distance, 4);
    EXPECT_NEAR(orbit_angles[0], pi / 4, 1e-6);
    EXPECT_NEAR(orbit_angles[1], pi / 4, 1e-6);
    EXPECT_FLOAT_EQ(net_rate, 20);
    for (int i = 0; i < capacity::net_peers; ++i) {
        EXPECT_STREQ(net_ip[i], "255.255.255.0") << i;
        EXPECT_STREQ(net_port[i], "49000") << i;
        EXPECT_FLOAT_EQ(net_heard_time[static_cast<std::size_t>(i)], -9999) << i;
    }
}

TEST(StarField, SameOnEveryRunAndWithinTenThousandKilometres) {
    std::srand(1);  // the generator's state at program start
    init_resources(RES_STARS);
    const std::vector<float> first(&stars[0][0], &stars[0][0] + 3 * capacity::stars);
    std::srand(1);
    init_resources(RES_STARS);
    const std::vector<float> second(&stars[0][0], &stars[0][0] + 3 * capacity::stars);
    EXPECT_EQ(first, second);
    float lo = 0, hi = 0;
    for (float c : first) {
        ASSERT_GE(c, -1.0e7f);
        ASSERT_LT(c, 1.0e7f);
        lo = std::min(lo, c);
        hi = std::max(hi, c);
    }
    // Spread over the whole cube, not bunched.
    EXPECT_LT(lo, -9.9e6f);
    EXPECT_GT(hi, 9.9e6f);
}

// Sky rows around the sun's elevation: mornings climb from row 0, afternoons come down from 511.
TEST(SkyRows, RowsAndWeightsByTimeOfDay) {
    struct row_case {
        float hours, elevation;
        bool big_table;
        int lower;
        float lower_weight;
    };
    const row_case cases[] = {
        {9, -10, true, 0, 1},            // (e + 10) x 15.999375 = 0
        {9, -20, true, 0, 1},            // clamped at 0
        {9, 0, true, 159, 0.00625f},     // 159.99375
        {9, 90, true, 255, 0.5f},        // held at 255.5 before noon
        {15, -10, true, 510, 0.01f},     // 510.99, the top of the afternoon
        {15, 6, true, 255, 0.5f},        // 255, raised to 255.5 after noon
        {9, -10, false, 0, 1},
        {9, 0, false, 4, 1 - 0.99375f},  // 4.99375
        {9, 90, false, 7, 0.5f},         // held at 7.5
        {15, -10, false, 14, 0.01f},     // 14.99
        {15, 90, false, 7, 0.5f},
    };
    const float saved = time_of_day;
    for (const row_case& c : cases) {
        time_of_day = c.hours * 3600;
        int lower = -1, upper = -1;
        float wl = -1, wu = -1;
        if (c.big_table) sky_color_row(&lower, &upper, &wl, &wu, c.elevation);
        else sky_color_weight(&lower, &upper, &wl, &wu, c.elevation);
        EXPECT_EQ(lower, c.lower) << c.hours << " h, " << c.elevation;
        EXPECT_EQ(upper, c.lower + 1) << c.hours << " h, " << c.elevation;
        EXPECT_NEAR(wl, c.lower_weight, 1e-3) << c.hours << " h, " << c.elevation;
        EXPECT_NEAR(wl + wu, 1, 1e-5) << c.hours << " h, " << c.elevation;
    }
    time_of_day = saved;
}

class ResourceFilesTest : public ResourceGlTest {
protected:

    static int texture_width(int slot) {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(slot));
        bound_texture[0] = slot;
        GLint w = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        return w;
    }
    // Replaces a slot's picture by a 1 x 1 one, so that a reload shows.
    static void shrink(int slot) {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(slot));
        bound_texture[0] = slot;
        const unsigned char pixel[4] = {1, 2, 3, 4};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    }
};

TEST_F(ResourceFilesTest, TexturesReloadOnlyWhenTheOptionChanges) {
    screen_setup[0] = 5;
    last_texture_option = -99;
    init_resources(RES_TEXTURES);
    EXPECT_EQ(last_texture_option, 5);
    for (const texture_file& t : world_textures) {
        EXPECT_GT(texture_width(t.slot), 1) << t.file;
        shrink(t.slot);
    }
    init_resources(RES_TEXTURES);  // same option: nothing is loaded
    for (const texture_file& t : world_textures) EXPECT_EQ(texture_width(t.slot), 1) << t.file;
    screen_setup[0] = 4;
    init_resources(RES_TEXTURES);  // a new option loads all fifteen again
    EXPECT_EQ(last_texture_option, 4);
    for (const texture_file& t : world_textures) EXPECT_GT(texture_width(t.slot), 1) << t.file;
    screen_setup[0] = 5;
}

TEST_F(ResourceFilesTest, SkyAndLightTablesTakeTheirPixels) {
    init_resources(RES_SKY);
    // The buffer now holds the last light picture (variant 4): nine columns per row, in table order.
    const int columns[light_tables] = {3, 8, 38, 38, 13, 18, 23, 28, 33};
    for (int y : {0, 1, 255, 511}) {
        for (int t = 0; t < light_tables; ++t) {
            const std::size_t at = (static_cast<std::size_t>(columns[t]) + 1024u * static_cast<std::size_t>(y)) * 4;
            for (int c = 0; c < 3; ++c) {
                EXPECT_FLOAT_EQ(light_colors[t][4][y][c], image_buffer[at + static_cast<std::size_t>(c)] / 255.0f)
                    << "table " << t << " row " << y;
            }
        }
    }
    // Sky pixel (x, y) of variant v goes to v x 49152 + (y / 16) x 3072 + x x 48 + (y % 16) x 3.
    OGL_load_texture_file(TEX_LOAD_CANVAS, 0, TEX_FILTER_LINEAR, "skycolors:Earth:sky_colors_earth_ocast.bmp");
    int mismatches = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 64; ++x) {
            const std::size_t from = (static_cast<std::size_t>(x) + 1024u * static_cast<std::size_t>(y)) * 4;
            const std::size_t to = 4u * 49152 + static_cast<std::size_t>(y / 16) * 3072 +
                                   static_cast<std::size_t>(x) * 48 + static_cast<std::size_t>(y % 16) * 3;
            for (int c = 0; c < 3; ++c) {
                if (sky_colors[to + static_cast<std::size_t>(c)] != image_buffer[from + static_cast<std::size_t>(c)])
                    ++mismatches;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Each variant was read from its own picture.
    EXPECT_NE(0, std::memcmp(&sky_colors[0], &sky_colors[4 * 49152], 49152));
}

}  // namespace
