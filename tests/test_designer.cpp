// The spaceship designer driven frame by frame as the frame loop drives it: each frame sets the
// pointer and button state, runs the real click handler on a press (menus and choice lists take
// their clicks there) and then draws one designer frame over the player's design.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <GL/gl.h>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/design_fields.h"
#include "Astrelle/init_resources.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_designer.h"
#include "Astrelle/space_designer_internal.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/Graph/hl_btn.h"
#include "sim_fixture.h"
#include "support/resource_gl_test.h"

namespace fs = std::filesystem;

namespace {

constexpr float row0 = 667;  // y of the first slot row
float row(int r) { return row0 - 50.0f * r; }

// A design with something on every tab: the small test ship plus parts, names, weapons and
// figures that do not survive a round trip through kN or Mg.
void full_design(ShipDesign& d, bool huge) {
    small_design(d);
    d.view_point[0] = 1, d.view_point[1] = 2.5f, d.view_point[2] = -7;
    d.engine_thrust[10] = huge ? 1.23456789e9f : 123456.7f;
    d.engine_thrust[3] = 1234.567f;
    d.engine_isp[3] = 601.3f;
    d.tank_density[0] = 1000, d.tank_length[0] = 3.3f, d.tank_radius[0] = 1.7f, d.tank_loc[0][2] = 2;
    d.empty_mass = huge ? 2500000.7f : 10000.3f;
    d.max_payload = 777.7f;
    for (int p = 0; p < 12; ++p) {
        d.part_type[p] = 1 + p % 10;
        d.part_loc[p][0] = 0.5f * p, d.part_loc[p][2] = -1.25f * p;
        d.part_size[p][0] = d.part_size[p][1] = d.part_size[p][2] = 2.2f;
        d.part_semi_length[p] = 3.3f, d.part_radius[p] = 1.1f, d.part_separation[p] = 2;
        d.part_lon_taper[p] = d.part_lat_taper[p] = 0.77f;
        d.part_spoke_count[p] = 4, d.part_sphere_radius[p] = 9;
        std::snprintf(d.part_name[p], part_name_length, "a part named %d with a name longer than its field", p);
    }
    d.weapon_type[0] = WEAPON_LASER, d.laser_range[0] = 5000, d.weapon_loc[0][2] = -3.3f;
    d.weapon_type[1] = WEAPON_TORPEDO, d.tube_length[1] = 4, d.weapon_pitch[1] = 1.5f;
    d.torpedo_count = 12;
    d.rotation_share = 0.55f;
    // The figures the Mass tab and the design check derive, as they stand once they have run.
    const designer::MassFigures m = designer::mass_figures(d);
    for (int i = 0; i < capacity::tanks; ++i) d.tank_max_fuel[i] = m.tank_capacity[i];
    d.max_mass = m.max_mass;
    check_ship_design(d);
}

std::vector<unsigned char> bytes_of(const ShipDesign& d) {
    const auto* p = reinterpret_cast<const unsigned char*>(&d);
    return {p, p + sizeof d};
}

// First differing byte, for a readable failure.
std::string first_difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return "word " + std::to_string(i / 4);
    return "none";
}

class DesignerScreen : public ResourceGlTest {
protected:
    void SetUp() override {
        ResourceGlTest::SetUp();
        if (IsSkipped()) return;
        fatal_alerts_throw = true;
        OGL_load_sprite_sheet();
        key_hook = [](int, int) {};
        MACIBM_open_window(1);
        open_menu = -1;
        popup_list_id = popup_chosen_id = 0;
        design_changed = 0;
        big_units = 0;
        designer_key_gate = 0;
        designer_tab = DESIGNER_VIEW;
        current_part = 0;
        selected_part_kind = PART_SINGLE_GIRDER;
        last_engine_kind = 2;
        view_zoom = {1, 1};
        designer_camera[0] = designer_camera[1] = designer_camera[3] = designer_camera[4] = 0;
        designer_camera[2] = 5000;
        std::memset(&ships[0], 0, sizeof ships[0]);
        ships[0].attitude_trig[1] = ships[0].attitude_trig[3] = ships[0].attitude_trig[5] = 1;
    }
    void TearDown() override {
        design_changed = 0;
        big_units = 0;
        MACIBM_open_window(0);
    }

