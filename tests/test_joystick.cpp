// Joystick events fed through pipes as the driver's 8-byte records, the device scan, the response
// curve, the button functions and the mouse yoke.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init_ships.h"
#include "Common/Files/io_prefs.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "sim_fixture.h"

namespace {

constexpr std::uint8_t type_button = 0x01;
constexpr std::uint8_t type_axis = 0x02;
constexpr std::uint8_t type_init = 0x80;

// The driver's event record.
struct record {
    std::uint32_t time;
    std::int16_t value;
    std::uint8_t type;
    std::uint8_t number;
};
static_assert(sizeof(record) == 8);

// One simulated device: the read end (non-blocking, as the program opens its devices) goes into
// the device table, the test writes records into the other end.
struct pipe_device {
    int read_fd = -1, write_fd = -1;
    pipe_device() {
        int fds[2];
        if (pipe(fds) == 0) {
            read_fd = fds[0];
            write_fd = fds[1];
            fcntl(read_fd, F_SETFL, O_NONBLOCK);
        }
    }
    ~pipe_device() {
        if (write_fd >= 0) close(write_fd);
    }
    void send(std::uint8_t type, int number, int value) const {
        const record r{0, static_cast<std::int16_t>(value), type, static_cast<std::uint8_t>(number)};
        ASSERT_EQ(write(write_fd, &r, sizeof r), static_cast<ssize_t>(sizeof r));
    }
    void axis(int number, int value) const { send(type_axis, number, value); }
    void button(int number, int value) const { send(type_button, number, value); }
};

bool descriptor_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

struct key_seen {
    int kind;
    int key;
};
std::vector<key_seen> keys_seen;

class Joystick : public ::testing::Test {
protected:
    void SetUp() override {
        reset_simulation();
        JOY_close();
        joy_initialised = 1;
        axis_value.fill(0);
        button_now.fill(0);
        button_prev.fill(0);
        axis_function.fill(0);
        axis_reverse.fill(0);
        button_function.fill(0);
        JOY_reset_calibration(-1);
        null_zone = {0, 0, 0};
        axis_sensitivity = {1, 1, 1};
        std::fill(std::begin(joy_controls), std::end(joy_controls), 0.0f);
        joystick_active = 0;
        mouse_yoke = mouse_look = 0;
        mouse_centre_seen = 0;
        mouse_look_angles = {0, 0};
        fire_button = fire_button_prev = fire_press_latched = 0;
        use_ip.fill(0);
        saved_state_block.joystick_tab = 0;
        first_frame = 0;
        current_window = WINDOW_FLIGHT;
        current_view = VIEW_FORWARD;
        xwin_size[0] = 1024;
        xwin_size[1] = 768;
        mouse_clicked = 0;
        centre_pointer();
        keys_seen.clear();
        saved_hook_ = key_hook;
        key_hook = [](int kind, int key) { keys_seen.push_back({kind, key}); };
        fill_constant_tables();
    }
    void TearDown() override {
        JOY_close();
        key_hook = saved_hook_;
        fatal_alerts_throw = false;
    }
    static void centre_pointer() {
        mouse_pos[0] = 512;
        mouse_pos[1] = 384;
    }
    // A device of the given counts in the next free place of the table.
    static void attach(const pipe_device& d, int axes, int buttons) {
        ASSERT_GE(d.read_fd, 0);
        ASSERT_EQ(JOY_add_device(d.read_fd, axes, buttons), 1);
    }
    // The axis through its full travel, one end per frame (a frame calibrates on the value its
    // events leave), then near the centre, then at value.
    static void travel_then(const pipe_device& d, int number, int value) {
        for (int v : {-32767, 32767, 1, value}) {
            d.axis(number, v);
            JOY_poll();
        }
    }

