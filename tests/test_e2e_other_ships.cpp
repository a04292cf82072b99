// End to end on the real program: a region opened and a ship saved under a typed name through the
// in-program file dialogs, and the other-ships screen set to four ships with one enemy, which then
// fly together.
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Astrelle/app_state.h"
#include "Astrelle/init_ships.h"
#include "Common/Files/io_prefs.h"
#include "Common/GenH/hl_string.h"
#include "support/e2e_menus.h"
#include "support/e2e_program.h"

#include <X11/keysym.h>

namespace {
namespace fs = std::filesystem;
using e2e::MenuLayout;
using e2e::Program;
using e2e::RunFolder;
using e2e::XServer;

using e2e::pause_ms;

using e2e::dialog_x;
using e2e::dialog_y;
// Lower-left corner of the other-ships screen (520 x 275) in the logical screen.
constexpr float others_x = 252, others_y = 247;

// A rectangle of the logical screen (panel units, y up).
struct Area {
    float x0, y0, x1, y1;
};
// The dialog's folder pop-up box with the path panel below it (they change with the folder shown,
// not with the pointer), the pop-up's items above the box, and the other-ships screen's controls.
constexpr Area dialog_folder_shown{dialog_x + 20, dialog_y + 292, dialog_x + 320, dialog_y + 446};
constexpr Area dialog_pop_up{dialog_x + 60, dialog_y + 447, dialog_x + 280, dialog_y + 475};
constexpr Area others_screen{others_x + 10, others_y + 10, others_x + 510, others_y + 240};

// The list row of a dialog entry while entry `middle` sits on the list's middle row.
float row_y(int entry, int middle) { return dialog_y + 180.0f - 10.0f * static_cast<float>(entry - middle); }

// A lit patch of the scene: a ship seen from afar (stars are single pixels).
struct Blob {
    int pixels = 0;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    float cx() const { return (x0 + x1) / 2.0f; }
    float cy() const { return (y0 + y1) / 2.0f; }
};

bool is_lit(const e2e::Screenshot& s, int x, int y) {
    const unsigned char* p = s.pixel(x, y);
    return p[0] + p[1] + p[2] > 90;
}

int lit_pixels(const e2e::Screenshot& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) n += is_lit(s, x, y) ? 1 : 0;
    return n;
}

// The patches of at least min_pixels lit pixels joined through neighbours within 2 pixels, over the
// 1024 x 768 window in the top-left corner of the screen.
std::vector<Blob> blobs(const e2e::Screenshot& s, int min_pixels) {
    constexpr int w = 1024, h = 768;
    auto lit = [&](int x, int y) { return is_lit(s, x, y); };
    std::vector<int> seen(static_cast<size_t>(w) * h, 0);
    std::vector<Blob> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (seen[y * w + x] || !lit(x, y)) continue;
            Blob b;
            std::vector<std::pair<int, int>> todo{{x, y}};
            seen[y * w + x] = 1;
            while (!todo.empty()) {
                const auto [px, py] = todo.back();
                todo.pop_back();
                ++b.pixels;
                b.x0 = std::min(b.x0, px), b.x1 = std::max(b.x1, px);
                b.y0 = std::min(b.y0, py), b.y1 = std::max(b.y1, py);
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[ny * w + nx] || !lit(nx, ny)) continue;
                        seen[ny * w + nx] = 1;
                        todo.push_back({nx, ny});
                    }
            }
            if (b.pixels >= min_pixels) out.push_back(b);
        }
    return out;
}

std::vector<int> ships_enemy_flags() { return {ships[1].is_enemy, ships[2].is_enemy, ships[3].is_enemy}; }

class OtherShipsSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    }
    void choose(int command) {
        ASSERT_TRUE(e2e::choose_menu(program, *menus, command)) << "no menu item for " << command;
    }
    void key(KeySym symbol, int ms = 120) {
        program.key(symbol);
        pause_ms(ms);
    }
    // The pixels of a panel area differing between two pictures.
    int changed(const e2e::Screenshot& a, const e2e::Screenshot& b, const Area& area) const {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        program.panel_to_screen(area.x0, area.y1, x0, y0);
        program.panel_to_screen(area.x1, area.y0, x1, y1);
        return e2e::changed_pixels(a, b, x0, y0, x1, y1);
    }
    // Whether a window's title strip, the bright blue band along its top, crosses the panel row y
    // from x0 to x1.
    bool title_strip(const e2e::Screenshot& s, float y, float x0, float x1) const {
        int blue = 0, n = 0;
        for (float x = x0; x <= x1; x += 4, ++n) {
            int sx = 0, sy = 0;
            program.panel_to_screen(x, y, sx, sy);
            const unsigned char* p = s.pixel(sx, sy);
            if (p[2] > 110 && p[1] > 80 && p[0] < p[2]) ++blue;
        }
        return blue * 10 >= n * 9;
    }
    bool dialog_shown(const e2e::Screenshot& s) const {
        return title_strip(s, dialog_y + 476, dialog_x + 8, dialog_x + 333);
    }
    bool others_shown(const e2e::Screenshot& s) const {
        // Beside the close boxes at its ends, and beside the part a dialog would cover.
        return title_strip(s, others_y + 268, others_x + 40, others_x + 85) &&
               title_strip(s, others_y + 268, others_x + 435, others_x + 480);
    }
    // Waits until the screen shows what the last action should lead to: a loaded machine may draw
    // it long after the event, and a click sent before then could be handled in the same frame as
    // the one before it, and lost.
    // Whether the check box centred on the panel point shows its tick (white strokes).
    bool box_ticked(const e2e::Screenshot& s, float x, float y) const {
        int white = 0;
        for (float dy = -6; dy <= 6; ++dy)
            for (float dx = -6; dx <= 6; ++dx) {
                int sx = 0, sy = 0;
                program.panel_to_screen(x + dx, y + dy, sx, sy);
                const unsigned char* p = s.pixel(sx, sy);
                if (p[0] > 180 && p[1] > 180 && p[2] > 180) ++white;
            }
        return white >= 10;
    }
    void see(const std::function<bool(const e2e::Screenshot&)>& outcome, const std::string& what) {
        if (HasFatalFailure()) return;  // the session went astray already
        ASSERT_TRUE(e2e::wait_until(
            [&] {
                const auto now = shot("now.ppm");
                return now && outcome(*now);
            },
            30, 0.1))
            << what << program.diagnostics();
    }
    void see_dialog(bool shown) {
        see([&](const e2e::Screenshot& s) { return dialog_shown(s) == shown; },
            shown ? "no file dialog" : "the file dialog stayed");
    }
    void see_others() {
        see([&](const e2e::Screenshot& s) { return others_shown(s) && !dialog_shown(s); }, "no other-ships screen");
    }
    void click(float x, float y) {
        program.move_to_panel(x, y);
        pause_ms(100);
        program.click_panel(x, y);
    }
    // A click that must change the picture within an area that nothing but the click changes.
    void click_changing(float x, float y, const Area& area) {
        program.move_to_panel(x, y);
        pause_ms(100);
        const auto before = shot("before.ppm");
        ASSERT_TRUE(before.has_value());
        program.click_panel(x, y);
        see([&](const e2e::Screenshot& s) { return changed(*before, s, area) > 20; },
            "nothing changed after a click at " + std::to_string(x) + ", " + std::to_string(y));
    }
    std::optional<e2e::Screenshot> shot(const char* name) { return program.screenshot(folder.path() / name); }
    void start() {
        menus = std::make_unique<MenuLayout>(folder.resources());
        ASSERT_TRUE(program.start_past_notice()) << program.diagnostics();
        pause_ms(1000);
        key(XK_Tab);  // the key help off, so that it hides nothing
    }
    // Quits through the menu (no unsaved design: no question) and reads the run settings it saved.
    void quit_and_read_settings() {
        choose(316);
        const auto status = program.wait_exit(30);
        ASSERT_TRUE(status.has_value()) << "still running after Quit" << program.diagnostics();
        ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << program.diagnostics();
        const fs::path prefs = folder.resources() / "Preferences" / "Astrelle.prf";
        ASSERT_EQ(io_prefs(PREFS_MAIN, io_read, prefs.string()), 1);
    }

    XServer server;
    RunFolder folder{ASTRELLE_RES_ROOT};
    Program program{server, folder, ASTRELLE_BINARY};
    std::unique_ptr<MenuLayout> menus;
};