    // One designer frame with the pointer at (x, y) in window units; a press runs the click handler first.
    static void frame(float x = -50, float y = -50, bool press = false) {
        mouse_pos[0] = x;
        mouse_pos[1] = y;
        mouse_clicked = press ? 1 : 0;
        mouse_held = mouse_clicked;
        help_text.clear();
        if (press) {
            active_text_field = -1;  // as the frame loop does on every press
            MACIBM_handleclick(0);
        }
        spaceship_designer();
    }
    static void click(float x, float y) { frame(x, y, true); }
    // Picks item `item` of the choice list at (x, y) whose current choice is `current`.
    static void pick(float x, float y, int item) {
        click(x + 10, y + 4);  // opens the pop-up
        ASSERT_EQ(open_menu, capacity::popup_menu_index);
        for (int f = 0; f < 20; ++f) frame();  // the pop-up creeps until it fits on the screen
        const MenuRect& r = menu_item_rect[capacity::popup_menu_index * capacity::menu_items + item];
        click((r.left + r.right) / 2, (r.bottom + r.top) / 2);  // the handler takes the choice
        frame();                                                // and the list stores it
    }
    static void show_tab(int tab) {
        click(88.0f * tab + 62, 750 - 38);
        ASSERT_EQ(designer_tab, tab);
    }
};

// Merely showing a tab, with the pointer passing over every field, changes nothing of the design,
// in N and kg as in kN and Mg.
TEST_F(DesignerScreen, ShowingEveryTabLeavesTheDesignByteIdentical) {
    for (const bool huge : {false, true}) {
        SCOPED_TRACE(huge ? "kN and Mg" : "N and kg");
        full_design(ship_designs[0], huge);
        for (int tab = 0; tab < designer_tab_count; ++tab) {
            SCOPED_TRACE(tab);
            designer_tab = tab;
            selected_part_kind = 1 + tab % 10;
            const auto before = bytes_of(ship_designs[0]);
            for (int f = 0; f < 100; ++f) frame(40 + (f * 37) % 920, 60 + (f * 53) % 640);
            EXPECT_EQ(first_difference(before, bytes_of(ship_designs[0])), "none");
            EXPECT_EQ(design_changed, 0);
            if (tab == DESIGNER_THRUSTERS || tab == DESIGNER_ENGINES || tab == DESIGNER_MASS) {
                EXPECT_EQ(big_units, huge ? 1 : 0);
            }
        }
    }
}

TEST_F(DesignerScreen, AClickAnywhereInTheWindowCountsAsAChange) {
    full_design(ship_designs[0], false);
    frame(500, 400);
    EXPECT_EQ(design_changed, 0);
    click(500, 400);  // an empty spot of the View tab
    EXPECT_EQ(design_changed, 1);
}

// A click on a digit writes back in the stored unit; the limits hold in that unit too.
TEST_F(DesignerScreen, BigUnitFieldsWriteBackInNewtonsAndKilograms) {
    ShipDesign& d = ship_designs[0];
    full_design(d, false);
    d.engine_thrust[10] = 999000000;  // a main engine of 9.99e8 N switches to kN
    designer_tab = DESIGNER_ENGINES;
    frame();
    EXPECT_EQ(big_units, 1);
    click(495, row(0) + 5);  // ones column of the thrust, upper half: +1 kN
    EXPECT_FLOAT_EQ(d.engine_thrust[10], 999001000.0f);
    click(495, row(0) - 5);
    click(495, row(0) - 5);
    EXPECT_FLOAT_EQ(d.engine_thrust[10], 998999000.0f);

    // The same thrust on an engine of kind "none" does not count.
    d.engine_type[10] = 0;
    d.max_mass = 1000;
    frame();
    EXPECT_EQ(big_units, 0);
    // ...and the View tab leaves the units as they are.
    d.engine_type[10] = 4;
    designer_tab = DESIGNER_VIEW;
    frame();
    EXPECT_EQ(big_units, 0);

    // Mass in Mg: an empty mass of 2,500,000 kg shows 2500; +1 Mg stores 2,501,000 kg.
    designer_tab = DESIGNER_MASS;
    d.engine_thrust[10] = 999000000;
    d.empty_mass = 2500000;
    frame();
    EXPECT_EQ(big_units, 1);
    click(120 + 95, 465 + 5);
    EXPECT_FLOAT_EQ(d.empty_mass, 2501000.0f);
}

