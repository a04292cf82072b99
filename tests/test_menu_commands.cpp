// The menu commands: what each number does to the program's state.
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_main.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_bitmap.h"

namespace fs = std::filesystem;

namespace {

// The menu commands work on global state, so the fixture gives each test the same start. The
// request variables begin at -1, a value none of the commands here writes, so a check for -1 means
// that nothing was asked for.
class MenuCommands : public ::testing::Test {
protected:
    void SetUp() override {
        view_mode = -1;
        view_zoom_request = -1;
        quit_flag = 0;
        design_changed = 0;
        ship_count = 2;
        asteroid_ratios[0] = asteroid_ratios[1] = asteroid_ratios[2] = 1.0f;
        fatal_alerts_throw = true;
    }
    // Other tests in the same program share these globals: a quit flag or throwing alerts left on
    // would carry over into them.
    void TearDown() override {
        quit_flag = 0;
        fatal_alerts_throw = false;
    }
};

TEST_F(MenuCommands, EveryViewNumberRequestsThatView) {
    for (int command = 900; command <= 914; ++command) {
        // Reset in each round, or a number that is ignored would leave the previous round's value
        // and hide which command failed.
        view_mode = -1;
        APPLICATION_handlemenu(command);
        EXPECT_EQ(view_mode, command);
        EXPECT_EQ(view_zoom_request, -1);
    }
}

TEST_F(MenuCommands, ZoomStepsRequestOnlyAZoom) {
    for (int command : {916, 917}) {
        view_zoom_request = -1;
        APPLICATION_handlemenu(command);
        EXPECT_EQ(view_zoom_request, command);
        EXPECT_EQ(view_mode, -1);
    }
}

TEST_F(MenuCommands, NumbersOutsideTheTableDoNothing) {
    current_window = 0;
    // Most of these numbers sit right beside ones that work, such as 315 and 317 around 316, or
    // 915 and 918 around the view and zoom commands. 0 is left out because it shows the about box.
    for (int command : {-9, -1, 1, 299, 304, 306, 313, 315, 317, 601, 603, 608, 899, 915, 918, 999, 1199, 1201}) {
        APPLICATION_handlemenu(command);
        EXPECT_EQ(view_mode, -1) << command;
        EXPECT_EQ(view_zoom_request, -1) << command;
        EXPECT_EQ(quit_flag, 0) << command;
        EXPECT_EQ(current_window, 0) << command;
    }
}

TEST_F(MenuCommands, QuitWithoutChangesSetsTheQuitFlag) {
    APPLICATION_handlemenu(316);
    EXPECT_EQ(quit_flag, 1);
}

TEST_F(MenuCommands, RestartClearsTheControlsAndStartsForward) {
    // A throttle that is not zero beforehand, so that the check below can only pass if the restart
    // cleared it.
    ships[0].input[IN_THROTTLE] = 0.7f;
    ships[0].stab_aug_on = 1;
    APPLICATION_handlemenu(314);
    EXPECT_EQ(ships[0].input[IN_THROTTLE], 0.0f);
    EXPECT_EQ(view_mode, 900);
}

TEST_F(MenuCommands, RandomCoursesBuildTheirWorldAndRestart) {
    for (int command = 307; command <= 312; ++command) {
        // Without this the objects of the previous course would satisfy the count check even if
        // this course built nothing.
        world_object_count = 0;
        view_mode = -1;
        APPLICATION_handlemenu(command);
        EXPECT_GT(world_object_count, 0) << command;
        EXPECT_EQ(view_mode, 900) << command;
        // Of the six courses only 312 has a planet; the comparison also fails if a planet stays
        // behind in one of the others.
        EXPECT_EQ(planet_present != 0, command == 312) << command;
    }
}

TEST_F(MenuCommands, SaveWritesThePlayersShipWithoutAsking) {
    // The process number in the name keeps test runs going on at the same time out of each other's
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("astrelle_menu_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "saved.spa").string();
    char saved_path[capacity::text_buffer];
    std::strcpy(saved_path, ship_file_paths[0]);
    strcpy_checked(path, ship_file_paths[0]);
    // Marked as changed first, so that the 0 below proves that saving cleared the mark.
    design_changed = 1;
    APPLICATION_handlemenu(302);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(design_changed, 0);
    // The path is global and must be put back, or later tests would be left with one inside the
    // deleted folder. The checks above are EXPECT, not ASSERT, so a failed one still reaches this
    // clean-up.
    std::strcpy(ship_file_paths[0], saved_path);
    fs::remove_all(dir);
}

TEST_F(MenuCommands, AboutBoxShowsBeforeTheInterfaceIsReady) {
    gui_ready = 0;
    current_window = 0;
    testing::internal::CaptureStdout();
    APPLICATION_handlemenu(0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(out.empty());
    EXPECT_EQ(quit_flag, 0);
    EXPECT_EQ(current_window, 0);
}

// Window switches and the screenshot: only the program's state is checked here, so no drawing
// context is made (OpenGL calls without one do nothing).
class MenuWindowCommands : public MenuCommands {
protected:
    void SetUp() override {
        // GoogleTest calls only the most derived SetUp, so the base's must be called by hand.
        MenuCommands::SetUp();
        MACIBM_open_window(0);
    }
};

TEST_F(MenuWindowCommands, WindowCommandsOpenTheirWindow) {
    const std::pair<int, int> table[] = {{301, 1}, {600, 2}, {602, 3}, {604, 4}, {605, 5}, {606, 6}, {607, 7}};
    for (const auto& [command, window] : table) {
        // Back to the flight screen first, so that the window left by the previous pair cannot
        // pass for this one's.
        MACIBM_open_window(0);
        APPLICATION_handlemenu(command);
        EXPECT_EQ(current_window, window) << command;
        // Opening the window that is already shown opens it afresh.
        active_text_field = 5;
        // The 5 set above is a marker: if opening a window that is already current were skipped,
        // the field would still be 5 instead of -1.
        APPLICATION_handlemenu(command);
        EXPECT_EQ(current_window, window) << command;
        EXPECT_EQ(active_text_field, -1) << command;
    }
    // The colons in the path come out as slashes in the title: "Resources:spaceships:hornet.spa"
    // is shown as "Resources/spaceships/hornet.spa".
    std::strcpy(ship_file_paths[0], "./Astrelle Resources:spaceships:hornet.spa");
    APPLICATION_handlemenu(301);
    EXPECT_EQ(window_title, "./Astrelle Resources/spaceships/hornet.spa") << "the designer titled with the ship's path";
    MACIBM_open_window(0);
}

// The command runs while its menu is still open; the picture is taken at the end of the frame
// drawn next (before the swap), once however often it was asked for in between.
TEST_F(MenuWindowCommands, ScreenshotIsTakenAtTheEndOfTheNextFrame) {
    const std::string saved_base = base_folder;
    const fs::path dir = fs::temp_directory_path() / ("astrelle_shot_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    base_folder = dir.string() + "/";
    // Counts the entries of the folder, which starts empty. A directory iterator can be walked
    // only once, so each call makes a new one.
    auto pictures = [&] {
        return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
    };
    APPLICATION_handlemenu(1200);
    EXPECT_EQ(pictures(), 0) << "taken while the menu was still drawn";
    APPLICATION_handlemenu(1200);
    take_requested_screenshot();
    EXPECT_EQ(pictures(), 1);
    // The number is read after the picture is taken, so the test does not depend on how many were
    // taken earlier in the run.
    const fs::path first = dir / ("screenshot_" + std::to_string(screenshot_count) + ".bmp");
    EXPECT_TRUE(fs::exists(first)) << first;
    take_requested_screenshot();
    EXPECT_EQ(pictures(), 1) << "a frame without a request takes no picture";
    APPLICATION_handlemenu(1200);
    take_requested_screenshot();
    EXPECT_TRUE(fs::exists(dir / ("screenshot_" + std::to_string(screenshot_count) + ".bmp")));
    // Two files, not one: the second picture got a name of its own and did not overwrite the
    // first.
    EXPECT_EQ(pictures(), 2);
    base_folder = saved_base;
    fs::remove_all(dir);
}

}  // namespace
