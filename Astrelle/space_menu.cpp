// The menu commands of the simulator: ship and region files, random courses, restart and quit, the
// in-screen windows, the views and zoom, and the screenshot.
#include <string>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_main.h"
#include "Common/Files/io_opensave.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_bitmap.h"

namespace {

constexpr const char* unit_name = "Astrelle/space_menu";

// Dialog kinds and file modes of the ship file routine: 998 open (load), 999 save.
constexpr int dialog_open = 998;
constexpr int dialog_save = 999;

// Save as: the ship takes the chosen file only when the save there succeeds; a failed save (the
// file routines have told the user) leaves it on its previous file.
int save_ship_as() {
    std::string name = ship_file_names[0], path = ship_file_paths[0];
    if (!opensave_chars(dialog_save, 13, ship_file_names[0], ship_file_paths[0])) return 0;
    if (ship_file_io(dialog_save, 0)) return 1;
    strcpy_checked(name, ship_file_names[0]);
    strcpy_checked(path, ship_file_paths[0]);
    return 0;
}

}  // namespace

// After a fallback the path names the shared "default.spa": Save Ship then asks for a file name.
int save_player_ship() { return design_from_shared_default[0] ? save_ship_as() : ship_file_io(dialog_save, 0); }

void APPLICATION_handlemenu(int command) {
    switch (command) {
    case 0: MACIBM_alert(0, "", "", "", "", ALERT_ABOUT, unit_name, __LINE__); return;
    case 300:
        if (!confirm_ship_changes()) return;
        if (!opensave_chars(dialog_open, 13, ship_file_names[0], ship_file_paths[0])) return;
        ship_file_io(dialog_open, 0);
        restart_flight();  // whatever the load gave, the flight starts again on it
        return;
    case 301: MACIBM_open_window(1); return;
    case 302: save_player_ship(); return;
    case 303:
        save_ship_as();
        return;
    case 305:
        if (!opensave_chars(dialog_open, 14, region_file_name, region_file_path)) return;
        load_region();
        restart_flight();
        return;
    case 307:
    case 308:
    case 309:
    case 310:
    case 311:
    case 312:
        build_random_region(command);
        restart_flight();
        return;
    case 314: restart_flight(); return;
    case 316:
        if (confirm_ship_changes()) quit_flag = 1;
        return;
    case 600: MACIBM_open_window(2); return;
    case 602: MACIBM_open_window(3); return;
    case 604: MACIBM_open_window(4); return;
    case 605: MACIBM_open_window(5); return;
    case 606: MACIBM_open_window(6); return;
    case 607: MACIBM_open_window(7); return;
    case VIEW_ZOOM_IN:
    case VIEW_ZOOM_OUT: view_zoom_request = command; return;
    case 1200: OGL_request_screenshot(); return;
    default:
        if (command >= VIEW_FORWARD && command <= VIEW_POINT) view_mode = command;
        return;
    }
}
