// The other-ships screen: how far the other ships start from the player's, how many fly, which ship
// file each of them flies and whether it is an enemy. Changes of files or of the count take effect
// through the reload flags, which the next application frame serves with a restart.
#include "Astrelle/other_ships.h"

#include <algorithm>

#include "Astrelle/app_state.h"
#include "Astrelle/init.h"
#include "Astrelle/init_ships.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/Graph/hl_btn.h"

void apply_ship_count_change(int before, int after) {
    if (after > before) {
        // Only the ships newly brought into the flight are loaded; the player's design never is.
        for (int i = std::max(before, 1); i < after; ++i) design_reload_pending[i] = 1;
    } else if (after < before) {
        // The ships that stay keep their designs: the flight starts again without any reload, so
        // unsaved changes to the player's design survive.
        restart_flight();
    }
}

void other_ships_screen() {
    BTN_window_frame(1, 19);
    BTN_float_field(150, 225, &scatter_distance, 6, 0, 100, 999999,
                    "|other ship random scatter distance from you at start|(m)");
    const int before = ships_in_flight();
    if (BTN_int_field(85, 189, &ship_count, 1, 1, 9, "total number of ships"))
        apply_ship_count_change(before, ships_in_flight());
    for (int i = 1; i < ships_in_flight(); ++i) {
        const float y = 189 - 25.0f * static_cast<float>(i - 1);
        if (BTN_file_chooser_c(140, y, ship_file_names[i], ship_file_paths[i], FILE_TYPE_SHIP, WINDOW_OPEN, ""))
            design_reload_pending[i] = 1;
        BTN_check_box(440, y, &ships[i].is_enemy, "|is enemy", 0);
    }
}
