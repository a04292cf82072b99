// The preference files: the resolution text file and the 16,721-byte main binary file, byte for
// byte against the layout written out below, round trips, damaged and short files.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <limits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/settings_screens.h"
#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_dataout.h"
#include "Common/GenC/hl_math_fun.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/JoyNetSoundHard/hl_io_step.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "Common/JoyNetSoundHard/hl_sound.h"
#include "support/file_bytes.h"
#include "support/prefs_layout.h"

namespace {

// How the four bytes at a file offset are read. An i32 or f32 row points at a variable of that
// same type, while a const_int row is an integer in the file whose home in memory is a float slot,
// so its bytes have to be copied and must not be converted.
enum class word { i32, f32, const_int };

// One row of the main file's layout: where a run of 4-byte values starts and what holds them.
struct layout_row {
    // Position of the first value counted from the start of the file, header included. The first
    // row is at 5 because the type byte and the 4-byte version come before it.
    int offset;
    word type;
    // Number of consecutive 4-byte values. Value k sits at offset + 4 * k in the file and at index
    // k from target in memory, so a row may only describe an array that is contiguous in both
    // places.
    int count;
    void* target;  // first value (for const_int: the unit_constants word)
    int modulus;   // > 0: the test values cycle below it, or for floats are divided by it (settings
                   // clamped on reading)
};

// Builds the table that the fill, check and clear helpers walk. The rows hold pointers to the live
// global settings, so using the table reads or changes the program's state directly. The network
// texts, the state block and the enemy flags have no rows here; the tests handle them separately.
std::vector<layout_row> main_layout() {
    // The three helpers turn an index into the address of one reserved or constant word, erased to
    // void* so that it fits the target field. The row's type then decides how that address is
    // used.
    auto R = [](int i) { return static_cast<void*>(&reserved_prefs[static_cast<std::size_t>(i)]); };
    auto W = [](int i) { return static_cast<void*>(&weather_reserved[static_cast<std::size_t>(i)]); };
    auto U = [](int i) { return static_cast<void*>(&unit_constants[static_cast<std::size_t>(i)]); };
    std::vector<layout_row> rows = {
        {5, word::f32, 1, R(0), 0},
        {9, word::i32, 1, &day_of_year, 0},
        {13, word::i32, 1, &use_real_time, 0},
        {17, word::f32, 1, R(1), 0},
        {21, word::i32, 1, &sound_on, 0},
        {25, word::i32, 1, &speech_on, 0},
        {29, word::i32, 1, &sound_inside_quiet, 0},
        {33, word::i32, 1, R(2), 0},
        {37, word::f32, 1, &sound_volume, 1000},
        {41, word::i32, 1, R(3), 0},
        {45, word::i32, 1, R(4), 0},
        {49, word::f32, 1, R(5), 0},
        {53, word::f32, 1, &field_of_view, 0},
        {57, word::f32, 1, &frustum_shift[1], 0},
        {61, word::f32, 1, &frustum_shift[0], 0},
        {65, word::f32, 1, &view_offset[1], 0},
        {69, word::f32, 1, &view_offset[0], 0},
        {73, word::f32, 1, R(6), 0},
        {77, word::f32, 1, R(7), 0},
        {81, word::i32, 1, R(8), 0},
        {85, word::i32, 1, &monitor_count, 0},
        {89, word::i32, 2, monitor_field.data(), 0},
        {97, word::f32, 3, monitor_offsets.data(), 0},
        {109, word::f32, 1, &view_offset[2], 0},
        {113, word::i32, 1, R(9), 0},
        {117, word::i32, 1, R(10), 0},
        {121, word::i32, 200, out_dat_udp.data(), 0},
        {921, word::i32, 200, out_dat_disk.data(), 0},
        {1721, word::i32, 200, out_dat_graph.data(), 0},
        {2521, word::i32, 200, out_dat_screen.data(), 0},
        {3405, word::i32, 24, axis_function.data(), 27},
        {3501, word::i32, 120, button_function.data(), 16},
        {3981, word::i32, 24, axis_reverse.data(), 0},
        {4077, word::f32, 24, axis_min.data(), 0},
        {4173, word::f32, 24, axis_max.data(), 0},
        {4269, word::f32, 3, null_zone.data(), 0},
        {4281, word::f32, 3, axis_sensitivity.data(), 0},
        {4305, word::i32, 1, &net_mode, 0},
        {4309, word::f32, 1, &net_rate, 0},
        {4313, word::i32, 40, use_ip.data(), 0},
        {5353, word::i32, 2, weather_kind.data(), 0},
        {5377, word::f32, 3, wind_layer_alt.data(), 0},
        {5389, word::f32, 3, wind_heading.data(), 0},
        {5401, word::f32, 3, wind_speed.data(), 0},
        {5413, word::f32, 3, wind_heading_var.data(), 0},
        {5425, word::f32, 3, wind_speed_var.data(), 0},
        {5437, word::f32, 3, wind_turbulence.data(), 0},
        {5449, word::i32, 1, W(4), 0},
        {5453, word::i32, 1, W(5), 0},
        {5457, word::f32, 1, W(6), 0},
        {5461, word::f32, 1, W(7), 0},
        {5465, word::f32, 2, weather_amount.data(), 0},
        {5473, word::f32, 1, &weather_randomness, 0},
        {5529, word::f32, 1, U(6), 0},
        {5533, word::f32, 1, U(5), 0},
        {5537, word::f32, 1, U(7), 0},
        {5541, word::f32, 1, U(1), 0},
        {5545, word::f32, 1, U(2), 0},
        {5549, word::f32, 1, U(3), 0},
        {5553, word::f32, 1, U(0), 0},
        {5557, word::const_int, 1, U(60), 0},
        {5561, word::const_int, 1, U(61), 0},
    };
    // These three integers fill bytes 3321 to 3332, directly after the last output table, which
    // starts at 2521 and takes 200 * 4 = 800 bytes.
    for (int i = 11; i <= 13; ++i) rows.push_back({3321 + 4 * (i - 11), word::i32, 1, R(i), 0});
    // This run is split in the file. Words 14 to 31 occupy 3333 to 3404, right up to the axis
    // functions, and words 32 to 34 continue at 4293, after the three sensitivities that start at
    // 4281. For example, i = 31 gives 3333 + 68 = 3401 and i = 32 gives 4293.
    for (int i = 14; i <= 34; ++i) {
        const int offset = i <= 31 ? 3333 + 4 * (i - 14) : 4293 + 4 * (i - 32);
        rows.push_back({offset, word::f32, 1, R(i), 0});
    }
    // Four floats from 5361 to 5376, between the two weather kinds and the wind layer altitudes.
    for (int i = 0; i <= 3; ++i) rows.push_back({5361 + 4 * i, word::f32, 1, W(i), 0});
    // Words 8..20: float x 5, int, float, int, int, int, float, float, int.
    const bool is_int[13] = {false, false, false, false, false, true, false, true, true, true, false, false, true};
    // The loop index counts from word 8, so i = 5 is word 13 at 5477 + 20 = 5497, an integer. The
    // thirteen words end at 5529, where the unit constants begin.
    for (int i = 0; i < 13; ++i) rows.push_back({5477 + 4 * i, is_int[i] ? word::i32 : word::f32, 1, W(8 + i), 0});
    return rows;
}

// Offsets of the enemy flags and of the state block's fields in the file.
constexpr int is_enemy_offset = prefs_layout::enemy_flags;
// Start of the state block in the file. Tests reach a field by adding its offset inside the
// record, as in block_offset + 11068 for the ship count.
constexpr int block_offset = prefs_layout::state_block;

// Derives the expected integer from its own file position, so a value that lands in the wrong
// place shows up as a wrong number. Without a modulus the value at offset 9 is 9. With one it
// stays inside the range the reader accepts: the first axis function is 3405 % 27 = 3 and the next
// is 3409 % 27 = 7.
std::int32_t test_int(int offset, int k, int modulus) {
    const int v = offset + 4 * k;
    return modulus > 0 ? v % modulus : v;
}
// The float counterpart. The added 0.25 is exactly representable at these sizes, so results can be
// compared with plain equality, and it tells a float from an integer at the same offset: offset 53
// gives 53.25. With a modulus the value is divided instead, so the sound volume becomes 37 / 1000
// = 0.037, inside its accepted range.
float test_float(int offset, int k, int modulus = 0) {
    const int v = offset + 4 * k;
    return modulus > 0 ? static_cast<float>(v) / static_cast<float>(modulus) : static_cast<float>(v) + 0.25f;
}

// Writes a position-derived value into each setting the table names. expect_layout_values
// recomputes the same numbers, so both must keep using test_int and test_float with the same
// arguments.
void fill_layout_values(const std::vector<layout_row>& rows) {
    for (const auto& r : rows) {
        for (int k = 0; k < r.count; ++k) {
            if (r.type == word::f32) static_cast<float*>(r.target)[k] = test_float(r.offset, k, r.modulus);
            else if (r.type == word::i32) static_cast<std::int32_t*>(r.target)[k] = test_int(r.offset, k, r.modulus);
            else {
                // A reserved int word in the float table: it holds the int's bytes.
                const std::int32_t v = test_int(r.offset, k, 0);
                // Assigning the integer to the float would convert it and store different bytes.
                // Copying keeps the bit pattern that is expected in the file.
                std::memcpy(static_cast<float*>(r.target) + k, &v, 4);
            }
        }
    }
}

// Every value of the layout holds what fill_layout_values put there.
void expect_layout_values(const std::vector<layout_row>& rows) {
    // A failure message carries the row's starting offset, not the position of the single element,
    // so in a long row the index k has to be worked out from the expected value.
    for (const auto& r : rows) {
        for (int k = 0; k < r.count; ++k) {
            if (r.type == word::f32) {
                EXPECT_EQ(static_cast<float*>(r.target)[k], test_float(r.offset, k, r.modulus)) << r.offset;
            } else if (r.type == word::i32) {
                EXPECT_EQ(static_cast<std::int32_t*>(r.target)[k], test_int(r.offset, k, r.modulus)) << r.offset;
            } else {
                // The bytes are copied back out of the float slot for the same reason they were
                // copied in. These rows have a count of one and no modulus, so the expected
                // integer equals the row's offset.
                std::int32_t v = 0;
                std::memcpy(&v, static_cast<float*>(r.target) + k, 4);
                EXPECT_EQ(v, r.offset) << r.offset;
            }
        }
    }
}

// Zeroes the settings between a write and a read, so that a value found afterwards must have come
// from the file. All-zero bytes are 0 both as an integer and as a float, so one memset serves the
// three word types.
void clear_layout_values(const std::vector<layout_row>& rows) {
    for (const auto& r : rows) std::memset(r.target, 0, static_cast<std::size_t>(r.count) * 4);
}

// Gives the state block distinct values within the ranges the reader accepts, so that a round trip
// returns them unchanged.
void fill_state_block() {
    // Clearing comes first because the tests compare the whole record as raw bytes. It leaves
    // zeros behind each text terminator, matching the zero fill in the file. Clearing later would
    // wipe the values set below.
    std::memset(&saved_state_block, 0, sizeof saved_state_block);
    for (int i = 0; i < capacity::ships; ++i) {
        // Odd slots are pending and even ones are not, so a shift by one slot shows up.
        saved_state_block.design_reload_pending[i] = i % 2;
        std::snprintf(ship_file_names[i], capacity::text_buffer, "ship%d.spa", i);
        std::snprintf(ship_file_paths[i], capacity::text_buffer, "Astrelle Resources:spaceships:ship%d.spa", i);
    }
    std::strcpy(region_file_name, "default.reg");
    std::strcpy(region_file_path, "Astrelle Resources:regions:default.reg");
    saved_state_block.thrust_diagram_mid = 1.5f;
    saved_state_block.thrust_diagram_scale = 2.5f;
    for (int i = 0; i < 5; ++i) designer_camera[i] = 10.0f + i;
    // Sits at offset 11068 of the block and is one of the values later tests check to tell whether
    // the block was read at all. Seven lies within the accepted counts and differs from the
    // fallback of 2.
    ship_count = 7;
    show_targeting = 1;
    design_changed = 1;
    asteroid_ratios[0] = 0.5f;
    asteroid_ratios[1] = 1.5f;
    asteroid_ratios[2] = 2.0f;
    scatter_distance = 1234.0f;
    saved_state_block.g_wash_enabled = 1;
    designer_key_gate = 1;
    big_units = 1;
    saved_state_block.joystick_tab = 2;
    saved_state_block.data_output_page = 3;
}

std::vector<unsigned char> read_file(const std::string& path) { return file_bytes::read(path); }

// Replaces the file's whole contents. The stream is closed when the function returns, so the bytes
// are on disk before the caller has them read back.
void write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using file_bytes::float_at;
using file_bytes::int_at;
// Gives the bit pattern of a float, so that the damage table can hold float and integer damage in
// the same integer column.
std::int32_t float_bits(float v) { return std::bit_cast<std::int32_t>(v); }

// Overwrites four bytes in little-endian order, the lowest byte first: 760 is 0x2F8 and becomes F8
// 02 00 00. The vector must already reach to offset + 3, since nothing is appended here.
void put_int(std::vector<unsigned char>& b, int offset, std::int32_t value) {
    for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(offset + i)] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

// Shared setting for the tests: a private directory, the layout table and global settings brought
// to zero. The settings are process-wide and outlive a single test, so they are reset before each
// one.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set for the length of one test and put back in TearDown, since the flag is global and
        // would otherwise carry over into tests that do not expect it.
        fatal_alerts_throw = true;
        // The process id and the test name together keep test processes that run at the same time
        // out of each other's files. Anything left by an earlier run under the same name is
        // removed before the directory is created.
        dir_ = std::filesystem::temp_directory_path() /
               ("astrelle_prefs_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        main_path_ = (dir_ / "main.prefs").string();
        res_path_ = (dir_ / "resolution.txt").string();
        // The table has to exist before clear_layout_values can walk it.
        rows_ = main_layout();
        clear_layout_values(rows_);
        std::memset(net_ip, 0, sizeof net_ip);
        std::memset(net_port, 0, sizeof net_port);
        std::memset(&saved_state_block, 0, sizeof saved_state_block);
        for (auto& s : ships) s.is_enemy = 0;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        fatal_alerts_throw = false;
    }