// A field reaches every figure its digits show, in kN and Mg too, and stops where the ship-file
// reader stops a value read: the two share one table of limits.
TEST_F(DesignerScreen, FieldsReachTheirWholeRangeAndStopWhereAFileIsStopped) {
    ShipDesign& d = ship_designs[0];
    full_design(d, false);
    d.engine_thrust[10] = 5e9f;  // 5,000,000 kN
    designer_tab = DESIGNER_ENGINES;
    frame();
    ASSERT_EQ(big_units, 1);
    click(405, row(0) + 5);  // the top column: +1,000,000,000 kN
    EXPECT_FLOAT_EQ(d.engine_thrust[10], 1.005e12f);
    for (int i = 0; i < 9; ++i) click(405, row(0) + 5);
    ShipDesign from_file = d;
    from_file.engine_thrust[10] = 1e20f;
    hold_to_design_fields(from_file);
    EXPECT_FLOAT_EQ(d.engine_thrust[10], from_file.engine_thrust[10]);
    EXPECT_FLOAT_EQ(d.engine_thrust[10], 9999999999e3f);

    // Tanks as large as their fields go: the maximum mass stays within its own field, so that a
    // save writes what the tab shows.
    for (int i = 0; i < capacity::tanks; ++i) {
        d.tank_fuel_type[i] = 2;
        d.tank_density[i] = 99999.9f;
        d.tank_length[i] = d.tank_radius[i] = 99999;
    }
    designer_tab = DESIGNER_MASS;
    frame();
    EXPECT_FLOAT_EQ(d.max_mass, 9999999999e3f);
    ShipDesign held = d;
    hold_to_design_fields(held);
    EXPECT_EQ(first_difference(bytes_of(held), bytes_of(d)), "none");
}

TEST_F(DesignerScreen, TypeListsSetDefaultsAndDirectionsStayInTheirTabsRange) {
    ShipDesign& d = ship_designs[0];
    full_design(d, false);
    designer_tab = DESIGNER_THRUSTERS;
    frame();
    // Row 0 holds kind 7; "Orion drive" (6) sets its ISP.
    pick(140, row(0), 6);
    EXPECT_EQ(d.engine_type[0], 6);
    EXPECT_FLOAT_EQ(d.engine_isp[0], 40000);
    EXPECT_EQ(last_engine_kind, 6);
    // "none" hides the row but keeps its figures.
    const float thrust = d.engine_thrust[0];
    pick(140, row(0), 0);
    EXPECT_EQ(d.engine_type[0], 0);
    EXPECT_FLOAT_EQ(d.engine_isp[0], 40000);
    EXPECT_FLOAT_EQ(d.engine_thrust[0], thrust);
    EXPECT_EQ(last_engine_kind, 0);

    // A thruster told to be a main engine becomes "thruster aft".
    pick(600, row(1), THRUST_MAIN_FORWARD);
    EXPECT_EQ(d.engine_dir[1], 13);
    // A main engine told to be a trio becomes "main engine forwards".
    designer_tab = DESIGNER_ENGINES;
    d.engine_dir[11] = THRUST_MAIN_REVERSE;
    frame();
    pick(600, row(1), 2);
    EXPECT_EQ(d.engine_dir[11], THRUST_MAIN_FORWARD);

    // A fuel kind picked on the Tanks tab sets the density and the shared help kind.
    designer_tab = DESIGNER_TANKS;
    frame();
    pick(140, row(2), 8);
    EXPECT_EQ(d.tank_fuel_type[2], 8);
    EXPECT_FLOAT_EQ(d.tank_density[2], 682.1f);
    EXPECT_EQ(last_engine_kind, 8);
}