TEST_F(OtherShipsSession, FourShipsFlyWithOneEnemy) {
    // An empty region, opened through the open dialog: only ships are left in the scene.
    folder.write("Astrelle Resources/regions/void.reg", "I\n1 version\nEND\n");
    ASSERT_NO_FATAL_FAILURE(start());
    choose(305);
    see_dialog(true);
    click(dialog_x + 100, row_y(2, 1));  // "void.reg" below "default.reg"
    see_dialog(false);

    // The other ships: scattered within 100 m, four ships in all, each of the others a hornet
    // chosen through its file chooser, the first of them an enemy.
    choose(602);
    see_others();
    // The hundred-thousands digit down: below nothing, so the least, 100 m.
    click_changing(others_x + 155, others_y + 215, others_screen);
    click_changing(others_x + 90, others_y + 200, others_screen);   // the count up: 3
    click_changing(others_x + 90, others_y + 200, others_screen);   // 4
    for (int slot = 1; slot <= 3; ++slot) {
        click(others_x + 123, others_y + 189 - 25.0f * static_cast<float>(slot - 1) + 3);
        see_dialog(true);
        click(dialog_x + 100, row_y(3, 2));  // "hornet.spa" below "agamemnon.spa" and "default.spa"
        see_others();
    }
    // The first of them an enemy, the others not, whatever a first run starts with.
    for (int slot = 1; slot <= 3; ++slot) {
        const float box_y = others_y + 189 - 25.0f * static_cast<float>(slot - 1) + 4;
        const auto now = shot("boxes.ppm");
        ASSERT_TRUE(now.has_value());
        if (box_ticked(*now, others_x + 440, box_y) != (slot == 1)) click_changing(others_x + 440, box_y, others_screen);
    }
    shot("other_ships.ppm");
    key(XK_Return, 100);  // back to the flight
    // Paused at once, from an orbit far enough out that every ship is a small patch.
    key(XK_p);
    choose(910);
    program.move_to_panel(512, 300);
    int width = 1 << 30;  // of the player's own ship, in the middle of the picture; 0 while not found
    for (int round = 0; round < 80 && !(width > 0 && width < 28); ++round) {
        for (int i = 0; i < (width > 120 ? 16 : 4); ++i) key(XK_minus, 40);
        pause_ms(500);
        const auto s = shot("zoom.ppm");
        ASSERT_TRUE(s.has_value());
        width = 0;
        for (const Blob& b : blobs(*s, 4))
            if (b.x0 <= 512 && b.x1 >= 512 - 40 && b.y0 <= 384 + 40 && b.y1 >= 384 - 40)
                width = std::max(width, b.x1 - b.x0);
    }
    ASSERT_TRUE(width > 0 && width < 28) << "the orbit camera did not move out" << program.diagnostics();
    // Ships scattered at random may stand one behind another: the camera then circles on round
    // the player's ship, and they part.
    std::vector<Blob> ships;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0)
            for (int i = 0; i < 100; ++i) key(XK_Left, 30);
        pause_ms(1500);  // the camera settles
        const auto picture = shot("four_ships.ppm");
        ASSERT_TRUE(picture.has_value());
        ships = blobs(*picture, 40);
        if (ships.size() == 4) break;
    }
    ASSERT_EQ(ships.size(), 4u) << "ships in the picture";

    // Flying: the enemy goes after the player, the others hold their places. A ship that held its
    // place still lights its patch of the first picture; the enemy's patch goes dark.
    auto stayed = [&](const e2e::Screenshot& s) {
        int n = 0;
        for (const Blob& b : ships)
            if (lit_pixels(s, b.x0, b.y0, b.x1, b.y1) * 2 >= b.pixels) ++n;
        return n;
    };
    key(XK_p);
    int still_lit = 4;
    e2e::wait_until(
        [&] {
            const auto s = shot("enemy_moved.ppm");
            still_lit = s ? stayed(*s) : 4;
            return still_lit < 4;
        },
        30, 0.2);
    EXPECT_EQ(still_lit, 3) << "one ship, the enemy, should have left its place";
    ASSERT_TRUE(program.running()) << program.diagnostics();

    ASSERT_NO_FATAL_FAILURE(quit_and_read_settings());
    EXPECT_EQ(ship_count, 4);
    EXPECT_FLOAT_EQ(scatter_distance, 100);
    EXPECT_EQ(ships_enemy_flags(), (std::vector<int>{1, 0, 0}));
    for (int i = 1; i <= 3; ++i) EXPECT_STREQ(ship_file_names[i], "hornet.spa") << i;
    EXPECT_EQ(std::string(region_file_path), "./Astrelle Resources/regions/void.reg");
}