    // Puts the complete state of the main file in place: table values, network texts, state block
    // and enemy flags. Tests that need other values change them after this call, because it
    // overwrites them.
    void fill_everything() {
        fill_layout_values(rows_);
        for (int i = 0; i < capacity::net_peers; ++i) {
            std::snprintf(net_ip[i], net_ip_length, "10.0.0.%d", i);
            // The ports start at 40000 so that each has five digits, which together with the
            // terminator fill the six bytes a port has in the file.
            std::snprintf(net_port[i], net_port_length, "%d", 40000 + i);
        }
        fill_state_block();
        // The opposite pattern to the reload flags: even ships are enemies and odd ones are not.
        // Ship 0 gives (0 + 1) % 2 = 1.
        for (int i = 0; i < capacity::ships; ++i) ships[i].is_enemy = (i + 1) % 2;
    }

    std::filesystem::path dir_;
    std::string main_path_;
    std::string res_path_;
    std::vector<layout_row> rows_;
};

// Writes the full state and checks it in two directions: each known value is at its offset, and no
// byte of the file is left without an owner. A new field in the format therefore fails here until
// the table names it.
TEST_F(PrefsTest, MainFileMatchesTheLayoutByteForByte) {
    fill_everything();
    ASSERT_EQ(io_prefs(PREFS_MAIN, io_write, main_path_), 1);
    const auto b = read_file(main_path_);
    ASSERT_EQ(static_cast<int>(b.size()), main_prefs_file_bytes);
    EXPECT_EQ(b[0], 'i');
    // The header is the type byte followed by the version as a 4-byte integer at offset 1.
    EXPECT_EQ(int_at(b, 1), 760);

    // One mark per byte of the file. The five header bytes are marked first, and each group
    // checked below marks its own.
    std::vector<bool> covered(b.size(), false);
    for (int i = 0; i < 5; ++i) covered[static_cast<std::size_t>(i)] = true;
    for (const auto& r : rows_) {
        for (int k = 0; k < r.count; ++k) {
            const int at = r.offset + 4 * k;
            for (int i = 0; i < 4; ++i) covered[static_cast<std::size_t>(at + i)] = true;
            if (r.type == word::f32) {
                EXPECT_EQ(float_at(b, at), test_float(r.offset, k, r.modulus)) << "offset " << at;
            } else {
                // Integer rows and const_int rows share this branch, because in the file both are
                // plain integers.
                EXPECT_EQ(int_at(b, at), test_int(r.offset, k, r.modulus)) << "offset " << at;
            }
        }
    }
    for (int i = 0; i < capacity::net_peers; ++i) {
        // Addresses are 16 bytes apart and ports 6 bytes apart. Building the string from the
        // pointer stops at the first zero byte, so it relies on each field being terminated in the
        // file.
        const auto ip = std::string(reinterpret_cast<const char*>(&b[prefs_layout::net_ip + 16 * static_cast<std::size_t>(i)]));
        const auto port = std::string(reinterpret_cast<const char*>(&b[prefs_layout::net_port + 6 * static_cast<std::size_t>(i)]));
        EXPECT_EQ(ip, "10.0.0." + std::to_string(i));
        EXPECT_EQ(port, std::to_string(40000 + i));
    }
    // The network texts are marked as one stretch, with the fill behind each terminator included,
    // up to 5353 where the table takes over again with the weather kinds.
    for (std::size_t i = prefs_layout::net_ip; i < 5353; ++i) covered[i] = true;
    // The state block is the raw image of the record, at its fixed place.
    EXPECT_EQ(0, std::memcmp(&b[block_offset], &saved_state_block, sizeof saved_state_block));
    // Offsets spelled out as numbers pin the order of the record's fields. Comparing the raw image
    // alone would still pass if the record were rearranged, since memory and file would change
    // together.
    EXPECT_EQ(int_at(b, block_offset + 11068), 7);  // ship_count
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[block_offset + 10040])), "default.reg");
    for (int i = block_offset; i < is_enemy_offset; ++i) covered[static_cast<std::size_t>(i)] = true;
    for (int i = 0; i < capacity::ships; ++i) {
        EXPECT_EQ(int_at(b, is_enemy_offset + 4 * i), (i + 1) % 2);
        for (int k = 0; k < 4; ++k) covered[static_cast<std::size_t>(is_enemy_offset + 4 * i + k)] = true;
    }
    // The table above names every byte of the file.
    for (std::size_t i = 0; i < covered.size(); ++i) EXPECT_TRUE(covered[i]) << "byte " << i << " not in the layout";
}