TEST_F(DesignerScreen, MassFiguresFollowTheLadderAndStayFinite) {
    const float g = unit_constants[unit::gravity];
    struct Case {
        const char* what;
        float fuel_mass;   // made by one tank of density fuel_mass over a unit volume
        float isp;         // of the one forward main engine
        float thrust;
        float empty, payload;
        int dir;
        float burn;
        const char* unit;
        float full, used;
    } cases[] = {
        {"exactly a minute stays in seconds", 3600, 1000, 1000 * g, 100, 0, THRUST_MAIN_FORWARD, 60, "(minutes)",
         1000 / 3700.0f, 10},
        {"one second more is an hour", 3601, 1000, 1000 * g, 100, 0, THRUST_MAIN_FORWARD, 3601 / 3600.0f, "(hours)",
         1000 / 3701.0f, 10},
        {"ten years", 3600.0f * 24 * 30 * 12 * 10, 1000, 1000 * g, 100, 0, THRUST_MAIN_FORWARD, 10, "(years)", -1,
         10},
        {"only a reverse engine", 3600, 1000, 1000 * g, 100, 0, THRUST_MAIN_REVERSE, 0, "(seconds)", 0, 0},
        {"no ISP", 3600, 0, 1000, 100, 0, THRUST_MAIN_FORWARD, 0, "(seconds)", 1000 / 3700.0f / g, 10 / g},
        {"no mass, no ISP, no thrust", 0, 0, 0, 0, 0, THRUST_MAIN_FORWARD, 0, "(seconds)", 0, 0},
        {"no mass, no ISP", 0, 0, 1000, 0, 0, THRUST_MAIN_FORWARD, 0, "(seconds)", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShipDesign& d = ship_designs[0];
        std::memset(&d, 0, sizeof d);
        // One tank, a sphere of radius 1, of the density that gives the case's fuel mass.
        d.tank_fuel_type[0] = 2;
        d.tank_radius[0] = 1;
        d.tank_length[0] = 0;
        d.tank_density[0] = c.fuel_mass / (4.0f / 3.0f * unit_constants[unit::pi]);
        d.engine_type[10] = 2;
        d.engine_dir[10] = c.dir;
        d.engine_isp[10] = c.isp;
        d.engine_thrust[10] = c.thrust;
        d.empty_mass = c.empty;
        d.max_payload = c.payload;
        const designer::MassFigures m = designer::mass_figures(d);
        EXPECT_NEAR(m.fuel, c.fuel_mass, c.fuel_mass * 1e-5f);
        EXPECT_NEAR(m.burn, c.burn, 1e-3f);
        EXPECT_NE(std::string(m.burn_label).find(c.unit), std::string::npos) << m.burn_label;
        if (c.full >= 0) {
            EXPECT_NEAR(m.full_acceleration, c.full, 1e-4f);
        }
        EXPECT_NEAR(m.used_acceleration, c.used, 1e-4f);
        EXPECT_TRUE(std::isfinite(m.max_mass));

        // The tab itself: every field stays finite frame after frame.
        designer_tab = DESIGNER_MASS;
        for (int f = 0; f < 3; ++f) frame();
        EXPECT_TRUE(std::isfinite(d.max_mass));
        EXPECT_TRUE(std::isfinite(d.tank_max_fuel[0]));
        EXPECT_TRUE(std::isfinite(d.empty_mass));
    }
}

TEST_F(DesignerScreen, TankCapacityIsACylinderWithHalfSpheresAtItsEnds) {
    ShipDesign& d = ship_designs[0];
    std::memset(&d, 0, sizeof d);
    d.tank_fuel_type[3] = 2, d.tank_density[3] = 359.6f, d.tank_length[3] = 10, d.tank_radius[3] = 2;
    d.tank_max_fuel[4] = 123;  // a tank without a fuel kind keeps its capacity and does not count
    d.empty_mass = 1000, d.max_payload = 500;
    designer_tab = DESIGNER_MASS;
    frame();
    EXPECT_NEAR(d.tank_max_fuel[3], 57239, 2);
    EXPECT_FLOAT_EQ(d.tank_max_fuel[4], 123);
    EXPECT_NEAR(d.max_mass, 57239 + 1500, 2);
}

// Parts tab geometry.
constexpr float add_x = 90, add_y = 750 - 70, delete_x = 90, delete_y = 750 - 140;
constexpr float names_y = 750 - 110;
float kind_button_x(int kind) { return 90 + 120.0f * ((kind - 1) / 2); }
float kind_button_y(int kind) { return (kind - 1) % 2 ? 75 : 55; }

TEST_F(DesignerScreen, AddOnAFullTableAndDeleteWithoutAPartOfTheKindChangeNothing) {
    ShipDesign& d = ship_designs[0];
    small_design(d);
    for (int p = 0; p < capacity::parts; ++p) d.part_type[p] = 1 + p % 9;  // no spokes anywhere
    check_ship_design(d);
    designer_tab = DESIGNER_PARTS;
    click(kind_button_x(PART_SPOKES), kind_button_y(PART_SPOKES));
    ASSERT_EQ(selected_part_kind, PART_SPOKES);
    EXPECT_EQ(current_part, capacity::parts - 1);
    const auto before = bytes_of(d);
    click(delete_x, delete_y);  // slot 499 holds an octo body, not a spoke: kept
    click(add_x, add_y);        // every slot is used: nothing is replaced
    EXPECT_EQ(first_difference(before, bytes_of(d)), "none");
}

TEST_F(DesignerScreen, AddUsesTheLowestFreeSlotAndDeleteMovesToTheNextPartOfTheKind) {
    ShipDesign& d = ship_designs[0];
    std::memset(&d, 0, sizeof d);
    d.empty_mass = 1;
    d.part_sphere_radius[0] = 7, d.part_spoke_count[0] = 5;
    std::strcpy(d.part_name[0], "old name");
    designer_tab = DESIGNER_PARTS;
    click(kind_button_x(PART_OCTO_BODY), kind_button_y(PART_OCTO_BODY));
    click(add_x, add_y);
    EXPECT_EQ(current_part, 0);
    EXPECT_EQ(d.part_type[0], PART_OCTO_BODY);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(d.part_size[0][k], 1);
        EXPECT_EQ(d.part_loc[0][k], 0);
    }
    EXPECT_FLOAT_EQ(d.part_lon_taper[0], 0.8f);
    EXPECT_FLOAT_EQ(d.part_lat_taper[0], 0.8f);
    EXPECT_EQ(d.part_dock[0], 0);
    EXPECT_STREQ(d.part_name[0], "");
    EXPECT_EQ(d.part_sphere_radius[0], 7);  // kept from the slot's last part
    EXPECT_EQ(d.part_spoke_count[0], 5);

    click(add_x, add_y);
    click(add_x, add_y);
    EXPECT_EQ(current_part, 2);
    click(kind_button_x(PART_WING), kind_button_y(PART_WING));
    click(add_x, add_y);
    EXPECT_EQ(current_part, 3);
    // Back to octo bodies: the lowest one is edited; deleting it moves on to the next.
    click(kind_button_x(PART_OCTO_BODY), kind_button_y(PART_OCTO_BODY));
    EXPECT_EQ(current_part, 0);
    click(delete_x, delete_y);
    EXPECT_EQ(d.part_type[0], 0);
    EXPECT_EQ(current_part, 1);
    // The freed slot is the next one used, by any kind.
    click(kind_button_x(PART_WING), kind_button_y(PART_WING));
    click(add_x, add_y);
    EXPECT_EQ(current_part, 0);
    EXPECT_EQ(d.part_type[0], PART_WING);
}

