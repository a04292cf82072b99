// The application's two small services: the question about unsaved ship changes, answered on
// the real frame loop by a scripted pointer, and the weapon-slot test.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>

#include <unistd.h>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_main.h"
#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/GenH/hl_string.h"
#include "support/gl_context.h"
#include "support/scripted_clock.h"

namespace {

using scripted::passes;
using scripted::script;

class ApplicationServices : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        gl().reset_frame();
        scripted::take_frame_loop();
        folder = std::filesystem::temp_directory_path() / ("astrelle_unsaved_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        strcpy_checked("hornet.spa", ship_file_names[0]);
    }
    void TearDown() override {
        design_changed = 0;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        scripted::release_frame_loop();
    }
    // The user answers the question at pass 8 with a click at (x, y), and accepts any notice that
    // follows (the save's own failure message) with Return.
    static void answer_at(float x, float y) {
        script = [x, y](int pass) {
            if (pass == 8) {
                mouse_pos[0] = x;
                mouse_pos[1] = y;
                mouse_clicked = 1;
            } else if (pass > 8 && current_window == WINDOW_ALERT) {
                handle_key_name("Return");
            }
        };
    }
    std::filesystem::path folder;
};

TEST_F(ApplicationServices, NoChangesAsksNothing) {
    design_changed = 0;
    script = [](int) { ADD_FAILURE() << "the question box ran a frame"; };
    EXPECT_EQ(confirm_ship_changes(), 1);
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(current_window, 0);
}