TEST_F(PrefsTest, MainFileRoundTripRestoresEverySetting) {
    fill_everything();
    // A copy of the record as it was written, taken because the original is cleared before the
    // read.
    const SavedStateBlock block_written = saved_state_block;
    ASSERT_EQ(io_prefs(PREFS_MAIN, io_write, main_path_), 1);
    const auto first = read_file(main_path_);

    // Clears the settings so that the checks after the read cannot pass on leftovers.
    clear_layout_values(rows_);
    std::memset(net_ip, 0, sizeof net_ip);
    std::memset(&saved_state_block, 0, sizeof saved_state_block);
    for (auto& s : ships) s.is_enemy = 0;

    ASSERT_EQ(io_prefs(PREFS_MAIN, io_read, main_path_), 1);
    // Exact equality works here because the test values lie inside the ranges that the reader
    // clamps to.
    expect_layout_values(rows_);
    EXPECT_STREQ(net_ip[39], "10.0.0.39");
    EXPECT_EQ(0, std::memcmp(&saved_state_block, &block_written, sizeof block_written));
    EXPECT_EQ(ships[0].is_enemy, 1);
    EXPECT_EQ(ships[1].is_enemy, 0);

    // The same settings always give the same bytes.
    ASSERT_EQ(io_prefs(PREFS_MAIN, io_write, main_path_), 1);
    EXPECT_EQ(read_file(main_path_), first);
}

TEST_F(PrefsTest, TextFieldsAreZeroFilledPastTheirTerminator) {
    fill_everything();
    // The buffer is filled with a letter before the short name is copied in, so rubbish remains
    // behind the terminator. If that rubbish reached the file, equal settings could produce
    // different bytes.
    std::memset(ship_file_names[3], 'x', capacity::text_buffer);
    std::strcpy(ship_file_names[3], "a.spa");
    std::memset(net_ip[5], 'y', net_ip_length);
    std::strcpy(net_ip[5], "1.2.3.4");
    std::memset(region_file_path, 'z', capacity::text_buffer);  // no terminator at all
    ASSERT_EQ(io_prefs(PREFS_MAIN, io_write, main_path_), 1);
    const auto b = read_file(main_path_);
    // The names follow the ten 4-byte reload flags, hence the 40. Name 3 then starts 3 * 500 bytes
    // further on, and its five characters are followed by zeros up to the end of the field.
    const std::size_t name3 = block_offset + 40 + 3 * capacity::text_buffer;
    for (std::size_t i = name3 + 5; i < name3 + capacity::text_buffer; ++i) ASSERT_EQ(b[i], 0) << i;
    const std::size_t ip5 = prefs_layout::net_ip + 5 * 16;
    // The address has seven characters, so bytes 7 to 15 of its 16-byte field must be zero.
    for (std::size_t i = ip5 + 7; i < ip5 + 16; ++i) ASSERT_EQ(b[i], 0) << i;
    const std::size_t path = block_offset + 10540;
    // The path filled its buffer completely. In the file its last byte is zero and the byte before
    // it is still a letter, so exactly one character is given up for the terminator.
    EXPECT_EQ(b[path + capacity::text_buffer - 1], 0);
    EXPECT_EQ(b[path + capacity::text_buffer - 2], 'z');
}

