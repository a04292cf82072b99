// The README's pictures, taken from the real program as a player drives it: the cockpit with the
// head-up display in a fight, the chase view, an orbit view of the warship attacking, the
// designer's Parts tab, the open dialog, the rendering settings and the data-output graph.
// With ASTRELLE_DOCS_DIR set the pictures are written there (scripts/screenshots.sh); otherwise
// they go to the run folder and the test only checks that each shows something.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "Common/Files/io_prefs.h"
#include "support/e2e_menus.h"
#include "support/e2e_program.h"
#include "support/prefs_layout.h"

namespace fs = std::filesystem;

namespace {

using e2e::MenuLayout;
using e2e::Program;
using e2e::RunFolder;
using e2e::XServer;

using e2e::pause_ms;

using e2e::designer_x;
using e2e::designer_y;
using e2e::dialog_x;
using e2e::dialog_y;
// The designer's tabs stand 88 units apart; a dialog's Cancel is centred at (45, 28) in it.
constexpr int parts_tab = 4;
// The data-output window: the graph's tab, and the graph column of the rows page (rows 18 units
// apart from 680 down).
constexpr float graph_tab_x = 150, graph_tab_y = 730;
constexpr float graph_box_x = 96;
constexpr int graph_rows[] = {1, 3};
// The main preference file (16,721 bytes): in its saved state block the ship count and the
// other-ship scatter distance, and after the block the ten ships' enemy flags.

class DocsPictures : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
        const char* dir = std::getenv("ASTRELLE_DOCS_DIR");
        out = dir && *dir ? fs::path(dir) : folder.path() / "docs";
        fs::create_directories(out);
    }

    // A picture of the screen, kept as PPM in the output folder; true when it shows something
    // beyond a nearly black screen.
    bool shoot(Program& program, const std::string& name) {
        const auto shot = program.screenshot(out / (name + ".ppm"));
        if (!shot) return false;
        return shot->brightest(0, 0, shot->width, shot->height) > 60;
    }

    XServer server{1024, 768};
    RunFolder folder{ASTRELLE_RES_ROOT};
    fs::path out;
};

TEST_F(DocsPictures, ThePlayersViews) {
    const MenuLayout menus(folder.resources());
    // The pictures show a fight at once: a run that only starts and quits leaves the preference
    // files of a first run, which then fly four ships, scattered within 1,000 m of the player
    // instead of far off, the fourth (which a first run's draws put ahead of the player) the enemy.
    {
        Program first{server, folder, ASTRELLE_BINARY};
        ASSERT_TRUE(first.start_past_notice()) << first.diagnostics();
        pause_ms(1500);
        ASSERT_TRUE(e2e::choose_menu(first, menus, 316));
        ASSERT_TRUE(first.wait_exit(30).has_value()) << "still running after Quit" << first.diagnostics();
    }
    const std::string prefs = "Astrelle Resources/Preferences/Astrelle.prf";
    std::string file = folder.read(prefs);
    ASSERT_EQ(file.size(), static_cast<std::size_t>(main_prefs_file_bytes)) << "the first run wrote its preferences";
    auto put = [&](std::size_t at, auto value) { std::memcpy(&file[at], &value, sizeof value); };
    put(prefs_layout::scatter_distance, 1000.0f);
    put(prefs_layout::ship_count, 4);
    for (int i = 1; i < 4; ++i) put(prefs_layout::enemy_flags + 4 * i, i == 3 ? 1 : 0);
    folder.write(prefs, file);

    Program program{server, folder, ASTRELLE_BINARY};
    ASSERT_TRUE(program.start_past_notice()) << program.diagnostics();
    // Paused at once: the warship still stands ahead, turned away, before it comes round.
    pause_ms(200);
    program.key(XK_p);

    // The key list is on for a new player; the pictures show the scene.
    program.key(XK_Tab);
    // Two rows of the flight data into the graph's history.
    ASSERT_TRUE(e2e::choose_menu(program, menus, 600));
    pause_ms(1000);
    for (int row : graph_rows) program.click_panel(graph_box_x, 680.0f - 18.0f * static_cast<float>(row) + 4);
    pause_ms(500);
    program.key(XK_Return);
    pause_ms(800);

    // The hornet from outside at the start of the course, the warship ahead.
    program.key(XK_a);
    pause_ms(1500);
    EXPECT_TRUE(shoot(program, "chase")) << program.diagnostics();

    // A few seconds on, from farther out: the warship has come round and fires.
    program.key(XK_bar);
    pause_ms(300);
    for (int i = 0; i < 6; ++i) {
        program.key(XK_minus);
        pause_ms(150);
    }
    program.key(XK_p);
    pause_ms(3000);
    program.key(XK_p);
    pause_ms(1000);
    EXPECT_TRUE(shoot(program, "orbit")) << program.diagnostics();

    program.key(XK_w);
    program.key(XK_p);
    pause_ms(500);

    // Into the fight: some throttle, the warship (near the line of sight) as the target.
    program.key(XK_6);
    program.key(XK_Return);
    pause_ms(6000);
    program.key(XK_w);
    pause_ms(800);
    EXPECT_TRUE(shoot(program, "cockpit")) << program.diagnostics();

    // The settings: the rendering window, closed again with Return.
    ASSERT_TRUE(e2e::choose_menu(program, menus, 605));
    pause_ms(1500);
    EXPECT_TRUE(shoot(program, "settings")) << program.diagnostics();
    program.key(XK_Return);
    pause_ms(800);

    // The data-output window on its graph page, after some seconds of recorded flight.
    ASSERT_TRUE(e2e::choose_menu(program, menus, 600));
    pause_ms(1000);
    program.click_panel(graph_tab_x, graph_tab_y);
    pause_ms(1500);
    EXPECT_TRUE(shoot(program, "graph")) << program.diagnostics();
    program.key(XK_Return);
    pause_ms(800);

    // The open dialog, left with its Cancel button.
    ASSERT_TRUE(e2e::choose_menu(program, menus, 300));
    pause_ms(1500);
    EXPECT_TRUE(shoot(program, "open_dialog")) << program.diagnostics();
    program.click_panel(dialog_x + 45, dialog_y + 28);
    pause_ms(800);

    // The designer on its Parts tab with the preview, last: the run ends with it open.
    ASSERT_TRUE(e2e::choose_menu(program, menus, 301));
    pause_ms(1500);
    program.click_panel(designer_x + 88.0f * parts_tab + 62, designer_y + 750 - 38);
    pause_ms(1000);
    // The preview's camera closer to the ship.
    for (int i = 0; i < 14; ++i) {
        program.key(XK_equal);
        pause_ms(60);
    }
    pause_ms(1500);
    EXPECT_TRUE(shoot(program, "designer")) << program.diagnostics();
}

}  // namespace
