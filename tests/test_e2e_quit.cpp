// End to end: how the real program ends and what it leaves of the player's files. A signal (SIGTERM,
// SIGINT, or SIGHUP when the terminal closes) at each stage of the start-up leaves both preference
// files as they were, and one in flight saves them whole; a preference file that cannot be written
// is said on standard output and in "Error.out" and ends the run in failure; a deleted Preferences
// folder is made again; the start-up removes the temporaries of killed saves but not those of a
// save in progress; a look at the designer does not make the quit ask about unsaved changes; and a
// start without its resource folder names the folder it needs.
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "Astrelle/app_state.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/space_main.h"
#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "Common/JoyNetSoundHard/hl_sound.h"
#include "support/e2e_menus.h"
#include "support/e2e_program.h"
#include "support/file_bytes.h"
#include "support/prefs_layout.h"

namespace {
namespace fs = std::filesystem;
using e2e::Program;
using e2e::RunFolder;
using e2e::XServer;
using e2e::pause_ms;
using e2e::start_timeout;

std::string exit_text(const std::optional<int>& status) {
    if (!status) return "still running";
    if (WIFEXITED(*status)) return "exit status " + std::to_string(WEXITSTATUS(*status));
    if (WIFSIGNALED(*status)) return "ended by signal " + std::to_string(WTERMSIG(*status));
    return "status " + std::to_string(*status);
}

class PlayerFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
        fs::remove_all(preferences());
    }
    fs::path preferences() const { return folder.resources() / "Preferences"; }
    fs::path main_file() const { return preferences() / "Astrelle.prf"; }
    fs::path resolution_file() const { return folder.resolution_file(); }

    // A player's files from an earlier run, written by the program's own writers: key help off,
    // other time steps, three ships, a wider scatter, a lower volume and a peer address of its own.
    void write_good_preferences() {
        fs::create_directories(preferences());
        build_folder_table();
        set_display_defaults();
        key_help_on = 0;
        time_step = 0.03f;
        window_time_step = 0.01f;
        ASSERT_EQ(io_prefs(PREFS_RESOLUTION, io_write, resolution_file().string()), 1);
        set_application_defaults();
        ship_count = 3;
        scatter_distance = 4321;
        sound_on = 1;
        sound_volume = 0.6f;
        axis_sensitivity = {1, 1, 1};
        axis_min.fill(9.9e9f);
        axis_max.fill(-9.9e9f);
        net_rate = 20;
        for (int i = 0; i < capacity::net_peers; ++i) {
            std::strcpy(net_ip[i], i == 0 ? "10.1.2.3" : "255.255.255.0");
            std::strcpy(net_port[i], "49000");
        }
        ASSERT_EQ(io_prefs(PREFS_MAIN, io_write, main_file().string()), 1);
        good_main = file_bytes::read(main_file().string());
        good_resolution = file_bytes::read(resolution_file().string());
    }
    // Replaces a file by a named pipe, so that the program stops at its read until the test has
    // sent its signal; then feeds the pipe the file's text. False when the program never read it.
    bool signal_while_reading(const fs::path& file, const std::string& text, int sig) {
        fs::remove(file);
        if (::mkfifo(file.c_str(), 0644) != 0) return false;
        int fd = -1;
        e2e::wait_until(
            [&] {
                fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);  // succeeds once a reader waits
                return fd >= 0 || !program.running();
            },
            start_timeout);
        if (fd < 0) return false;
        program.signal(sig);
        pause_ms(200);
        ::fcntl(fd, F_SETFL, 0);
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        return written;
    }
    std::optional<int> wait_exit() { return program.wait_exit(30); }
    // The end of a run whose main preference file could not be written: a failed status, the
    // notice's lines with the path and the shut-down's own line on standard output and in
    // "Error.out", and the display's auto-repeat given back.
    void expect_main_file_unsaved_and_said() {
        const auto status = wait_exit();
        ASSERT_TRUE(status && WIFEXITED(*status)) << exit_text(status) << program.diagnostics();
        EXPECT_EQ(WEXITSTATUS(*status), 1);
        for (const std::string& told : {program.output(), folder.read("Error.out")}) {
            EXPECT_NE(told.find("I could not save the file!"), std::string::npos) << told;
            EXPECT_NE(told.find("./Astrelle Resources/Preferences/Astrelle.prf\n"), std::string::npos) << told;
            EXPECT_NE(told.find("Could not save the preference file ./Astrelle Resources/Preferences/Astrelle.prf"),
                      std::string::npos)
                << told;
        }
        XKeyboardState keyboard{};
        XGetKeyboardControl(server.display(), &keyboard);
        EXPECT_EQ(keyboard.global_auto_repeat, AutoRepeatModeOn);
    }

    XServer server;
    RunFolder folder{ASTRELLE_RES_ROOT};
    Program program{server, folder, ASTRELLE_BINARY};
    std::vector<unsigned char> good_main, good_resolution;
};