// One damaged 4-byte value and the state expected after reading it. The check takes no arguments
// and looks at the global settings, so it has to run straight after the read.
struct damage_case {
    const char* name;
    int offset;
    std::int32_t value;
    std::function<bool()> check;
};

TEST_F(PrefsTest, DamagedMainFileIsClamped) {
    fill_everything();
    ASSERT_EQ(io_prefs(PREFS_MAIN, io_write, main_path_), 1);
    const auto good = read_file(main_path_);
    // Short name for the table below, where b + n means field offset n inside the state block.
    const int b = block_offset;
    // Two policies show in these cases. A ship count outside its range becomes 2 and not the
    // nearest bound: 10 gives 2 while 9 stands. The switches, pages and function numbers go to the
    // nearest bound: page 7 becomes 3, page -1 becomes 0, axis function 40 becomes 26. The
    // designer key gate also accepts -1. The sound volume is held between 0.01 and 1, and a volume
    // that is not a number becomes 1.
    const std::vector<damage_case> cases = {
        {"ship count 0", b + 11068, 0, [] { return ship_count == 2; }},
        {"ship count 10", b + 11068, 10, [] { return ship_count == 2; }},
        {"ship count -5", b + 11068, -5, [] { return ship_count == 2; }},
        {"ship count 9 stands", b + 11068, 9, [] { return ship_count == 9; }},
        {"data page 7", b + 11112, 7, [] { return saved_state_block.data_output_page == 3; }},
        {"data page -1", b + 11112, -1, [] { return saved_state_block.data_output_page == 0; }},
        {"joystick tab 5", b + 11108, 5, [] { return saved_state_block.joystick_tab == 2; }},
        {"reload flag 5", b + 4, 5, [] { return design_reload_pending[1] == 1; }},
        {"reload flag -2", b + 4, -2, [] { return design_reload_pending[1] == 0; }},
        {"design changed 3", b + 11076, 3, [] { return design_changed == 1; }},
        {"big units 9", b + 11104, 9, [] { return big_units == 1; }},
        {"designer key gate -1 stands", b + 11100, -1, [] { return designer_key_gate == -1; }},
        {"designer key gate 0 stands", b + 11100, 0, [] { return designer_key_gate == 0; }},
        {"designer key gate 7", b + 11100, 7, [] { return designer_key_gate == 1; }},
        {"designer key gate -9", b + 11100, -9, [] { return designer_key_gate == -1; }},
        {"axis function 40", 3405, 40, [] { return axis_function[0] == 26; }},
        {"axis function -3", 3409, -3, [] { return axis_function[1] == 0; }},
        {"button function 99", 3501, 99, [] { return button_function[0] == 15; }},
        // A calibration bound that is not a number empties that axis's range; its neighbours keep theirs.
        {"axis min NaN", 4077 + 4 * 2, 0x7FC00000,
         [] { return axis_min[2] == 9.9e9f && axis_max[2] == -9.9e9f && axis_min[3] == test_float(4077, 3); }},
        {"axis max infinite", 4173 + 4 * 5, 0x7F800000,
         [] { return axis_min[5] == 9.9e9f && axis_max[5] == -9.9e9f && axis_max[4] == test_float(4173, 4); }},
        {"enemy flag 7", is_enemy_offset + 8, 7, [] { return ships[2].is_enemy == 1; }},
        {"sound volume 5", 37, float_bits(5.0f), [] { return sound_volume == 1.0f; }},
        {"sound volume 0", 37, float_bits(0.0f), [] { return sound_volume == 0.01f; }},
        {"sound volume -1", 37, float_bits(-1.0f), [] { return sound_volume == 0.01f; }},
        {"sound volume NaN", 37, float_bits(std::nanf("")), [] { return sound_volume == 1.0f; }},
        {"sound volume 0.5 stands", 37, float_bits(0.5f), [] { return sound_volume == 0.5f; }},
    };
    for (const auto& c : cases) {
        // Each case starts from the undamaged bytes, so one value is wrong at a time and damage
        // does not add up.
        auto bad = good;
        put_int(bad, c.offset, c.value);
        write_file(main_path_, bad);
        // The read still reports success: an out-of-range value is corrected and does not cause
        // the file to be rejected.
        ASSERT_EQ(io_prefs(PREFS_MAIN, io_read, main_path_), 1) << c.name;
        EXPECT_TRUE(c.check()) << c.name;
    }
}

// Stores a float by its bit pattern, which also carries infinities and values that are not a
// number into the file unchanged.
void put_float(std::vector<unsigned char>& b, int offset, float value) {
    std::int32_t v = 0;
    std::memcpy(&v, &value, 4);
    put_int(b, offset, v);
}

// Settings that a damaged file could set so that every later start fails: held to the ranges of
// their fields, a value that is not a number falling back to the first-run value.
TEST_F(PrefsTest, DamagedFloatSettingsAreHeldToTheirFields) {
    fill_everything();
    ASSERT_EQ(io_prefs(PREFS_MAIN, io_write, main_path_), 1);
    const auto good = read_file(main_path_);
    const int b = block_offset;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The wanted value is compared by plain equality with the setting the pointer names. It has to
    // be an ordinary number, because a NaN does not compare equal even to itself.
    struct float_case {
        const char* name;
        int offset;
        float value;
        const float* setting;
        float want;
    };
    // Infinities are clamped like other numbers: minus infinity in the first ratio gives 0.25 and
    // plus infinity in the scatter distance gives 999999. NaN has no nearest bound, because its
    // comparisons with both bounds are false, so it takes a fixed default: 1 for the ratios and
    // scatter_distance_default for the distance. The first ratio's lower bound is 0.25 and the
    // second's is 0.5.
    const std::vector<float_case> cases = {
        {"number ratio 1e9", b + 11080, 1e9f, &asteroid_ratios[0], 2.0f},
        {"number ratio 0", b + 11080, 0.0f, &asteroid_ratios[0], 0.25f},
        {"number ratio -inf", b + 11080, -inf, &asteroid_ratios[0], 0.25f},
        {"number ratio NaN", b + 11080, nan, &asteroid_ratios[0], 1.0f},
        {"number ratio 0.3 stands", b + 11080, 0.3f, &asteroid_ratios[0], 0.3f},
        {"size ratio 0.25", b + 11084, 0.25f, &asteroid_ratios[1], 0.5f},
        {"size ratio NaN", b + 11084, nan, &asteroid_ratios[1], 1.0f},
        {"detail ratio 40", b + 11088, 40.0f, &asteroid_ratios[2], 2.0f},
        {"detail ratio -NaN", b + 11088, -nan, &asteroid_ratios[2], 1.0f},
        {"scatter NaN", b + 11092, nan, &scatter_distance, scatter_distance_default},
        {"scatter inf", b + 11092, inf, &scatter_distance, 999999.0f},
        {"scatter -5", b + 11092, -5.0f, &scatter_distance, 100.0f},
        {"scatter 2500 stands", b + 11092, 2500.0f, &scatter_distance, 2500.0f},
    };
    for (const auto& c : cases) {
        auto bad = good;
        put_float(bad, c.offset, c.value);
        write_file(main_path_, bad);
        ASSERT_EQ(io_prefs(PREFS_MAIN, io_read, main_path_), 1) << c.name;
        EXPECT_EQ(*c.setting, c.want) << c.name;
    }
}