TEST_F(ApplicationServices, EachAnswerDecidesWhetherTheCallerGoesOn) {
    const std::string good = (folder / "hornet.spa").string();
    const std::string unwritable = (folder / "no such folder" / "hornet.spa").string();
    struct Case {
        const char* what;
        float x, y;
        const std::string* path;
        int result;
        int still_changed;
        bool file_written;
    } cases[] = {
        {"save succeeds", 80, 60, &good, 1, 0, true},
        {"save fails", 80, 60, &unwritable, 0, 1, false},
        {"do not save", 80, 25, &good, 1, 1, false},
        {"cancel", 220, 25, &good, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(good);
        strcpy_checked(*c.path, ship_file_paths[0]);
        design_changed = 1;
        passes = 0;
        answer_at(c.x, c.y);
        EXPECT_EQ(confirm_ship_changes(), c.result);
        EXPECT_EQ(design_changed, c.still_changed);
        EXPECT_EQ(std::filesystem::exists(good), c.file_written);
        EXPECT_EQ(current_window, 0);
    }
}

// A click in the designer marks the design changed whether or not it changed anything; the
// question follows only when a save would write other bytes than the ship's file holds. What the
// flight itself writes into the design (fuel burnt, mass, payload, hull, the head-up display's
// frame) is no change; any word the designer edits is, and so is a file that is gone.
TEST_F(ApplicationServices, TheQuestionComesOnlyWhenTheDesignDiffersFromItsFile) {
    const std::string path = (folder / "mine.spa").string();
    ship_designs[0] = ShipDesign{};
    ship_designs[0].engine_type[10] = 2;
    ship_designs[0].engine_thrust[10] = 5e5f;
    ship_designs[0].tank_fuel_type[0] = 2;
    ship_designs[0].tank_max_fuel[0] = 800;
    ship_designs[0].empty_mass = 2000;
    strcpy_checked(path, ship_file_paths[0]);
    // Saved, loaded and saved again: the file holds what the loader makes of it (every value within
    // its designer field, the derived words filled in), as a ship saved from the designer does.
    ASSERT_EQ(ship_file_io(999, 0), 1);
    ship_file_io(998, 0);
    ASSERT_EQ(ship_file_io(999, 0), 1);

    const struct {
        const char* what;
        std::function<void(ShipDesign&)> change;
        bool asks;
    } cases[] = {
        {"nothing", [](ShipDesign&) {}, false},
        {"the flight's own words",
         [](ShipDesign& d) {
             d.tank_fuel[0] -= 55;
             d.mass = 2745;
             d.payload = 3;
             d.hud_frame[1] = 1270;
             d.hud_centre[0] = 640;
             d.max_hull = 1;
         },
         false},
        {"an empty mass", [](ShipDesign& d) { d.empty_mass += 1; }, true},
        {"a part name", [](ShipDesign& d) { d.part_name[3][0] = 'X'; }, true},
        {"an engine thrust", [](ShipDesign& d) { d.engine_thrust[10] = 6e5f; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ship_file_io(998, 0);
        restart_flight();
        c.change(ship_designs[0]);
        design_changed = 1;
        passes = 0;
        answer_at(80, 25);  // "do not save", when asked
        EXPECT_EQ(confirm_ship_changes(), 1);
        EXPECT_EQ(passes > 0, c.asks);
        EXPECT_EQ(design_changed, 1) << "the mark stays as the designer set it";
    }
    ship_file_io(998, 0);
    std::filesystem::remove(path);
    passes = 0;
    answer_at(80, 25);
    EXPECT_EQ(confirm_ship_changes(), 1);
    EXPECT_GT(passes, 0) << "a design whose file is gone is unsaved";
}

TEST_F(ApplicationServices, QuestionSwitchedAwayCancels) {
    design_changed = 1;
    script = [](int pass) {
        if (pass == 5) MACIBM_open_window(3);
    };
    EXPECT_EQ(confirm_ship_changes(), 0);
    EXPECT_EQ(design_changed, 1);
}

// A ship file that could not be read falls back to the shared "default.spa"; Save Ship then asks
// for a file name as Save Ship As does (here the player closes the dialog), and the shared file
// stays as it was. A design loaded from its own file is saved there without a question.
TEST_F(ApplicationServices, SaveAfterAFallbackAsksForAFileAndKeepsTheSharedDefault) {
    const std::string saved_folder = spaceships_folder;
    spaceships_folder = folder.string() + "/";
    const std::string shared = spaceships_folder + "default.spa";
    ship_designs[0] = ShipDesign{};
    ship_designs[0].empty_mass = 1234;
    strcpy_checked(shared, ship_file_paths[0]);
    ASSERT_EQ(ship_file_io(999, 0), 1);
    const std::string shared_bytes = [&] {
        std::ifstream in(shared, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();

    strcpy_checked(spaceships_folder + "lost.spa", ship_file_paths[0]);
    ship_file_io(998, 0);
    ASSERT_EQ(std::string(ship_file_paths[0]), shared);
    EXPECT_EQ(design_from_shared_default[0], 1);
    ship_designs[0].empty_mass = 9999;  // the player's changes
    design_changed = 1;

    int dialogs = 0;
    auto close_save_dialog = [&](int) {
        if (current_window == WINDOW_SAVE) {
            ++dialogs;
            MACIBM_open_window(0);
        }
    };
    script = close_save_dialog;
    APPLICATION_handlemenu(302);
    EXPECT_EQ(dialogs, 1) << "Save Ship wrote without asking";
    // The question at quit saves through the same path: answered "save", it asks for a name too,
    // and a closed dialog means nothing was saved, so the quit does not go on.
    passes = 0;
    script = [&](int pass) {
        if (pass == 8) {
            mouse_pos[0] = 80;
            mouse_pos[1] = 60;
            mouse_clicked = 1;
        }
        close_save_dialog(pass);
    };
    EXPECT_EQ(confirm_ship_changes(), 0);
    EXPECT_EQ(dialogs, 2);
    const std::string after = [&] {
        std::ifstream in(shared, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    EXPECT_EQ(after, shared_bytes) << "the shared default was overwritten";
    EXPECT_EQ(design_changed, 1);
    // A later run starts on the path kept from this one: the shared default, read as it is.
    ship_file_io(998, 0);
    EXPECT_EQ(design_from_shared_default[0], 1);

    // A readable file of its own: Save Ship writes there at once.
    const std::string own = spaceships_folder + "mine.spa";
    strcpy_checked(own, ship_file_paths[0]);
    ASSERT_EQ(ship_file_io(999, 0), 1);
    ship_file_io(998, 0);
    EXPECT_EQ(design_from_shared_default[0], 0);
    ship_designs[0].empty_mass = 4321;
    design_changed = 1;
    script = close_save_dialog;
    APPLICATION_handlemenu(302);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(design_changed, 0);
    ship_file_io(998, 0);
    EXPECT_FLOAT_EQ(ship_designs[0].empty_mass, 4321);
    spaceships_folder = saved_folder;
}

// The player's ship destroyed: the spot camera at once (unless an outside view is chosen), the
// notice only once more than 5 s of simulated time have passed, then a restart.
TEST_F(ApplicationServices, DestroyedShipWaitsFiveSecondsThenNotifiesAndRestarts) {
    // The camera takes a requested view (view_mode) and derives the outside-view flag from it each
    // frame: a cockpit view (903) is inside, the chase view (909) outside. After the frame the
    // request left is the spot camera, or none.
    struct Case {
        int view_before;
        int request_after_destruction;
    } cases[] = {{VIEW_FORWARD + 3, VIEW_SPOT}, {VIEW_FORWARD + 9, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view_before);
        ship_count = 2;
        restart_flight();
        sim_paused = 1;  // the ships stand still: only the destroyed state acts
        ships[0].destroyed = 1;
        ships[0].destroyed_at = 100.0;
        external_view = c.view_before == VIEW_FORWARD + 9 ? 1 : 0;
        view_mode = c.view_before;
        sim_time = 105.0;  // not yet more than 5 s
        int notices = 0;
        script = [&notices](int) {
            if (current_window == WINDOW_ALERT) {
                ++notices;
                handle_key_name("Return");
            }
        };
        APPLICATION_frame();
        EXPECT_EQ(view_mode, c.request_after_destruction);
        EXPECT_EQ(notices, 0);
        EXPECT_EQ(ships[0].destroyed, 1);

        sim_time = 105.01;
        APPLICATION_frame();
        EXPECT_GT(notices, 0);
        EXPECT_EQ(current_window, 0);
        EXPECT_EQ(ships[0].destroyed, 0);
        EXPECT_EQ(view_mode, VIEW_FORWARD);  // the restart asks for the forward cockpit view
    }
    sim_paused = 0;
    external_view = 0;
}

// On a first run the warship is an enemy, so that it fights as the start-up notice promises; a
// stored preference file still decides after that.
TEST(FirstRunDefaults, ShipOneIsAnEnemyUntilThePreferenceFileSaysOtherwise) {
    for (ShipState& s : ships) s.is_enemy = 0;
    set_application_defaults();
    EXPECT_EQ(ships[0].is_enemy, 0);
    EXPECT_EQ(ships[1].is_enemy, 1);
    for (int i = 2; i < capacity::ships; ++i) EXPECT_EQ(ships[i].is_enemy, 0) << i;

    const std::string path =
        (std::filesystem::temp_directory_path() / ("astrelle_enemy_" + std::to_string(::getpid()) + ".prf")).string();
    ships[1].is_enemy = 0;
    ASSERT_EQ(io_prefs(PREFS_MAIN, io_write, path), 1);
    set_application_defaults();
    ASSERT_EQ(ships[1].is_enemy, 1);
    ASSERT_EQ(io_prefs(PREFS_MAIN, io_read, path), 1);
    EXPECT_EQ(ships[1].is_enemy, 0) << "the stored choice must win over the first-run default";
    std::filesystem::remove(path);
}

TEST(ShipHasWeapon, OnlySlotsZeroToNineWithAWeapon) {
    ShipDesign& d = ship_designs[1];
    for (int& w : d.weapon_type) w = 0;
    d.weapon_type[0] = 1;
    d.weapon_type[9] = 2;
    struct Case {
        int ship, slot, expected;
    } cases[] = {{1, 0, 1}, {1, 9, 1}, {1, 5, 0}, {1, -1, 0}, {1, 10, 0}, {-1, 0, 0}, {10, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ship_has_weapon(c.ship, c.slot), c.expected) << c.ship << "," << c.slot;
    for (int& w : d.weapon_type) w = 0;
}

}  // namespace
