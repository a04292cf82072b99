// A ship designed, saved and flown as a player does it on the real program: the designer adds a
// part on the Parts tab and changes an engine on the Engines tab, the save dialog takes a new name
// typed on the keyboard, and after a quit and a new start the open dialog brings the ship back and
// the flight shows the new part.
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Astrelle/ship_design.h"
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

using e2e::designer_x;
using e2e::designer_y;
using e2e::dialog_x;
using e2e::dialog_y;

// The design record of a ship file: the file ends with it.
bool read_design(const fs::path& file, ShipDesign& d) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (all.size() < sizeof(ShipDesign)) return false;
    std::memcpy(&d, all.data() + all.size() - sizeof(ShipDesign), sizeof(ShipDesign));
    return true;
}

int part_count(const ShipDesign& d, int kind) {
    return static_cast<int>(std::count(std::begin(d.part_type), std::end(d.part_type), kind));
}

class DesignerSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    }
    // Starts the program in the run folder and takes it past the start-up notice.
    void start(Program& program) {
        ASSERT_TRUE(program.start_past_notice()) << program.diagnostics();
        pause_ms(1000);
    }
    void choose(Program& program, const MenuLayout& menus, int command) {
        ASSERT_TRUE(e2e::choose_menu(program, menus, command)) << "no menu item for command " << command;
    }
    static void key(Program& program, KeySym symbol) {
        program.key(symbol);
        pause_ms(150);
    }
    // A click in the designer window, in its own units. Every click of this test changes the
    // picture; the next one waits for that, so that a slow frame of the preview loses no click.
    void designer_click(Program& program, float x, float y) const {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        program.panel_to_screen(designer_x, designer_y + 750, x0, y0);
        program.panel_to_screen(designer_x + 1000, designer_y, x1, y1);
        const auto before = program.screenshot(folder.path() / "step.ppm");
        program.click_panel(designer_x + x, designer_y + y);
        e2e::wait_until(
            [&] {
                const auto now = program.screenshot(folder.path() / "step.ppm");
                return before && now && e2e::changed_pixels(*before, *now, x0, y0, x1, y1) > 20;
            },
            10, 0.2);
        pause_ms(200);
    }
    void designer_tab(Program& program, int tab) const { designer_click(program, 88.0f * tab + 62, 750 - 38); }
    fs::path ships() const { return folder.resources() / "spaceships"; }

    XServer server;
    RunFolder folder{ASTRELLE_RES_ROOT};
};