// The two reserved int words kept among the unit constants go back to the file as they came.
TEST_F(PrefsTest, ReservedConstantWordsKeepTheirBytes) {
    fill_everything();
    ASSERT_EQ(io_prefs(PREFS_MAIN, io_write, main_path_), 1);
    auto bytes = read_file(main_path_);
    // Several of these patterns are awkward as floats: 0x7FC00001, 2147483647 and -1 are NaN
    // patterns, and the lowest integer is minus zero. A detour through float conversion or
    // arithmetic could change them. The lowest integer is written as a subtraction because
    // 2147483648 does not fit an int.
    for (const std::int32_t value : {123456789, -2147483647 - 1, 2147483647, 0x7FC00001, -1}) {
        put_int(bytes, 5557, value);
        // The second word gets a different value from the first, so that swapping the two is
        // noticed. For -1 it holds -86.
        put_int(bytes, 5561, value ^ 0x55);
        write_file(main_path_, bytes);
        ASSERT_EQ(io_prefs(PREFS_MAIN, io_read, main_path_), 1);
        ASSERT_EQ(io_prefs(PREFS_MAIN, io_write, main_path_), 1);
        const auto again = read_file(main_path_);
        EXPECT_EQ(int_at(again, 5557), value);
        EXPECT_EQ(int_at(again, 5561), value ^ 0x55);
        // Reading and writing again must leave the whole file as it was, not just these two words.
        EXPECT_EQ(again, bytes) << value;
    }
}

TEST_F(PrefsTest, NamesWithoutTerminatorAreCutInsideTheirBuffers) {
    fill_everything();
    ASSERT_EQ(io_prefs(PREFS_MAIN, io_write, main_path_), 1);
    auto bad = read_file(main_path_);
    // Every name and path of the block, and one network field, filled to the brim.
    for (int i = block_offset + 40; i < block_offset + 11040; ++i) bad[static_cast<std::size_t>(i)] = 'Q';
    // The same for the first 16-byte address field, so there is no zero byte in it to stop at.
    for (std::size_t i = prefs_layout::net_ip; i < prefs_layout::net_ip + 16; ++i) bad[i] = '7';
    write_file(main_path_, bad);
    ASSERT_EQ(io_prefs(PREFS_MAIN, io_read, main_path_), 1);
    for (int i = 0; i < capacity::ships; ++i) {
        // The file gave 500 letters, and the reader keeps 499 and ends the text in the last byte.
        // strnlen is used because it stops at the buffer's end even if the terminator were absent.
        EXPECT_EQ(strnlen(ship_file_names[i], capacity::text_buffer), 499u);
        EXPECT_EQ(strnlen(ship_file_paths[i], capacity::text_buffer), 499u);
    }
    EXPECT_EQ(strnlen(region_file_name, capacity::text_buffer), 499u);
    EXPECT_EQ(strnlen(region_file_path, capacity::text_buffer), 499u);
    // Fifteen digits remain of the sixteen in the file, the last place being taken by the
    // terminator.
    EXPECT_EQ(std::string(net_ip[0]), std::string(15, '7'));
}

TEST_F(PrefsTest, ShortMainFileKeepsValuesPastItsEnd) {
    fill_everything();
    ASSERT_EQ(io_prefs(PREFS_MAIN, io_write, main_path_), 1);
    const auto whole = read_file(main_path_);

    // A length to cut the file to, and whether the state block still lies completely inside it.
    struct cut_case {
        int length;
        bool block_read;
    };
    // The three cuts fall in different places. Eleven bytes hold the header, the first float and
    // half of day_of_year. The second ends 100 bytes into the state block. The third keeps the
    // whole block, the first enemy flag and two bytes of the second.
    for (const cut_case c : {cut_case{11, false}, cut_case{block_offset + 100, false}, cut_case{16681 + 6, true}}) {
        write_file(main_path_, std::vector<unsigned char>(whole.begin(), whole.begin() + c.length));
        clear_layout_values(rows_);
        std::memset(&saved_state_block, 0, sizeof saved_state_block);
        // Set after the block is cleared, and different from the 7 in the file, so that a block
        // that was read can be told from one left alone.
        ship_count = 4;
        day_of_year = -77;
        for (auto& s : ships) s.is_enemy = 0;
        // The file holds 0 for ship 1, so presetting 1 makes a kept value visible.
        ships[1].is_enemy = 1;
        // A file that ends early still counts as read, and the settings it did not reach keep
        // their values.
        ASSERT_EQ(io_prefs(PREFS_MAIN, io_read, main_path_), 1) << c.length;
        // The first float lies wholly inside every cut; a value cut in half is not stored.
        EXPECT_EQ(reserved_prefs[0].f, test_float(5, 0));
        // The integer at offset 9 needs bytes 9 to 12. A cut at 11 leaves half of it, so the
        // preset stands, while the longer cuts deliver the 9.
        if (c.length == 11) EXPECT_EQ(day_of_year, -77);
        else EXPECT_EQ(day_of_year, 9);
        if (c.block_read) {
            EXPECT_EQ(ship_count, 7);
            EXPECT_EQ(ships[0].is_enemy, 1);  // the first flag lies inside the cut
            EXPECT_EQ(ships[1].is_enemy, 1);  // the second is cut in half: kept
            EXPECT_EQ(ships[2].is_enemy, 0);
        } else {
            // The block is taken whole or not at all: 100 bytes of it are not enough to change the
            // ship count.
            EXPECT_EQ(ship_count, 4) << c.length;
            EXPECT_EQ(ships[1].is_enemy, 1);
        }
    }
}

TEST_F(PrefsTest, OtherVersionOrMissingFileChangesNothing) {
    fill_everything();
    // A file of version 759 with the right layout.
    std::string path = main_path_;
    ASSERT_EQ(open_for_write(path, FILE_TYPE_BINARY_PREFS, 759), 1);
    // The body has the full length, the five header bytes being written by open_for_write. The
    // length is therefore right and the version is what differs. Its zeros would overwrite the
    // filled settings if they were read.
    std::vector<char> body(main_prefs_file_bytes - 5, 0);
    write_stream.write(body.data(), static_cast<std::streamsize>(body.size()));
    ASSERT_EQ(close_for_write(), 1);
    // A version other than the expected one is refused before a setting is changed: the ship count
    // stays 7 and the field of view stays 53.25.
    EXPECT_EQ(io_prefs(PREFS_MAIN, io_read, main_path_), 0);
    EXPECT_EQ(ship_count, 7);
    EXPECT_EQ(field_of_view, test_float(53, 0));
    EXPECT_EQ(io_prefs(PREFS_MAIN, io_read, (dir_ / "missing.prefs").string()), 0);
    EXPECT_EQ(ship_count, 7);
}

