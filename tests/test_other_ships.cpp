// The other-ships screen, run by the real application frame once per frame while its window is
// current, with a synthetic mouse and the real click handler; its file chooser runs the open dialog
// on the scripted frame loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Astrelle/app_state.h"
#include "Astrelle/init.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/other_ships.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_main.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/GenH/hl_string.h"
#include "support/resource_gl_test.h"
#include "support/scripted_clock.h"
#include "support/scripted_steps.h"

namespace {

// A value no ship file holds: a slot that still has it was not reloaded.
constexpr float unloaded_mark = 4242.5f;

// Where the screen puts its controls (window units).
constexpr float count_x = 90, count_up_y = 200, count_down_y = 180;
float row_y(int slot) { return 189 - 25.0f * static_cast<float>(slot - 1); }

class OtherShips : public ResourceGlTest {
protected:
    void SetUp() override {
        ResourceGlTest::SetUp();
        if (IsSkipped()) return;
        fatal_alerts_throw = true;
        xwin_size[0] = 1024;
        xwin_size[1] = 768;
        scripted::take_frame_loop();
        for (int i = 0; i < capacity::ships; ++i) {
            strcpy_checked(i == 0 ? "hornet.spa" : "agamemnon.spa", ship_file_names[i]);
            strcpy_checked(spaceships_folder + ship_file_names[i], ship_file_paths[i]);
            ship_file_io(SHIP_FILE_LOAD, i);
            ships[i].is_enemy = 0;
        }
        scatter_distance = 1000;
        design_changed = 0;
        MACIBM_open_window(3);
    }
    void TearDown() override {
        if (IsSkipped()) return;
        scripted::release_frame_loop();
        fatal_alerts_throw = false;
        ship_count = 2;
        design_changed = 0;
        for (int& flag : design_reload_pending) flag = 0;
    }
    // One application frame with the pointer at (x, y), pressed or not.
    static void frame(float x, float y, bool press = false) {
        mouse_pos[0] = x;
        mouse_pos[1] = y;
        mouse_clicked = press ? 1 : 0;
        if (press) MACIBM_handleclick(0);
        APPLICATION_frame();
        mouse_clicked = 0;
    }
    static void mark_every_slot() {
        for (ShipDesign& d : ship_designs) d.empty_mass = unloaded_mark;
        ships[0].pos[0] = 77;  // a restart puts the player's ship back at the origin
    }
};

TEST_F(OtherShips, CountChanges) {
    struct Case {
        int from;
        std::vector<int> steps;  // +1 a click on the upper half of the count, -1 on the lower half
        int to;
        std::vector<int> loaded;  // the slots whose design came from their file again
        bool unsaved;             // the player's design has unsaved changes
        bool restarted;
    } cases[] = {
        {3, {-1}, 2, {}, false, true},
        {2, {+1, +1}, 4, {2, 3}, false, true},
        {2, {-1}, 1, {}, true, true},
        {9, {+1}, 9, {}, false, false},
        {1, {-1}, 1, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        ship_count = c.from;
        design_changed = c.unsaved ? 1 : 0;
        mark_every_slot();
        for (int step : c.steps) {
            const int before = ship_count;
            frame(count_x, step > 0 ? count_up_y : count_down_y, true);
            // A raise flags only the slot it brings in; slot 0 is never flagged.
            for (int i = 0; i < capacity::ships; ++i)
                EXPECT_EQ(design_reload_pending[i], (ship_count > before && i == before) ? 1 : 0) << i;
        }
        frame(500, 10);  // the next frame serves the flags
        EXPECT_EQ(ship_count, c.to);
        for (int i = 0; i < capacity::ships; ++i) {
            const bool loaded = std::find(c.loaded.begin(), c.loaded.end(), i) != c.loaded.end();
            EXPECT_EQ(ship_designs[i].empty_mass != unloaded_mark, loaded) << "slot " << i;
            EXPECT_EQ(design_reload_pending[i], 0) << i;
        }
        EXPECT_EQ(ships[0].pos[0] == 0, c.restarted);
        if (c.restarted) {
            for (int i = 0; i < c.to; ++i) EXPECT_EQ(ships[i].present, 1) << i;
        }
        // Unsaved changes stay, and no question was needed.
        EXPECT_EQ(design_changed, c.unsaved ? 1 : 0);
        EXPECT_EQ(current_window, 3);
    }
}

TEST_F(OtherShips, RowsForTheOtherShipsOnly) {
    // With the player's ship alone there are no rows: a click where the first row's enemy box
    // would be does nothing.
    ship_count = 1;
    frame(440, row_y(1) + 4, true);
    EXPECT_EQ(ships[1].is_enemy, 0);
    // Each row's check box marks its ship as an enemy at once, without a reload or a restart.
    ship_count = 3;
    mark_every_slot();
    frame(440, row_y(2) + 4, true);
    EXPECT_EQ(ships[2].is_enemy, 1);
    EXPECT_EQ(ships[1].is_enemy, 0);
    frame(440, row_y(2) + 4, true);
    EXPECT_EQ(ships[2].is_enemy, 0);
    frame(500, 10);
    EXPECT_EQ(ships[0].pos[0], 77);
    for (const ShipDesign& d : ship_designs) EXPECT_EQ(d.empty_mass, unloaded_mark);
}

TEST_F(OtherShips, ScatterDistanceStaysWithinItsRange) {
    struct Case {
        float before;
        float x, y;  // a click, or none when x is 0
        float after;
    } cases[] = {
        {50, 0, 0, 100},                 // below the least: raised
        {2e6f, 0, 0, 999999},            // above the most: lowered
        {1000, 155, 235, 101000},        // upper half of the first digit: +100,000
        {1000, 205, 220, 999},           // lower half of the last: -1
        {999950, 155, 235, 999999},      // a step past the most stops at it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        scatter_distance = c.before;
        frame(c.x, c.y, c.x != 0);
        EXPECT_FLOAT_EQ(scatter_distance, c.after);
    }
}

TEST_F(OtherShips, FileChooserPicksAShipForItsRow) {
    using namespace scripted;
    ship_count = 3;
    mark_every_slot();
    // The resource tree holds agamemnon, default and hornet: default on the middle row.
    play({dialog_cancel});
    frame(123, row_y(2) + 3, true);  // the chooser icon of slot 2
    EXPECT_EQ(current_window, 3);
    EXPECT_EQ(design_reload_pending[2], 0);  // cancelled: nothing to load
    EXPECT_STREQ(ship_file_names[2], "agamemnon.spa");

    play({[] { return click(100, dialog_row_y(3, 2)); }});  // "hornet.spa"
    frame(123, row_y(2) + 3, true);
    EXPECT_EQ(current_window, 3);
    EXPECT_EQ(design_reload_pending[2], 1);
    EXPECT_STREQ(ship_file_names[2], "hornet.spa");
    EXPECT_EQ(std::string(ship_file_paths[2]), "./Astrelle Resources/spaceships/hornet.spa");
    frame(500, 10);
    EXPECT_NE(ship_designs[2].empty_mass, unloaded_mark);
    EXPECT_EQ(ship_designs[1].empty_mass, unloaded_mark);
    EXPECT_EQ(ship_designs[0].empty_mass, unloaded_mark);
    EXPECT_EQ(std::memcmp(ship_designs[2].engine_thrust, ship_designs[0].engine_thrust, sizeof ShipDesign::engine_thrust), 0);
}

}  // namespace
