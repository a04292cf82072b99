// The simulator's start-up and its application frame, and two services of the menu commands.
#include "Astrelle/space_main.h"

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init_resources.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/init_world.h"
#include "Astrelle/other_ships.h"
#include "Astrelle/settings_screens.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_designer.h"
#include "Astrelle/still_screens.h"
#include "Astrelle/trajectory.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_dataout.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_pacing.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_graph_colour.h"
#include "Common/JoyNetSoundHard/hl_io_step.h"
#include "Common/JoyNetSoundHard/hl_joy.h"

// Brings the simulator up and runs its frames. APPLICATION_init lays down defaults, loads
// resources, ship designs and region, and starts the flight on them. APPLICATION_frame then
// reloads designs marked as pending and either draws the open in-screen window or steps ships and
// world and draws the scene. The remaining functions answer questions for the menu commands, all
// working on the same global ship tables.
void load_region();  // the region file reader (init unit)

namespace {
constexpr const char* unit_name = "space";
}  // namespace

void set_application_defaults() {
    axis_function[0] = 2;  // roll
    axis_function[1] = 1;  // pitch
    axis_function[2] = 3;  // yaw
    axis_function[3] = 4;  // throttle
    axis_reverse[3] = 1;   // the throttle axis runs the other way
    designer_camera[0] = 0;
    designer_camera[1] = 0;
    designer_camera[2] = 100;
    designer_camera[3] = 0;
    designer_camera[4] = 0;
    ship_count = 2;
    show_targeting = 1;
    asteroid_ratios[0] = asteroid_ratios[1] = asteroid_ratios[2] = 1.0f;
    scatter_distance = scatter_distance_default;

    strcpy_checked(regions_folder + "default.reg", region_file_path);
    strcpy_checked("hornet.spa", ship_file_names[0]);
    strcpy_checked(spaceships_folder + "hornet.spa", ship_file_paths[0]);
    for (int i = 1; i < capacity::ships; ++i) {
        strcpy_checked("agamemnon.spa", ship_file_names[i]);
        strcpy_checked(spaceships_folder + "agamemnon.spa", ship_file_paths[i]);
    }
    // The warship of a first run fights; the main preference file, read next, decides after that.
    for (ShipState& s : ships) s.is_enemy = 0;
    ships[1].is_enemy = 1;
}

namespace {

// The numbers are those the menu commands pass to MACIBM_open_window; command 602, for example,
// opens window 3.
void draw_window_screen(int window) {
    switch (window) {
    case 1: spaceship_designer(); break;
    case 2: dataout_window(); break;
    case 3: other_ships_screen(); break;
    case 4: joystick_window(); break;
    case 5: rendering_window(); break;
    case 6: sound_window(); break;
    default: break;  // 7: the background alone
    }
}
}  // namespace

void APPLICATION_init() {
    application_screen_still = simulator_screen_still;
    clear_world_tables();
    // The run settings start cleared, as the platform's own state does at its start-up.
    saved_state_block = SavedStateBlock{};
    MACIBM_startup();
    set_application_defaults();
    for (int kind = 0; kind <= 3; ++kind) init_resources(kind);
    for (int i = 0; i < ships_in_flight(); ++i) ship_file_io(998, i);
    load_region();
    restart_flight();
}

void APPLICATION_frame() {
    io_step();
    // The count is read again after every reload: a reload may change it.
    for (int i = 0; i < ships_in_flight(); ++i) {
        if (design_reload_pending[i]) {
            ship_file_io(998, i);
            restart_flight();
        }
    }

    // A pass of a still screen runs the steps above but draws nothing.
    if (current_window != WINDOW_FLIGHT) {
        if (frame_draws()) {
            OGL_draw_background();
            draw_window_screen(current_window);
        }
        return;
    }

    held_view_keys();
    if (!sim_paused) {
        for (int i = 0; i < ships_in_flight(); ++i)
            if (ships[i].present) ship_physics_step(i);
        world_step();
    }
    if (frame_draws()) draw_world_noting_camera();

    if (ships[0].destroyed) {
        if (!external_view) APPLICATION_handlemenu(VIEW_SPOT);
        if (sim_time > ships[0].destroyed_at + 5.0) {
            MACIBM_alert(0, "Your ship was destroyed!", "It is cold in space.", "Very cold.", "", ALERT_NOTICE,
                         unit_name, __LINE__);
            restart_flight();
        }
    }
}

int confirm_ship_changes() {
    // A click in the designer marks the design changed even when it changed nothing: ask only when
    // a save would change the file.
    if (!design_changed || !design_differs_from_file(0)) return 1;
    switch (MACIBM_nuke_alert(ship_file_names[0], 1)) {
    case 1: return save_player_ship();
    case 2: return 1;
    default: return 0;
    }
}

int ship_has_weapon(int ship, int slot) {
    // Both indexes are checked before the table is read; anything outside counts as no weapon.
    if (ship < 0 || ship >= capacity::ships || slot < 0 || slot >= capacity::weapons) return 0;
    return ship_designs[ship].weapon_type[slot] != 0 ? 1 : 0;
}