// Reads a complete main file with a kind that stores a subset of it. The entries outside the
// subset stay at the zeros set beforehand, while later ones still arrive from their proper
// offsets, so the reader has to step over the bytes it does not store.
TEST_F(PrefsTest, WeatherKindsStoreOnlyTheirEntries) {
    fill_everything();
    ASSERT_EQ(io_prefs(PREFS_MAIN, io_write, main_path_), 1);
    clear_layout_values(rows_);
    std::memset(&saved_state_block, 0, sizeof saved_state_block);
    // Differs from the 7 in the file, which shows below that this kind takes the state block too.
    ship_count = 3;
    ASSERT_EQ(io_prefs(PREFS_MAIN_WEATHER_A, io_read, main_path_), 1);
    EXPECT_EQ(reserved_prefs[0].f, test_float(5, 0));
    EXPECT_EQ(day_of_year, 9);
    // The file holds 13 at this place, so a zero means the entry was passed over. The same holds
    // for the field of view, the first axis minimum and weather word 4.
    EXPECT_EQ(use_real_time, 0);
    EXPECT_EQ(field_of_view, 0);
    EXPECT_EQ(axis_min[0], 0);
    EXPECT_EQ(wind_speed[2], test_float(5401, 2));
    EXPECT_EQ(weather_reserved[4].i, 0);
    EXPECT_EQ(weather_reserved[8].f, test_float(5477, 0));
    EXPECT_EQ(unit_constants[6], test_float(5529, 0));
    EXPECT_EQ(ship_count, 7);
}

TEST_F(PrefsTest, ResolutionFileTextForTheDefaults) {
    set_display_defaults();
    ASSERT_EQ(io_prefs(PREFS_RESOLUTION, io_write, res_path_), 1);
    const auto bytes = read_file(res_path_);
    const std::string text(bytes.begin(), bytes.end());
    // Finds the second line break and steps past it, skipping the type line and the version line.
    // The version text is not compared here.
    const auto body_at = text.find('\n', text.find('\n') + 1) + 1;
    EXPECT_EQ(text.substr(0, 2), "I\n");
    // Six integers in columns six wide, then two floats in columns twelve wide with six decimals.
    // The order is width, height, depth, the fourth setup word, language, key help and the two
    // time steps, with no line break at the end.
    EXPECT_EQ(text.substr(body_at), "  1024   768    32     1     0     1    0.020000    0.020000");
}

TEST_F(PrefsTest, ResolutionFileRoundTripAndSizeCorrection) {
    struct size_case {
        int width, height, want_width, want_height;
    };
    // The file stores the size as given and the correction happens on reading. 800 by 600 comes
    // back as 1024 by 768. A width of 10000 falls back to 1024 while its height of 9999 stands, so
    // one dimension can be corrected without the other.
    for (const size_case c : {size_case{800, 600, 1024, 768}, size_case{1280, 1024, 1280, 1024},
                              size_case{10000, 9999, 1024, 9999}}) {
        screen_setup[1] = static_cast<float>(c.width);
        screen_setup[2] = static_cast<float>(c.height);
        screen_setup[3] = 16;
        screen_setup[4] = 0;
        language = 3;
        key_help_on = 0;
        time_step = 0.05f;
        window_time_step = 0.0125f;
        ASSERT_EQ(io_prefs(PREFS_RESOLUTION, io_write, res_path_), 1);
        screen_setup[1] = screen_setup[2] = screen_setup[3] = screen_setup[4] = 0;
        // Nine is not a value written here, so it would show if either setting were left untouched
        // by the read.
        language = key_help_on = 9;
        time_step = window_time_step = 0;
        ASSERT_EQ(io_prefs(PREFS_RESOLUTION, io_read, res_path_), 1);
        EXPECT_EQ(xwin_size[0], c.want_width);
        EXPECT_EQ(xwin_size[1], c.want_height);
        EXPECT_EQ(xwin_size[2], 16);
        EXPECT_EQ(xwin_size[3], 0);
        EXPECT_EQ(language, 3);
        EXPECT_EQ(key_help_on, 0);
        // The steps pass through decimal text, so they are compared with the small tolerance of
        // EXPECT_FLOAT_EQ.
        EXPECT_FLOAT_EQ(time_step, 0.05f);
        EXPECT_FLOAT_EQ(window_time_step, 0.0125f);
    }
    // Without a file the window size still comes from the settings, corrected or not.
    screen_setup[1] = 1111;
    // The result is 0 for a file that is not there, yet the window size is still refreshed from
    // screen_setup.
    EXPECT_EQ(io_prefs(PREFS_RESOLUTION, io_read, (dir_ / "none.txt").string()), 0);
    EXPECT_EQ(xwin_size[0], 1111);
}

// A stored language that no language folder belongs to would stop every start on a missing file;
// it asks the user with the chooser instead, as a first run does.
TEST_F(PrefsTest, LanguageOutsideTheShippedOnesAsksTheUser) {
    struct language_case {
        int stored, want;
    };
    // Languages 0 to 6 stand and larger numbers become -1, the value that leads to the chooser. A
    // stored -1 is kept as it is.
    for (const language_case c : {language_case{7, -1}, language_case{99999, -1}, language_case{6, 6},
                                  language_case{0, 0}, language_case{-1, -1}}) {
        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before it is read. The width of 6 leaves a space even before 99999, so the number does
        // not run into the column before it.
        std::ofstream(res_path_) << "I\n760 version\n  1024   768    32     1" << std::setw(6) << c.stored
                                 << "     1    0.020000    0.020000";
        language = 2;
        ASSERT_EQ(io_prefs(PREFS_RESOLUTION, io_read, res_path_), 1);
        EXPECT_EQ(language, c.want) << c.stored;
    }
}