TEST_F(DesignerSession, DesignsSavesReopensAndFliesAShip) {
    const MenuLayout menus(folder.resources());
    ShipDesign original{};
    ASSERT_TRUE(read_design(ships() / "hornet.spa", original));
    const int spheres_before = part_count(original, PART_SEMI_SPHERE);
    ASSERT_NE(original.engine_type[10], 2) << "the test changes the first main engine to liquid Oxygen and Hydrogen";

    {
        Program program{server, folder, ASTRELLE_BINARY};
        start(program);
        choose(program, menus, 301);  // the designer
        pause_ms(500);

        // Parts: a new semi sphere, 20 m up and of radius 11 m, well clear of the hull.
        designer_tab(program, 4);
        designer_click(program, 330 + 10, 75 + 2);  // "semi spheres"
        designer_click(program, 90, 750 - 70);      // " ADD A NEW ONE "
        const float y1 = 750 - 110, upper = y1 + 6;
        designer_click(program, 115 + 35, upper);  // vertical location, tens column: +10 m
        designer_click(program, 115 + 35, upper);
        designer_click(program, 445 + 35, upper);  // radius, tens column: +10 m

        // Engines: the first main engine becomes liquid Oxygen and Hydrogen, picked from its list.
        designer_tab(program, 2);
        const float row0 = 750 - 83;
        designer_click(program, 140 + 10, row0 + 4);  // opens the list around the current kind
        pause_ms(300);
        designer_click(program, 140, row0 - 12.0f * (2 - original.engine_type[10]) + 6);

        key(program, XK_Return);  // closes the designer: back to the flight
        pause_ms(500);

        // Save As: the dialog offers the current name; it is erased and a new one typed.
        choose(program, menus, 303);
        pause_ms(500);
        for (int i = 0; i < 12; ++i) key(program, XK_BackSpace);
        for (KeySym k : {XK_m, XK_y, XK_b, XK_u, XK_i, XK_l, XK_d}) key(program, k);
        key(program, XK_Return);
        ASSERT_TRUE(e2e::wait_until([&] { return fs::exists(ships() / "mybuild.spa"); }, 20))
            << program.diagnostics();
        pause_ms(500);

        choose(program, menus, 316);  // quit: the design is saved, so nothing is asked
        const auto status = program.wait_exit(60);
        ASSERT_TRUE(status.has_value()) << program.diagnostics();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << program.diagnostics();
    }

    ShipDesign saved{};
    ASSERT_TRUE(read_design(ships() / "mybuild.spa", saved));
    EXPECT_EQ(part_count(saved, PART_SEMI_SPHERE), spheres_before + 1);
    const int added = static_cast<int>(std::find(std::begin(original.part_type), std::end(original.part_type), 0) -
                                       std::begin(original.part_type));
    ASSERT_LT(added, capacity::parts);
    EXPECT_EQ(saved.part_type[added], PART_SEMI_SPHERE);
    EXPECT_FLOAT_EQ(saved.part_loc[added][1], 20);
    EXPECT_FLOAT_EQ(saved.part_radius[added], 11);
    EXPECT_EQ(saved.engine_type[10], 2);
    EXPECT_FLOAT_EQ(saved.engine_isp[10], 455);
    // The original file is untouched.
    ShipDesign hornet{};
    ASSERT_TRUE(read_design(ships() / "hornet.spa", hornet));
    EXPECT_EQ(std::memcmp(&hornet, &original, sizeof hornet), 0);

    {
        Program program{server, folder, ASTRELLE_BINARY};
        start(program);
        // Open: the dialog lists the ships by name and shows the middle one on its middle row.
        std::vector<std::string> listed;
        for (const auto& entry : fs::directory_iterator(ships())) {
            const std::string name = entry.path().filename().string();
            if (name[0] != '.' && (entry.is_directory() || entry.path().extension() == ".spa")) listed.push_back(name);
        }
        std::sort(listed.begin(), listed.end());
        const int count = static_cast<int>(listed.size());
        const int entry = static_cast<int>(std::find(listed.begin(), listed.end(), "mybuild.spa") - listed.begin()) + 1;
        const int middle = (count + 1) / 2;
        ASSERT_LE(std::abs(entry - middle), 10) << "the entry is off the list's first page";
        int dx0 = 0, dy0 = 0, dx1 = 0, dy1 = 0;
        program.panel_to_screen(dialog_x, dialog_y + 484, dx0, dy0);
        program.panel_to_screen(dialog_x + 341, dialog_y, dx1, dy1);
        const int dialog_area = (dx1 - dx0) * (dy1 - dy0);
        key(program, XK_p);  // the flight stands still while the dialog comes and goes
        program.move_to_panel(dialog_x + 120, dialog_y + 180 + 10.0f * (middle - entry));
        pause_ms(500);
        const auto before = program.screenshot(folder.path() / "before_open.ppm");
        ASSERT_TRUE(before.has_value());
        choose(program, menus, 300);
        program.move_to_panel(dialog_x + 120, dialog_y + 180 + 10.0f * (middle - entry));
        pause_ms(800);
        const auto dialog = program.screenshot(folder.path() / "open_dialog.ppm");
        ASSERT_TRUE(dialog.has_value());
        EXPECT_GT(e2e::changed_pixels(*before, *dialog, dx0, dy0, dx1, dy1), dialog_area / 2) << "no open dialog";
        program.click_panel(dialog_x + 120, dialog_y + 180 + 10.0f * (middle - entry));
        pause_ms(1500);
        ASSERT_TRUE(program.running()) << program.diagnostics();
        const auto after = program.screenshot(folder.path() / "after_open.ppm");
        ASSERT_TRUE(after.has_value());
        EXPECT_LT(e2e::changed_pixels(*before, *after, dx0, dy0, dx1, dy1), dialog_area / 3)
            << "the open dialog stayed";
        key(program, XK_p);

        // Fly it from the chase camera, paused, with the key help off: then remove the new part in
        // the designer and compare the two pictures.
        key(program, XK_Tab);
        key(program, XK_a);
        key(program, XK_p);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        program.panel_to_screen(0, 740, x0, y0);
        program.panel_to_screen(1024, 0, x1, y1);
        // The chase camera swings into place over a few frames, also while paused: a picture is
        // taken once two in a row agree.
        auto settled = [&](const char* name) {
            program.move_to_panel(512, 300);
            std::optional<e2e::Screenshot> last, shot;
            e2e::wait_until(
                [&] {
                    last = shot;
                    shot = program.screenshot(folder.path() / name);
                    return last && shot && e2e::changed_pixels(*last, *shot, x0, y0, x1, y1) < 50;
                },
                30, 0.5);
            return shot;
        };
        const auto with_part = settled("with_part.ppm");
        ASSERT_TRUE(with_part.has_value());

        choose(program, menus, 301);
        pause_ms(500);
        designer_tab(program, 4);
        designer_click(program, 330 + 10, 75 + 2);              // "semi spheres": the first one of the file
        designer_click(program, 525 + 10, 750 - 110 - 20 + 4);  // the next one: the part added
        designer_click(program, 90, 750 - 140);                // "DELETE THIS ONE"
        key(program, XK_Return);
        key(program, XK_a);  // the Parts tab turned the outside cameras to the side: chase again
        const auto without_part = settled("without_part.ppm");
        ASSERT_TRUE(without_part.has_value());
        EXPECT_GT(e2e::changed_pixels(*with_part, *without_part, x0, y0, x1, y1), 2000)
            << "the new part made no difference to the scene";
    }
}

}  // namespace