enum class Stage { before_window, notice, region_load, flight };

struct SignalCase {
    Stage stage;
    int sig;
    const char* name;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class SignalAtStage : public PlayerFiles, public ::testing::WithParamInterface<SignalCase> {};

// Before the preference files have been read and the first flight is up, a shut-down writes
// neither file: they stay byte for byte as they were. In flight the run saves them whole.
TEST_P(SignalAtStage, LeavesThePreferenceFilesWholeAndQuitsCleanly) {
    const SignalCase& c = GetParam();
    write_good_preferences();
    if (HasFatalFailure()) return;
    const std::string resolution_text(good_resolution.begin(), good_resolution.end());
    const fs::path region = folder.resources() / "regions" / "default.reg";
    const std::string region_text = folder.read("Astrelle Resources/regions/default.reg");

    switch (c.stage) {
    case Stage::before_window:
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(signal_while_reading(resolution_file(), resolution_text, c.sig)) << program.diagnostics();
        break;
    case Stage::notice:
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.wait_for_box(folder.path() / "box.ppm", start_timeout).has_value())
            << "the notice never showed" << program.diagnostics();
        program.signal(c.sig);
        break;
    case Stage::region_load:
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.wait_for_box(folder.path() / "box.ppm", start_timeout).has_value())
            << "the notice never showed" << program.diagnostics();
        program.key(XK_Return);
        ASSERT_TRUE(signal_while_reading(region, region_text, c.sig)) << program.diagnostics();
        break;
    case Stage::flight:
        ASSERT_TRUE(program.start_past_notice()) << program.diagnostics();
        pause_ms(1000);
        program.signal(c.sig);
        break;
    }
    const auto status = wait_exit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << exit_text(status) << program.diagnostics();
    EXPECT_EQ(program.output().find("runtime error"), std::string::npos) << program.output();
    EXPECT_EQ(program.output().find("Sanitizer"), std::string::npos) << program.output();
    EXPECT_EQ(folder.read("Error.out").find("Welcome"), std::string::npos) << "the notice was not for the log";

    if (c.stage == Stage::before_window) {
        EXPECT_FALSE(folder.read("Error.out").find("OpenGL Situation") != std::string::npos)
            << "the run went on to open its window";
        EXPECT_TRUE(fs::is_fifo(resolution_file())) << "the resolution file was written";
    } else if (c.stage != Stage::flight) {
        EXPECT_EQ(file_bytes::read(resolution_file().string()), good_resolution) << "the resolution file";
    }
    const auto main_after = file_bytes::read(main_file().string());
    if (c.stage != Stage::flight) {
        EXPECT_EQ(main_after, good_main) << "the main preference file";
    } else {
        // The whole new version: the settings of the earlier run carried through it.
        ASSERT_EQ(main_after.size(), static_cast<std::size_t>(main_prefs_file_bytes));
        EXPECT_EQ(file_bytes::int_at(main_after, prefs_layout::ship_count), 3);
        EXPECT_EQ(file_bytes::float_at(main_after, prefs_layout::scatter_distance), 4321.0f);
        EXPECT_EQ(file_bytes::float_at(main_after, prefs_layout::volume), 0.6f);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&main_after[prefs_layout::net_ip])), "10.1.2.3");
        const std::string resolution = folder.read("Astrelle Resources/Preferences/Astrelle Resolution.prf");
        EXPECT_EQ(resolution.substr(0, 14), "I\n760 version\n") << resolution;
        EXPECT_EQ(resolution.substr(14, 36), "  1024   768    32     1     0     0") << resolution;
        // The shut-down gave the display its key auto-repeat back.
        XKeyboardState keyboard{};
        XGetKeyboardControl(server.display(), &keyboard);
        EXPECT_EQ(keyboard.global_auto_repeat, AutoRepeatModeOn);
    }
    for (const auto& entry : fs::directory_iterator(preferences()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    Stages, SignalAtStage,
    ::testing::Values(SignalCase{Stage::before_window, SIGTERM, "before_window_term"},
                      SignalCase{Stage::before_window, SIGINT, "before_window_int"},
                      SignalCase{Stage::notice, SIGTERM, "notice_term"},
                      SignalCase{Stage::notice, SIGINT, "notice_int"},
                      SignalCase{Stage::notice, SIGHUP, "notice_hup"},
                      SignalCase{Stage::region_load, SIGTERM, "region_load_term"},
                      SignalCase{Stage::region_load, SIGINT, "region_load_int"},
                      SignalCase{Stage::flight, SIGTERM, "flight_term"},
                      SignalCase{Stage::flight, SIGINT, "flight_int"},
                      SignalCase{Stage::flight, SIGHUP, "flight_hup"}),
    [](const auto& info) { return std::string(info.param.name); });

// A quit by signal cannot wait for a click on the "could not save" notice: its lines, with the
// path, go to standard output and "Error.out", and the run ends in failure.
TEST_F(PlayerFiles, AnUnwritablePreferenceFileIsSaidAndTheSignalledRunFails) {
    fs::create_directories(main_file());  // a folder where the file belongs
    ASSERT_TRUE(program.start_past_notice()) << program.diagnostics();
    pause_ms(500);
    program.signal(SIGTERM);
    expect_main_file_unsaved_and_said();
    // The other file was saved all the same.
    EXPECT_TRUE(fs::is_regular_file(resolution_file()));
}

// Astrelle › Quit shows the "could not save" notice and waits for the player; a signal that comes
// meanwhile ends the wait: the notice's lines go to standard output and "Error.out", the shut-down
// finishes (the display gets its auto-repeat back) and the run ends in failure.
TEST_F(PlayerFiles, ASignalWhileTheQuitsNoticeWaitsFinishesTheShutDown) {
    fs::create_directories(main_file());
    ASSERT_TRUE(program.start_past_notice()) << program.diagnostics();
    pause_ms(500);
    const e2e::MenuLayout menus(folder.resources());
    ASSERT_TRUE(e2e::choose_menu(program, menus, 316));
    ASSERT_TRUE(program.wait_for_box(folder.path() / "box.ppm", start_timeout).has_value())
        << "no notice at the quit" << program.diagnostics();
    program.screenshot(folder.path() / "could_not_save.ppm");
    ASSERT_TRUE(program.running());
    program.signal(SIGTERM);
    expect_main_file_unsaved_and_said();
}

// A player who deleted the Preferences folder to start afresh gets it back, with what was set in
// the run, at the quit. The start-up removes what killed saves left, in each folder it saves into,
// but not the temporary of a save that another run is making in the same folder.
TEST_F(PlayerFiles, ADeletedPreferencesFolderIsMadeAgainAndStaleTemporariesGo) {
    const fs::path ships = folder.resources() / "spaceships";
    folder.write("screenshot_7.bmp.tmp", "part of a picture");
    folder.write("Astrelle Resources/spaceships/mybird.spa.tmp", "part of a ship");
    folder.write("notes.tmp", "the player's own");
    const temp_file_lock other_run((ships / "other.spa.tmp").string());
    ASSERT_TRUE(other_run.held());

    ASSERT_TRUE(program.start_past_notice()) << program.diagnostics();
    EXPECT_FALSE(folder.exists("screenshot_7.bmp.tmp"));
    EXPECT_FALSE(fs::exists(ships / "mybird.spa.tmp"));
    EXPECT_TRUE(folder.exists("notes.tmp"));
    EXPECT_TRUE(fs::exists(ships / "other.spa.tmp")) << "a save in progress lost its file";

    pause_ms(500);
    program.key(XK_Tab);  // the key help off: a setting of the resolution file
    pause_ms(500);
    const e2e::MenuLayout menus(folder.resources());
    ASSERT_TRUE(e2e::choose_menu(program, menus, 316));
    const auto status = wait_exit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << exit_text(status) << program.diagnostics();
    ASSERT_TRUE(fs::is_directory(preferences()));
    EXPECT_EQ(fs::file_size(main_file()), static_cast<std::uintmax_t>(main_prefs_file_bytes));
    const std::string resolution = folder.read("Astrelle Resources/Preferences/Astrelle Resolution.prf");
    EXPECT_EQ(resolution.substr(14, 36), "  1024   768    32     1     0     0") << resolution;
    EXPECT_EQ(folder.read("Error.out").find("Could not save"), std::string::npos) << program.diagnostics();
}

// A click anywhere in the designer marks the design changed, and the mark is kept in the main
// preference file; but with nothing changed the quit asks nothing, in this run or a later one.
TEST_F(PlayerFiles, LookingThroughTheDesignerDoesNotMakeTheQuitAsk) {
    const e2e::MenuLayout menus(folder.resources());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "the run that opens the designer" : "a later run");
        Program player{server, folder, ASTRELLE_BINARY};
        ASSERT_TRUE(player.start_past_notice()) << player.diagnostics();
        pause_ms(1000);
        if (run == 0) {
            ASSERT_TRUE(e2e::choose_menu(player, menus, 301));
            pause_ms(500);
            // Every tab in turn, and a click on an empty spot of each.
            for (int tab = 0; tab < 8; ++tab) {
                player.click_panel(e2e::designer_x + 88.0f * tab + 62, e2e::designer_y + 750 - 38);
                pause_ms(300);
                player.click_panel(e2e::designer_x + 980, e2e::designer_y + 700);
                pause_ms(200);
            }
            player.screenshot(folder.path() / "designer.ppm");
            player.key(XK_Return);  // back to the flight
            pause_ms(500);
        }
        ASSERT_TRUE(e2e::choose_menu(player, menus, 316));
        const auto status = player.wait_exit(15);
        if (!status) player.screenshot(folder.path() / "asked.ppm");
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << "the quit did not end the run: " << exit_text(status) << "\noutput:\n" << player.output();
        const auto saved = file_bytes::read(main_file().string());
        ASSERT_EQ(saved.size(), static_cast<std::size_t>(main_prefs_file_bytes));
        EXPECT_EQ(file_bytes::int_at(saved, prefs_layout::design_changed), 1) << "the designer's mark";
    }
}

// Without its resource folder the program stops before any window can show why, and names the
// folder it needs beside it.
TEST_F(PlayerFiles, AStartWithoutItsResourcesNamesTheFolderItNeeds) {
    fs::remove_all(folder.resources());
    ASSERT_TRUE(program.start());
    const auto status = wait_exit();
    ASSERT_TRUE(status.has_value()) << program.diagnostics();
    const std::string told = program.output();
    EXPECT_NE(told.find("I cannot open the graphics interface file!"), std::string::npos) << told;
    EXPECT_NE(told.find("\"Astrelle Resources\" folder"), std::string::npos) << told;
    EXPECT_EQ(told.find("Corvane folder"), std::string::npos) << told;
}

}  // namespace