// The colour depth and the word after it are whole numbers for the window code: values far out of
// any sensible range (the int range included) fall back to the defaults; the key-help switch is 0 or 1.
TEST_F(PrefsTest, ResolutionDepthAndSwitchAreHeldToUsableValues) {
    // Depth and resize are kept as text because they go into the file literally, followed by a
    // language of 0 and a key-help value far below its range.
    struct word_case {
        const char* depth;
        const char* resize;
        int want_depth, want_resize;
    };
    // Depths of 16 and 24 stand, while 0, 33 and the huge values become 32. The resize word
    // accepts 0 and 1, and other numbers become 1. 2147483647 matters because screen_setup holds
    // floats: it rounds up to 2147483648, which no longer fits an int when converted back.
    const word_case cases[] = {
        {"2147483647", "1", 32, 1}, {"16", "2147483647", 16, 1}, {"-2147483647", "-7", 32, 1},
        {"24", "0", 24, 0},         {"0", "1", 32, 1},           {"33", "0", 32, 0},
    };
    for (const word_case& c : cases) {
        std::ofstream(res_path_) << "I\n760 version\n1024 768 " << c.depth << " " << c.resize << " 0 -123456 0.02 0.02";
        ASSERT_EQ(io_prefs(PREFS_RESOLUTION, io_read, res_path_), 1) << c.depth;
        EXPECT_EQ(xwin_size[2], c.want_depth) << c.depth << " " << c.resize;
        EXPECT_EQ(xwin_size[3], c.want_resize) << c.depth << " " << c.resize;
        // The corrected depth is also stored in the setting itself, so the next save does not
        // write the bad number back.
        EXPECT_EQ(screen_setup[3], static_cast<float>(c.want_depth));
        EXPECT_EQ(key_help_on, 1) << "the key-help switch";
    }
    // Written back, every value stands in its own field and reads back the same.
    ASSERT_EQ(io_prefs(PREFS_RESOLUTION, io_write, res_path_), 1);
    // Changed after the save, so that the 1 expected below must come from the file.
    key_help_on = 0;
    ASSERT_EQ(io_prefs(PREFS_RESOLUTION, io_read, res_path_), 1);
    EXPECT_EQ(key_help_on, 1);
    EXPECT_EQ(xwin_size[2], 32);
    // Words set by other code than the reader still reach the window code as usable ints.
    screen_setup[3] = 3e9f;
    // Converting a NaN, or a float beyond the int range such as the 3e9 above, to an int is
    // undefined in C++. The values therefore have to be checked before they are converted, even
    // when no file was read.
    screen_setup[1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(io_prefs(PREFS_RESOLUTION, io_read, (dir_ / "none.txt").string()), 0);
    EXPECT_EQ(xwin_size[2], 32);
    EXPECT_EQ(xwin_size[0], 1024);
}

// A resolution file whose numbers cannot be read no longer stops every start: its settings stay as
// they were before the read (the defaults, none half-read), the player is told on standard output
// and in "Error.out" which file it was, and the next save writes the file whole again.
TEST_F(PrefsTest, DamagedResolutionFileGivesItsDefaultsAndSaysWhichFile) {
    const std::string log_path = (dir_ / "Error.out").string();
    // The log is opened inside the test's directory, so the message can be read back from there
    // and is removed together with it.
    error_log.open(log_path, std::ios::out | std::ios::trunc);
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"cut after the height", "I\n760 version\n 1024 768"},
        {"a word that is no number", "I\n760 version\n  1280  1024    xx     1     5     0    0.050000    0.050000"},
        {"a width beyond the int range", "I\n760 version\n99999999999 1024 32 1 5 0 0.05 0.05"},
        {"a version that is no number", "I\nseven version\n  1280  1024    32     1     5     0    0.05    0.05"},
        {"nothing after the header", "I\n760 version\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(res_path_, std::ios::trunc) << c.text;
        // Restores the known settings for each case. The numbers in the damaged texts differ from
        // them, for example 1280 against 1024 and language 5 against 0, so a partly stored read
        // would be noticed.
        set_display_defaults();
        time_step = 0.03f;  // the value before the read, which must stand
        // Captures just the output of the read below. The capture must be ended before the next
        // round starts another.
        testing::internal::CaptureStdout();
        EXPECT_EQ(io_prefs(PREFS_RESOLUTION, io_read, res_path_), 0);
        const std::string told = testing::internal::GetCapturedStdout();
        EXPECT_NE(told.find(res_path_), std::string::npos) << told;
        EXPECT_NE(told.find("damaged"), std::string::npos) << told;
        // The settings are compared as whole lists, so a failure prints the four values side by
        // side.
        EXPECT_EQ((std::vector<float>{screen_setup[1], screen_setup[2], screen_setup[3], screen_setup[4]}),
                  (std::vector<float>{1024, 768, 32, 1}));
        EXPECT_EQ((std::vector<int>{xwin_size[0], xwin_size[1], xwin_size[2], xwin_size[3]}),
                  (std::vector<int>{1024, 768, 32, 1}));
        EXPECT_EQ(language, 0);
        EXPECT_EQ(key_help_on, 1);
        EXPECT_EQ(time_step, 0.03f);
        EXPECT_EQ(window_time_step, 0.02f);
        // The shared stream is left ready for the next reader.
        EXPECT_FALSE(current_read_stream().is_open());

        // Saving over the damaged file has to produce a readable one. The time step is then
        // zeroed, so the 0.03 found after the second read comes from the new file.
        ASSERT_EQ(io_prefs(PREFS_RESOLUTION, io_write, res_path_), 1);
        time_step = 0;
        EXPECT_EQ(io_prefs(PREFS_RESOLUTION, io_read, res_path_), 1);
        EXPECT_EQ(time_step, 0.03f);
    }
    // Closing flushes the buffered text to disk, so the log is complete when it is read.
    error_log.close();
    const auto logged = read_file(log_path);
    const std::string log(logged.begin(), logged.end());
    EXPECT_NE(log.find(res_path_ + " is damaged"), std::string::npos) << log;
}

// A main file written before its state was read (by an earlier version, on a quit during the
// start-up) holds empty ship and region paths: those slots keep the files set before the read, and
// every path the file does give is taken.
TEST_F(PrefsTest, EmptyShipAndRegionPathsKeepTheFilesSetBeforeTheRead) {
    // SetUp has cleared the record, so after these lines ship 1 is the one slot with a name and a
    // path when the file is written.
    std::strcpy(ship_file_names[1], "mine.spa");
    std::strcpy(ship_file_paths[1], "./Astrelle Resources:spaceships:mine.spa");
    ship_count = 2;
    ASSERT_EQ(io_prefs(PREFS_MAIN, io_write, main_path_), 1);  // every other path and name empty

    // Stands for the files chosen before the preferences are read. Each slot gets its own text, so
    // a mix-up between slots would be visible.
    for (int i = 0; i < capacity::ships; ++i) {
        std::snprintf(ship_file_names[i], capacity::text_buffer, "default%d.spa", i);
        std::snprintf(ship_file_paths[i], capacity::text_buffer, "./ships:default%d.spa", i);
    }
    std::strcpy(region_file_name, "default.reg");
    std::strcpy(region_file_path, "./regions:default.reg");
    ASSERT_EQ(io_prefs(PREFS_MAIN, io_read, main_path_), 1);
    // An empty path in the file keeps the name as well as the path of that slot, so the two still
    // belong together.
    EXPECT_STREQ(ship_file_paths[0], "./ships:default0.spa");
    EXPECT_STREQ(ship_file_names[0], "default0.spa");
    EXPECT_STREQ(ship_file_paths[1], "./Astrelle Resources:spaceships:mine.spa");
    EXPECT_STREQ(ship_file_names[1], "mine.spa");
    // Slot 9 lies beyond the stored ship count of 2 and is treated in the same way.
    EXPECT_STREQ(ship_file_paths[9], "./ships:default9.spa");
    EXPECT_STREQ(region_file_path, "./regions:default.reg");
    EXPECT_STREQ(region_file_name, "default.reg");
}