TEST_F(DesignerScreen, NameListShowsTwoNeighboursOfTheKindEachSideAndAClickChoosesOne) {
    ShipDesign& d = ship_designs[0];
    std::memset(&d, 0, sizeof d);
    d.empty_mass = 1;
    for (int p : {3, 7, 9, 12, 20}) {
        d.part_type[p] = PART_SEMI_SPHERE;
        std::snprintf(d.part_name[p], part_name_length, "slot %d", p);
    }
    d.part_type[8] = PART_BIODOME;  // another kind between them is passed over
    designer_tab = DESIGNER_PARTS;
    selected_part_kind = PART_SEMI_SPHERE;
    constexpr float names_x = 525;  // semi spheres: the list stands at x 525
    struct Case {
        float dy;
        int slot;
    } cases[] = {{40, 3}, {20, 7}, {0, 9}, {-20, 12}, {-40, 20}};
    for (const Case& c : cases) {
        current_part = 9;
        frame();
        click(names_x + 10, names_y + c.dy + 4);
        frame();
        EXPECT_EQ(current_part, c.slot) << "name field at y1 + " << c.dy;
    }
}

// A name of 150 bytes with no terminator in the file: loaded as 149 characters, shown and chosen
// without shortening, typed into with a field of its own size, saved without touching its neighbours.
class DesignerNames : public DesignerScreen {
protected:
    void SetUp() override {
        DesignerScreen::SetUp();
        if (IsSkipped()) return;
        dir = fs::temp_directory_path() / ("astrelle_designer_names_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        saved_folder = spaceships_folder;
        spaceships_folder = dir.string() + "/";
        strcpy_checked(spaceships_folder + "names.spa", ship_file_paths[0]);
        strcpy_checked("names.spa", ship_file_names[0]);
    }
    void TearDown() override {
        spaceships_folder = saved_folder;
        fs::remove_all(dir);
        DesignerScreen::TearDown();
    }
    // The bytes of part p's name in the saved file.
    std::string name_bytes(int p) const {
        std::ifstream in(ship_file_paths[0], std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t offset = all.size() - sizeof(ShipDesign) + offsetof(ShipDesign, part_name) +
                              static_cast<size_t>(p) * part_name_length;
        return all.substr(offset, part_name_length);
    }
    void patch_name(int p, const std::string& bytes) const {
        std::fstream io(ship_file_paths[0], std::ios::binary | std::ios::in | std::ios::out);
        io.seekg(0, std::ios::end);
        const auto size = static_cast<std::streamoff>(io.tellg());
        io.seekp(size - static_cast<std::streamoff>(sizeof(ShipDesign)) +
                 static_cast<std::streamoff>(offsetof(ShipDesign, part_name) + p * part_name_length));
        io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path dir;
    std::string saved_folder;
};

TEST_F(DesignerNames, AnUnterminatedNameLoadsShowsAndSavesWithoutTouchingItsNeighbours) {
    ShipDesign& d = ship_designs[0];
    small_design(d);
    for (int p = 2; p <= 4; ++p) d.part_type[p] = PART_SEMI_SPHERE;
    ASSERT_EQ(ship_file_io(SHIP_FILE_SAVE, 0), 1);
    const std::string before_neighbour(part_name_length - 1, 'B');
    const std::string after_neighbour(part_name_length - 1, 'C');
    patch_name(2, before_neighbour + '\0');
    patch_name(3, std::string(part_name_length, 'A'));  // no terminator at all
    patch_name(4, after_neighbour + '\0');

    std::memset(&d, 0x55, sizeof d);
    ASSERT_EQ(ship_file_io(SHIP_FILE_LOAD, 0), 1);
    EXPECT_EQ(std::string(d.part_name[3]), std::string(part_name_length - 1, 'A'));

    designer_tab = DESIGNER_PARTS;
    selected_part_kind = PART_SEMI_SPHERE;
    current_part = 3;
    for (int f = 0; f < 5; ++f) frame();
    // Choose the neighbours and the part itself through their name fields, with no typing.
    click(525 + 10, names_y + 20 + 4);
    frame();
    EXPECT_EQ(current_part, 2);
    click(525 + 10, names_y - 20 + 4);
    for (int f = 0; f < 5; ++f) frame();
    EXPECT_EQ(current_part, 3);
    EXPECT_EQ(active_text_field, 3);
    ASSERT_EQ(ship_file_io(SHIP_FILE_SAVE, 0), 1);
    EXPECT_EQ(name_bytes(2), before_neighbour + '\0');
    EXPECT_EQ(name_bytes(3), std::string(part_name_length - 1, 'A') + '\0');
    EXPECT_EQ(name_bytes(4), after_neighbour + '\0');

    // Typing edits the name through the field: the field's 24 characters, the rest of the buffer cleared.
    handle_key_name("BackSpace");
    frame();
    frame();
    ASSERT_EQ(ship_file_io(SHIP_FILE_SAVE, 0), 1);
    EXPECT_EQ(name_bytes(3), std::string(23, 'A') + std::string(part_name_length - 23, '\0'));
    EXPECT_EQ(name_bytes(2), before_neighbour + '\0');
    EXPECT_EQ(name_bytes(4), after_neighbour + '\0');
}

// With ASTRELLE_DESIGNER_SHOTS set to a folder, the frame drawn so far is written there as a picture.
void keep_picture(GlContext& gl, const std::string& name) {
    const char* shots = std::getenv("ASTRELLE_DESIGNER_SHOTS");
    if (!shots) return;
    const int w = gl.width(), h = gl.height();
    const auto rgb = gl.read_rgb(0, 0, w, h);
    std::ofstream out(std::string(shots) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    for (int y = h - 1; y >= 0; --y)
        out.write(reinterpret_cast<const char*>(&rgb[static_cast<size_t>(y) * w * 3]), w * 3);
}

// Each tab drawn on the real widgets: something stands where each tab's first controls belong.
TEST_F(DesignerScreen, EveryTabDrawsItsControlsWhereTheyBelong) {
    full_design(ship_designs[0], false);
    if (std::getenv("ASTRELLE_DESIGNER_SHOTS")) {
        init_resources(RES_TEXTURES);
        // The model's lighting as start-up leaves it: linear fog, colours as materials.
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
        designer_camera[2] = 40;
        designer_camera[3] = 30;
        designer_camera[4] = 20;
    }
    struct Case {
        int tab;
        int kind;    // of the Parts tab
        float x, y;  // a control of the tab, in window units
    } cases[] = {{DESIGNER_VIEW, 0, 200, 665},     {DESIGNER_THRUSTERS, 0, 280, row(0)},
                 {DESIGNER_ENGINES, 0, 400, row(0)}, {DESIGNER_TANKS, 0, 310, row(0)},
                 {DESIGNER_STAB_AUG, 0, 460, 165},  {DESIGNER_MASS, 0, 120, 465},
                 {DESIGNER_WEAPONS, 0, 200, row(0)}};
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (int kind = 1; kind <= 10; ++kind) all.push_back({DESIGNER_PARTS, kind, 45, names_y});
    for (const Case& c : all) {
        SCOPED_TRACE(c.tab);
        designer_tab = c.tab;
        if (c.kind) selected_part_kind = c.kind;
        gl().reset_frame();
        OGL_draw_background();
        frame();
        const int sx = static_cast<int>(window_rect[0] + c.x), sy = static_cast<int>(window_rect[1] + c.y);
        EXPECT_GT(gl().count_ink(sx, sy - 2, 40, 12), 20);
        keep_picture(gl(), "designer_tab_" + std::to_string(c.tab) + (c.kind ? "_" + std::to_string(c.kind) : ""));
    }
}

}  // namespace