    void (*saved_hook_)(int, int) = nullptr;
};

TEST_F(Joystick, TwoDevicesShareOneNumberingOfAxesAndButtons) {
    pipe_device a, b;
    attach(a, 3, 4);
    attach(b, 3, 4);
    b.axis(1, 1234);
    b.button(0, 1);
    a.button(3, 1);
    JOY_poll();
    EXPECT_EQ(axis_value[4], 1234.0f);
    EXPECT_EQ(axis_value[1], 0.0f);
    EXPECT_EQ(button_now[4], 1);
    EXPECT_EQ(button_now[3], 1);
    EXPECT_EQ(button_now[0], 0);
    // The driver's initial-state records (init bit with the button bit) count as button events.
    a.send(type_init | type_button, 2, 1);
    a.send(type_init | type_axis, 0, -500);
    JOY_poll();
    EXPECT_EQ(button_now[2], 1);
    EXPECT_EQ(axis_value[0], -500.0f);
}

TEST_F(Joystick, NumbersBeyondTheTablesLandOnTheLastAxisAndButton) {
    pipe_device a, b;
    attach(a, 200, 200);  // the driver reports at most 255 of each; the sum runs past the tables
    attach(b, 2, 2);
    b.axis(1, 77);
    b.button(1, 1);
    a.axis(255, 55);
    JOY_poll();
    EXPECT_EQ(axis_value[23], 77.0f);  // the devices are read in order: the later one's record stands
    EXPECT_EQ(button_now[119], 1);
}

struct mapping_case {
    const char* name;
    int function;
    int reverse;
    int value;      // after a full travel from -32767 to 32767
    int control;    // index of joy_controls
    float expected;
};

TEST_F(Joystick, CalibratedAxesMapToTheFlightControls) {
    const mapping_case cases[] = {
        {"pitch at full", AXIS_PITCH, 0, 32767, 0, 1.0f},
        {"pitch at centre", AXIS_PITCH, 0, 0, 0, 0.0f},
        {"roll at minimum", AXIS_ROLL, 0, -32767, 1, -1.0f},
        {"roll reversed at minimum", AXIS_ROLL, 1, -32767, 1, 1.0f},
        {"yaw halfway", AXIS_YAW, 0, 16384, 2, static_cast<float>(std::pow(16384.0 / 32767, 1.5))},
        {"throttle at maximum", AXIS_THROTTLE, 0, 32767, 3, 1.0f},
        {"reversed throttle at its calibrated minimum", AXIS_THROTTLE, 1, -32767, 3, 1.0f},
        {"reversed throttle at maximum", AXIS_THROTTLE, 1, 32767, 3, 0.0f},
    };
    for (const auto& c : cases) {
        SetUp();
        pipe_device d;
        attach(d, 2, 0);
        axis_function[1] = c.function;
        axis_reverse[1] = c.reverse;
        travel_then(d, 1, c.value);
        EXPECT_NEAR(joy_controls[c.control], c.expected, 1e-4) << c.name;
        EXPECT_EQ(joy_moved[c.function], 1) << c.name;
        EXPECT_EQ(joystick_active, 1) << c.name;
        EXPECT_EQ(axis_min[1], -32767.0f) << c.name;
        EXPECT_EQ(axis_max[1], 32767.0f) << c.name;
        JOY_close();
    }
}

TEST_F(Joystick, AnAxisWithAnEmptyRangeReadsCentredOnItsFirstMovement) {
    pipe_device d;
    attach(d, 2, 0);
    axis_function[0] = AXIS_THROTTLE;
    axis_function[1] = AXIS_PITCH;
    joy_controls[0] = 0.7f;
    d.axis(0, 20000);
    d.axis(1, 20000);
    JOY_poll();
    EXPECT_EQ(joy_controls[3], 0.5f);
    EXPECT_EQ(joy_controls[0], 0.0f);
    // The range only widens: a smaller travel afterwards keeps the largest seen.
    d.axis(1, -100);
    JOY_poll();
    d.axis(1, 0);
    JOY_poll();
    EXPECT_EQ(axis_min[1], -100.0f);
    EXPECT_EQ(axis_max[1], 20000.0f);
}

TEST_F(Joystick, AnUnmovedAxisLeavesTheControlAndItsFlagAlone) {
    pipe_device d;
    attach(d, 3, 0);
    axis_function[0] = AXIS_ROLL;
    axis_function[2] = AXIS_ROLL;  // two axes, one function: the later one's flag stands
    travel_then(d, 0, 32767);
    EXPECT_NEAR(joy_controls[1], 1.0f, 1e-6);
    EXPECT_EQ(joy_moved[AXIS_ROLL], 0);
    JOY_poll();  // nothing queued
    EXPECT_EQ(joy_moved[AXIS_ROLL], 0);
    EXPECT_NEAR(joy_controls[1], 1.0f, 1e-6);
}

TEST_F(Joystick, OutOfRangeAxisFunctionsStayInsideTheMovedFlags) {
    pipe_device d;
    attach(d, 3, 0);
    axis_function[0] = 40;  // as a damaged file or a stray write could leave it
    axis_function[1] = -3;
    axis_function[2] = std::numeric_limits<int>::max();
    d.axis(0, 100);
    d.axis(1, 100);
    d.axis(2, 100);
    JOY_poll();
    EXPECT_EQ(axis_function[0], 26);
    EXPECT_EQ(axis_function[1], 0);
    EXPECT_EQ(axis_function[2], 26);
    EXPECT_EQ(joy_moved[26], 1);
    // Codes beyond the throttle drive nothing, but they do wake the joystick.
    for (float c : joy_controls) EXPECT_EQ(c, 0.0f);
    EXPECT_EQ(joystick_active, 1);
}

TEST_F(Joystick, CalibrationThatIsNotANumberStartsAgainFromTheAxisTravel) {
    pipe_device d;
    attach(d, 2, 0);
    axis_function[0] = AXIS_PITCH;
    axis_function[1] = AXIS_THROTTLE;
    axis_min[0] = std::numeric_limits<float>::quiet_NaN();
    axis_max[0] = 5;
    axis_min[1] = -32767;
    axis_max[1] = std::numeric_limits<float>::infinity();
    d.axis(0, 3000);
    d.axis(1, 3000);
    JOY_poll();
    for (float c : joy_controls) EXPECT_TRUE(std::isfinite(c));
    EXPECT_EQ(axis_min[0], 3000.0f);
    EXPECT_EQ(axis_max[0], 3000.0f);
    EXPECT_EQ(joy_controls[0], 0.0f);  // an empty range reads centred
    EXPECT_EQ(axis_min[1], 3000.0f);
    travel_then(d, 0, -32767);
    EXPECT_NEAR(joy_controls[0], -1.0f, 1e-6);
}

TEST_F(Joystick, TheFirstFrameReadsEventsButNeitherCalibratesNorMaps) {
    pipe_device d;
    attach(d, 1, 2);
    axis_function[0] = AXIS_PITCH;
    joystick_active = 1;
    button_function[1] = 1;  // pause
    first_frame = 1;
    d.axis(0, 30000);
    d.button(1, 1);
    JOY_poll();
    EXPECT_EQ(axis_value[0], 30000.0f);
    EXPECT_EQ(axis_min[0], axis_min_reset);
    EXPECT_EQ(joy_moved[AXIS_PITCH], 0);
    ASSERT_EQ(keys_seen.size(), 1u);  // buttons still act
    EXPECT_EQ(keys_seen[0].kind, 2);
    EXPECT_EQ(keys_seen[0].key, 'p');
    // The next frame sees no movement: the value was taken in while the flight was set up.
    first_frame = 0;
    JOY_poll();
    EXPECT_EQ(joy_moved[AXIS_PITCH], 0);
}

TEST_F(Joystick, ResponseCurveCutsTheNullZoneAndBendsBySensitivity) {
    joystick_active = 1;
    null_zone = {0.1f, 0.1f, 0.1f};
    EXPECT_NEAR(JOY_shape_axis(-1, 0), -std::pow(0.9, 1.5), 1e-5);
    EXPECT_EQ(JOY_shape_axis(0.05f, 1), 0.0f);
    EXPECT_EQ(JOY_shape_axis(-0.05f, 2), 0.0f);
    axis_sensitivity[2] = 0;
    EXPECT_NEAR(JOY_shape_axis(0.6f, 2), std::pow(0.5, 4.5), 1e-6);
    axis_sensitivity[2] = 7;  // beyond the setting's range: the exponent stays at its bound
    EXPECT_NEAR(JOY_shape_axis(0.6f, 2), std::pow(0.5, 1.5), 1e-6);
    // The null-zone tab of the joystick window shows the stick without the zone.
    current_window = 4;
    saved_state_block.joystick_tab = 1;
    EXPECT_NEAR(JOY_shape_axis(-1, 0), -1.0f, 1e-6);
    EXPECT_NEAR(JOY_shape_axis(0.05f, 1), std::pow(0.05, 1.5), 1e-6);
    // Before any stick has moved the zone is not applied either.
    current_window = WINDOW_FLIGHT;
    joystick_active = 0;
    EXPECT_NEAR(JOY_shape_axis(0.05f, 1), std::pow(0.05, 1.5), 1e-6);
    // Settings that are not numbers neither poison the control nor move it.
    joystick_active = 1;
    null_zone[0] = std::numeric_limits<float>::quiet_NaN();
    axis_sensitivity[0] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NEAR(JOY_shape_axis(0.5f, 0), std::pow(0.5, 1.5), 1e-6);
}

TEST_F(Joystick, ButtonsActOnlyOnceAStickHasMoved) {
    pipe_device d;
    attach(d, 1, 3);
    axis_function[0] = AXIS_PITCH;
    button_function[0] = 8;  // target next
    d.button(0, 1);
    JOY_poll();
    EXPECT_TRUE(keys_seen.empty());
    d.button(0, 0);
    d.axis(0, 100);
    JOY_poll();
    EXPECT_EQ(joystick_active, 1);
    d.button(0, 1);
    JOY_poll();
    JOY_poll();  // held: a key goes only on the press
    ASSERT_EQ(keys_seen.size(), 1u);
    EXPECT_EQ(keys_seen[0].key, ']');
}

struct press_case {
    int function;
    int key;
};

TEST_F(Joystick, ButtonFunctionsSendTheirKeysFireAndRockets) {
    const press_case keyed[] = {{1, 'p'}, {2, '='}, {3, '-'}, {4, 's'}, {5, 'r'}, {7, '['}, {8, ']'}, {9, '\\'}};
    for (const auto& c : keyed) {
        keys_seen.clear();
        EXPECT_EQ(JOY_button_press(c.function), 0) << c.function;
        ASSERT_EQ(keys_seen.size(), 1u) << c.function;
        EXPECT_EQ(keys_seen[0].kind, 2);
        EXPECT_EQ(keys_seen[0].key, c.key) << c.function;
    }
    keys_seen.clear();
    for (int f : {0, 6, 10, 15, 16, -1}) EXPECT_EQ(JOY_button_press(f), 1) << f;
    EXPECT_TRUE(keys_seen.empty());

    // Fire: held while the button is down, a torpedo press once; the release lets go.
    pipe_device d;
    attach(d, 1, 2);
    joystick_active = 1;
    button_function[1] = BUTTON_FIRE;
    fire_button = fire_button_prev = fire_press_latched = 0;
    d.button(1, 1);
    JOY_poll();
    EXPECT_EQ(JOY_fire_held(), 1);
    EXPECT_EQ(JOY_fire_pressed(), 1);
    EXPECT_EQ(JOY_fire_pressed(), 0);
    d.button(1, 0);
    JOY_poll();
    EXPECT_EQ(JOY_fire_held(), 0);

    // A rocket button renews a command of two time steps in every frame it is held.
    const struct {
        int function;
        int command;
    } rockets[] = {{10, CMD_UP}, {11, CMD_DOWN}, {12, CMD_LEFT}, {13, CMD_RIGHT}, {14, CMD_FORWARD}, {15, CMD_BACKWARD}};
    for (const auto& r : rockets) {
        ships[0].timed_command = 0;
        sim_time = 10;
        time_step = 0.02f;
        JOY_button_hold(r.function);
        EXPECT_EQ(ships[0].timed_command, r.command) << r.function;
        EXPECT_NEAR(ships[0].timed_command_until, 10.04, 1e-6) << r.function;
    }
    ships[0].timed_command = 0;
    button_function[0] = 10;
    d.button(0, 1);
    JOY_poll();
    sim_time = 11;
    JOY_poll();  // still held: renewed from the new time
    EXPECT_EQ(ships[0].timed_command, CMD_UP);
    EXPECT_NEAR(ships[0].timed_command_until, 11.04, 1e-6);
}

TEST_F(Joystick, AReadErrorDisablesEveryJoystickAndCloseStillClosesAll) {
    pipe_device good;
    int broken[2];
    ASSERT_EQ(pipe(broken), 0);
    attach(good, 1, 1);
    ASSERT_EQ(JOY_add_device(broken[1], 1, 1), 1);  // reading the write end fails with EBADF
    close(broken[0]);
    axis_function[0] = AXIS_PITCH;
    good.axis(0, 100);
    JOY_poll();
    EXPECT_EQ(axis_value[0], 100.0f);
    EXPECT_EQ(joy_count, 0);
    good.axis(0, 200);
    JOY_poll();
    EXPECT_EQ(axis_value[0], 100.0f);  // not read again
    const int good_fd = good.read_fd;
    JOY_close();
    EXPECT_FALSE(descriptor_open(good_fd));
    EXPECT_FALSE(descriptor_open(broken[1]));
}

TEST_F(Joystick, AnEmptyQueueOrAPartRecordIsNoError) {
    pipe_device d;
    attach(d, 1, 1);
    JOY_poll();
    EXPECT_EQ(joy_count, 1);
    const char half[4] = {0, 0, 0, 0};
    ASSERT_EQ(write(d.write_fd, half, sizeof half), 4);
    JOY_poll();
    EXPECT_EQ(joy_count, 1);
}

int open_descriptor_count() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST_F(Joystick, TheScanStopsQuietlyAtTheFirstMissingOrUnusableDevice) {
    const auto dir = std::filesystem::temp_directory_path() / ("astrelle_joy_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string saved_base = joy_device_base;

    joy_device_base = (dir / "js").string();
    testing::internal::CaptureStdout();
    JOY_init();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(joy_count, 0);
    EXPECT_NE(out.find("hl_joy: Looking for joystick on " + joy_device_base + "0..."), std::string::npos) << out;
    EXPECT_NE(out.find("hl_joy: No joystick on " + joy_device_base + "0 (errno 2); I'm giving up."), std::string::npos)
        << out;
    EXPECT_EQ(out.find("js1"), std::string::npos) << out;

    // A file that is no joystick answers no driver request: it reads as a driver too old, is not
    // used, and its descriptor does not stay open.
    std::ofstream(dir / "js0") << "not a joystick";
    const int before = open_descriptor_count();
    testing::internal::CaptureStdout();
    JOY_init();
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(joy_count, 0);
    EXPECT_NE(out.find("I need at least version 1.0.0, but I found 0.8.0; I'm giving up."), std::string::npos) << out;
    EXPECT_EQ(open_descriptor_count(), before);

    joy_device_base = saved_base;
    std::filesystem::remove_all(dir);
}

TEST_F(Joystick, TheAxisFunctionChoicesAlwaysNameEveryCode) {
    const std::string saved = text_strings[3];
    const struct {
        const char* text;
        const char* first;
        const char* last;
    } cases[] = {
        {"", "0", "26"},
        {"none-pitch", "none", "26"},
        {"a|b-c", "ab", "26"},
        {"n-p-r-y-t-5-6-7-8-9-10-11-12-13-14-15-16-17-18-19-20-21-22-23-24-25-26-27-28", "n", "26"},
        {"x--z", "x", "26"},
    };
    for (const auto& c : cases) {
        text_strings[3] = c.text;
        JOY_check_function_choices();
        const std::string& t = text_strings[3];
        EXPECT_EQ(std::count(t.begin(), t.end(), '-'), 26) << c.text;
        EXPECT_EQ(t.find('|'), std::string::npos) << c.text;
        EXPECT_EQ(t.substr(0, t.find('-')), c.first) << c.text;
        EXPECT_EQ(t.substr(t.rfind('-') + 1), c.last) << c.text;
    }
    text_strings[3] = "x--z";
    JOY_check_function_choices();
    EXPECT_EQ(text_strings[3].substr(0, 6), "x-1-z-");
    text_strings[3] = saved;
}

// ---- Mouse yoke and mouse look ----------------------------------------------------------------

void click_at(float x, float y) {
    mouse_pos[0] = x;
    mouse_pos[1] = y;
    mouse_clicked = 1;
    JOY_poll();
    mouse_clicked = 0;
}

TEST_F(Joystick, ACentreClickSwitchesTheYokeWhichThenFliesPitchAndRoll) {
    ship_count = 1;
    small_design(ship_designs[0]);
    restart_flight();
    first_frame = 0;
    click_at(512 + 100, 384 - 100);  // the corner of the centre square still counts
    EXPECT_EQ(mouse_yoke, 1);
    mouse_pos[0] = 512 + 150;
    mouse_pos[1] = 384 + 30;
    JOY_poll();
    EXPECT_EQ(joy_controls[1], 1.0f);  // held at full deflection
    EXPECT_NEAR(joy_controls[0], -0.3f, 1e-6);
    EXPECT_EQ(joy_moved[AXIS_PITCH], 1);
    EXPECT_EQ(joy_moved[AXIS_ROLL], 1);

    // The yoke flies the player's ship: the physics takes both controls.
    ships[0].input[IN_PITCH] = ships[0].input[IN_ROLL] = 0;
    ship_physics_step(0);
    EXPECT_NEAR(ships[0].input[IN_PITCH], -0.3f, 1e-6);
    EXPECT_EQ(ships[0].input[IN_ROLL], 1.0f);

    click_at(512, 384);
    EXPECT_EQ(mouse_yoke, 0);
    mouse_pos[0] = 300;
    JOY_poll();
    EXPECT_EQ(joy_moved[AXIS_ROLL], 0);
    click_at(512 + 101, 384);  // outside the centre square
    EXPECT_EQ(mouse_yoke, 0);
}

TEST_F(Joystick, TheYokeWorksOnlyOnTheFlightScreen) {
    current_window = 5;
    click_at(512, 384);
    EXPECT_EQ(mouse_yoke, 0);
    current_window = WINDOW_FLIGHT;
    click_at(512, 384);
    mouse_yoke = 1;
    current_window = 5;
    mouse_pos[0] = 600;
    JOY_poll();
    EXPECT_EQ(joy_moved[AXIS_ROLL], 0);
}

TEST_F(Joystick, WithAStickOrAPeerInControlACentreClickSwitchesMouseLook) {
    joystick_active = 1;
    mouse_yoke = 1;
    click_at(512, 384);
    EXPECT_EQ(mouse_yoke, 0);
    EXPECT_EQ(mouse_look, 1);
    mouse_pos[0] = 512 + 256;  // a quarter of the width: 90 degrees
    mouse_pos[1] = 384 - 192;  // a quarter of the height down: -90 degrees
    JOY_poll();
    EXPECT_NEAR(mouse_look_angles[0], 90.0f, 1e-4);
    EXPECT_NEAR(mouse_look_angles[1], -90.0f, 1e-4);
    mouse_pos[1] = 384 + 400;  // held to the pitch range
    JOY_poll();
    EXPECT_NEAR(mouse_look_angles[1], 90.0f, 1e-4);
    // The orbit views turn the camera's orbit instead.
    current_view = VIEW_ORBIT_2;
    mouse_look_angles = {0, 0};
    mouse_pos[1] = 384 + 96;
    JOY_poll();
    EXPECT_NEAR(orbit_angles[0], -90.0f * unit_constants[unit::rad_per_deg], 1e-5);
    EXPECT_NEAR(orbit_angles[1], 45.0f * unit_constants[unit::rad_per_deg], 1e-5);
    EXPECT_EQ(mouse_look_angles[0], 0.0f);
    click_at(512, 384);
    EXPECT_EQ(mouse_look, 0);

    // A network peer on one of the steering slots holds the yoke off too.
    joystick_active = 0;
    use_ip[16] = 1;
    click_at(512, 384);
    EXPECT_EQ(mouse_look, 1);
    EXPECT_EQ(mouse_yoke, 0);
}

TEST_F(Joystick, AChangeOfWindowHeightLetsGoOfYokeAndLook) {
    click_at(512, 384);
    ASSERT_EQ(mouse_yoke, 1);
    xwin_size[1] = 770;  // the centre moves by 1: no change
    JOY_poll();
    EXPECT_EQ(mouse_yoke, 1);
    mouse_look = 1;
    xwin_size[1] = 1024;
    JOY_poll();
    EXPECT_EQ(mouse_yoke, 0);
    EXPECT_EQ(mouse_look, 0);
}

}  // namespace