// Sends one value of each kind through a text file and then a binary file using the same calls.
// Values are read in exactly the order they were written, since the files carry no field names.
TEST_F(PrefsTest, ValueTransferRoutinesRoundTripInBothForms) {
    for (const int type : {FILE_TYPE_ANY, FILE_TYPE_BINARY_PREFS}) {
        std::string path = (dir_ / "values.txt").string();
        // Larger than the greatest signed int, so passing it through a signed value would be
        // noticed. The fractional values used here are exact in binary and can be compared with
        // plain equality.
        unsigned int u = 4000000000u;
        long double ld = 1234.5L;
        char c = 'Q';
        char field[12] = "token";
        int i = -42;
        float f = 3.25f;
        ASSERT_EQ(open_for_write(path, type, 1), 1);
        io_uint(1, &u, io_write);
        io_ldbl(1, &ld, io_write);
        io_chr(1, &c, io_write);
        // In the text form the character and the string need a space written after them to
        // separate them from the next value. The binary form has no separators, so adding one
        // there would shift the values behind it.
        if (type == FILE_TYPE_ANY) write_stream << ' ';
        io_str(1, field, io_write, 12);
        if (type == FILE_TYPE_ANY) write_stream << ' ';
        io_int(1, &i, io_write);
        io_flt(1, &f, io_write);
        ASSERT_EQ(close_for_write(), 1);
        u = 0, ld = 0, c = 0, i = 0, f = 0;
        std::memset(field, 0, sizeof field);
        path = (dir_ / "values.txt").string();
        ASSERT_EQ(open_for_read(path, type, 1, 0), 1);
        io_uint(1, &u, io_read);
        io_ldbl(1, &ld, io_read);
        io_chr(1, &c, io_read);
        io_str(1, field, io_read, 12);
        // A first argument of 0 makes the call move past the value without storing it. The
        // variable stays 0, and the float read next is still right, which shows that the -42 was
        // consumed.
        io_int(0, &i, io_read);  // consumed, not stored
        io_flt(1, &f, io_read);
        current_read_stream().close();
        EXPECT_EQ(u, 4000000000u) << type;
        EXPECT_EQ(ld, 1234.5L) << type;
        EXPECT_EQ(c, 'Q') << type;
        EXPECT_STREQ(field, "token") << type;
        EXPECT_EQ(i, 0) << type;
        EXPECT_EQ(f, 3.25f) << type;
    }
}

// The two preference files as a run writes them, pinned byte for byte by committed copies: whatever
// moves inside the program, the files a player keeps stay the same. ASTRELLE_UPDATE_GOLDEN=1 writes
// the copies anew, for a deliberate change of the format (which also changes its version).
class PrefsGoldenTest : public PrefsTest {
protected:
    // Builds the path from the source directory set at build time, so the copies are found
    // whatever directory the tests run from.
    static std::string golden(const char* name) { return std::string(ASTRELLE_SOURCE_DIR) + "/tests/golden/" + name; }

    // Uses values that differ from the display defaults but need no correction on reading. The
    // time steps have at most four decimals, so the six written to the file hold them completely.
    void fill_resolution() {
        screen_setup[1] = 1280;
        screen_setup[2] = 1024;
        screen_setup[3] = 24;
        screen_setup[4] = 0;
        language = 2;
        key_help_on = 0;
        time_step = 0.0375f;
        window_time_step = 0.0125f;
    }

    // The written file against its committed copy, or the copy made anew when asked for.
    void expect_golden(const std::string& written, const char* name) {
        const auto bytes = read_file(written);
        // The variable counts as set whatever its text is, even if empty or 0. The copy is then
        // rewritten and nothing is compared, so such a run does not test the format.
        if (std::getenv("ASTRELLE_UPDATE_GOLDEN")) {
            write_file(golden(name), bytes);
            return;
        }
        const auto want = read_file(golden(name));
        // An empty copy is reported with its path before the sizes are compared. A failed ASSERT
        // leaves this helper but not the test that called it, so the other file is still compared.
        ASSERT_FALSE(want.empty()) << golden(name);
        ASSERT_EQ(bytes.size(), want.size()) << name;
        // Stops at the first difference and names its position, which can be looked up in the
        // layout table for the main file.
        for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], want[i]) << name << " byte " << i;
    }
};

TEST_F(PrefsGoldenTest, BothFilesWrittenFromAFixedStateMatchTheirCommittedCopies) {
    // Both fills are needed: fill_everything covers the main file and fill_resolution the display
    // settings. Changing a value in either changes the expected bytes and calls for new copies.
    fill_everything();
    fill_resolution();
    ASSERT_EQ(io_prefs(PREFS_MAIN, io_write, main_path_), 1);
    ASSERT_EQ(io_prefs(PREFS_RESOLUTION, io_write, res_path_), 1);
    expect_golden(main_path_, "Astrelle.prf");
    expect_golden(res_path_, "Astrelle Resolution.prf");
}

// Reads the committed files without writing any, so it tests the reader against bytes from an
// earlier run. A change made to writer and reader together would pass a round trip but fail here.
TEST_F(PrefsGoldenTest, TheCommittedCopiesReadBackEverySetting) {
    fill_everything();
    // The expected record comes from the same fill that the writing test uses, so the fill and the
    // copies have to stay in step.
    const SavedStateBlock block_written = saved_state_block;
    clear_layout_values(rows_);
    std::memset(net_ip, 0, sizeof net_ip);
    std::memset(net_port, 0, sizeof net_port);
    std::memset(&saved_state_block, 0, sizeof saved_state_block);
    for (auto& s : ships) s.is_enemy = 0;
    // Zeros, and 9 for the language and key help, differ from the stored values, so a setting the
    // read left out would be caught.
    screen_setup[1] = screen_setup[2] = screen_setup[3] = screen_setup[4] = 0;
    language = key_help_on = 9;
    time_step = window_time_step = 0;

    ASSERT_EQ(io_prefs(PREFS_MAIN, io_read, golden("Astrelle.prf")), 1);
    expect_layout_values(rows_);
    for (int i = 0; i < capacity::net_peers; ++i) {
        EXPECT_EQ(std::string(net_ip[i]), "10.0.0." + std::to_string(i));
        EXPECT_EQ(std::string(net_port[i]), std::to_string(40000 + i));
    }
    // Compares the whole record as raw bytes, the zeros behind each text included.
    EXPECT_EQ(0, std::memcmp(&saved_state_block, &block_written, sizeof block_written));
    for (int i = 0; i < capacity::ships; ++i) EXPECT_EQ(ships[i].is_enemy, (i + 1) % 2) << i;

    ASSERT_EQ(io_prefs(PREFS_RESOLUTION, io_read, golden("Astrelle Resolution.prf")), 1);
    EXPECT_EQ(xwin_size[0], 1280);
    EXPECT_EQ(xwin_size[1], 1024);
    EXPECT_EQ(xwin_size[2], 24);
    EXPECT_EQ(xwin_size[3], 0);
    EXPECT_EQ(language, 2);
    EXPECT_EQ(key_help_on, 0);
    EXPECT_FLOAT_EQ(time_step, 0.0375f);
    EXPECT_FLOAT_EQ(window_time_step, 0.0125f);
}

}  // namespace
