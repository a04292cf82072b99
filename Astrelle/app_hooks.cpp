// What the simulator gives the framework below it through the framework's hooks: its entries of
// the main preference file, the designer's title, the data-output page, the world textures and the
// replay mark of the per-frame step, the engine sound's source, where mouse look and rocket buttons
// act, and the flight values of the data-output rows. (The entry, frame, menu and key hooks are in
// space_main.cpp, space_menu.cpp and space_keys.cpp.)
#include <algorithm>
#include <cmath>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init_resources.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/settings_screens.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_main.h"
#include "Astrelle/trajectory.h"
#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/constants.h"
#include "Common/JoyNetSoundHard/hl_joy.h"

// The rocket buttons give the player's own thruster commands.
static_assert(JOY_ROCKET_FORE == CMD_FORWARD && JOY_ROCKET_AFT == CMD_BACKWARD && JOY_ROCKET_RIGHT == CMD_RIGHT &&
              JOY_ROCKET_LEFT == CMD_LEFT && JOY_ROCKET_UP == CMD_UP && JOY_ROCKET_DOWN == CMD_DOWN);

void APPLICATION_prefs(int part, int store, int mode) {
    switch (part) {
    case PREFS_PART_VIEW:
        io_flt(store, &field_of_view, mode);
        io_flt(store, &frustum_shift[1], mode);
        io_flt(store, &frustum_shift[0], mode);
        io_flt(store, &view_offset[1], mode);
        io_flt(store, &view_offset[0], mode);
        break;
    case PREFS_PART_MONITORS:
        io_int(store, &monitor_count, mode);
        io_ints(store, monitor_field.data(), 2, mode);
        io_flts(store, monitor_offsets.data(), 3, mode);
        io_flt(store, &view_offset[2], mode);
        break;
    case PREFS_PART_STATE: io_saved_state(store, mode); break;
    default: break;
    }
}

std::string APPLICATION_window_title(int window) {
    if (window != 1) return {};
    // The path holds ':' separators until the dialog has chosen a file, then native ones: the
    // title shows one form whichever it is, as the file system names it.
    std::string title = ship_file_paths[0];
    convert_path(title);
    return title;
}

int& APPLICATION_data_output_page() { return saved_state_block.data_output_page; }

void APPLICATION_reload_textures() { init_resources(RES_TEXTURES); }

void APPLICATION_record_replay(int entry, int flag) { replay_record_hook(entry, flag); }

void APPLICATION_sound_source(float position[3], float* thrust_level) {
    const ShipState& ship = ships[0];
    for (int k = 0; k < 3; ++k) position[k] = ship.pos[k];
    // The engines' pushes as fractions of their full thrust, one term per axis they push along.
    const ShipDesign& design = ship_designs[0];
    double sum = 0;
    int terms = 0;
    for (int e = 0; e < capacity::engine_slots; ++e) {
        if (design.engine_type[e] == 0 || !(design.engine_thrust[e] > 0)) continue;
        for (int k = 0; k < 3; ++k) {
            if (!(std::fabs(design.engine_vector[e][k]) > 0.01f)) continue;
            sum += ship.thruster_force[e][k] / design.engine_thrust[e];
            ++terms;
        }
    }
    *thrust_level = static_cast<float>(std::sqrt(std::max(0.0, sum) / (terms + 0.0001)));
}

void APPLICATION_orbit_look(float azimuth, float elevation) { orbit_angles = {azimuth, elevation}; }

void APPLICATION_ship_command(int ship, int command, double seconds) { set_ship_command(ship, command, seconds); }

int APPLICATION_joystick_tab() { return saved_state_block.joystick_tab; }

void APPLICATION_out_dat_cells(int row, std::array<out_dat_cell, out_dat_cells>& cells) {
    ShipState& me = ships[0];
    auto bind = [](float* v, float factor = 1.0f) { return out_dat_cell{v, nullptr, factor}; };
    switch (row) {
    case 3:
        cells[0] = bind(&me.command[IN_PITCH]);
        cells[1] = bind(&me.command[IN_ROLL]);
        cells[2] = bind(&me.command[IN_YAW]);
        break;
    case 4: {
        const float ftlb = unit_constants[unit::ftlbf_per_nm];
        cells[0] = bind(&me.moment[AX_PITCH], ftlb);
        cells[1] = bind(&me.moment[AX_ROLL], ftlb);
        cells[2] = bind(&me.moment[AX_YAW], ftlb);
        break;
    }
    case 5:
        cells[0] = bind(&me.rate[AX_PITCH]);
        cells[1] = bind(&me.rate[AX_ROLL]);
        cells[2] = bind(&me.rate[AX_YAW]);
        break;
    case 6:
        cells[0] = bind(&me.euler[EU_PITCH]);
        cells[1] = bind(&me.euler[EU_ROLL]);
        cells[2] = bind(&me.euler[EU_HEADING]);
        break;
    default: break;
    }
}