TEST_F(OtherShipsSession, OpensShipsThroughTheOpenDialogAndSavesUnderATypedName) {
    ASSERT_NO_FATAL_FAILURE(start());
    // A cancelled dialog changes nothing.
    choose(305);
    see_dialog(true);
    click(dialog_x + 45, dialog_y + 28);
    see_dialog(false);
    ASSERT_TRUE(program.running()) << program.diagnostics();

    // Open agamemnon.spa as the player's ship: up the folder tree with the folder pop-up, down again
    // through the list, then a click on its row.
    choose(300);
    see_dialog(true);
    click_changing(dialog_x + 170.5f + 10, dialog_y + 438 + 3, dialog_pop_up);  // the pop-up: "spaceships" on its own line
    shot("dialog_pop_up.ppm");
    click_changing(dialog_x + 150, dialog_y + 438 + 12 + 6, dialog_folder_shown);  // the item above: "Astrelle Resources"
    shot("dialog_folders.ppm");
    // Its folders: Preferences, bitmaps, menus, regions, sounds, spaceships, text; regions in the middle.
    click_changing(dialog_x + 100, row_y(6, 4), dialog_folder_shown);  // "spaceships"
    click(dialog_x + 100, row_y(1, 2));  // "agamemnon.spa"
    see_dialog(false);
    ASSERT_TRUE(program.running()) << program.diagnostics();

    // Save it under a typed name: the name bar starts with the ship's name.
    choose(303);
    see_dialog(true);
    for (int i = 0; i < 13; ++i) key(XK_BackSpace, 60);
    for (KeySym k : {XK_m, XK_y, XK_s, XK_h, XK_i, XK_p}) key(k, 80);
    shot("dialog_save.ppm");
    key(XK_Return, 100);
    see_dialog(false);
    const fs::path saved = folder.resources() / "spaceships" / "myship.spa";
    ASSERT_TRUE(e2e::wait_until([&] { return fs::exists(saved); }, 10)) << program.diagnostics();
    EXPECT_EQ(fs::file_size(saved), 143141u);
    // The saved file holds the opened design: the same parts as agamemnon's file.
    const std::string mine = e2e::read_text_file(saved);
    const std::string original = e2e::read_text_file(folder.resources() / "spaceships" / "agamemnon.spa");
    constexpr size_t parts_begin = 5 + 4 * 298, parts_end = 5 + 4 * 12298;
    ASSERT_EQ(original.size(), mine.size());
    EXPECT_EQ(mine.compare(parts_begin, parts_end - parts_begin, original, parts_begin, parts_end - parts_begin), 0);

    // Hornet, then the saved ship again, each through the open dialog: the list now has four ships.
    choose(300);
    see_dialog(true);
    click(dialog_x + 100, row_y(3, 2));  // "hornet.spa"
    see_dialog(false);
    choose(300);
    see_dialog(true);
    shot("dialog_open.ppm");
    click(dialog_x + 100, row_y(4, 2));  // "myship.spa"
    see_dialog(false);
    ASSERT_TRUE(program.running()) << program.diagnostics();

    ASSERT_NO_FATAL_FAILURE(quit_and_read_settings());
    EXPECT_STREQ(ship_file_names[0], "myship.spa");
    EXPECT_EQ(std::string(ship_file_paths[0]), "./Astrelle Resources/spaceships/myship.spa");
    EXPECT_EQ(std::string(region_file_path).substr(std::string(region_file_path).size() - 11), "default.reg");
}

}  // namespace
