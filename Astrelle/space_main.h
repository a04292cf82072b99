// The application's entry and hooks: start-up of the simulator, the per-frame application frame,
// the menu-command and key hooks, and two small services of the menu commands.
#pragma once

// The hooks the framework calls (APPLICATION_init, APPLICATION_frame and the rest) are declared by
// the framework; they are defined in this folder.
#include "Common/GenC/hl_application.h"

// The simulator's first-run settings, which the main preference file then overrides.
void set_application_defaults();
// Once per flight frame: the arrow keys held since an earlier frame steer the outside cameras.
void held_view_keys();

// Save Ship: writes the player's design to its file, or runs Save Ship As when the design fell back
// to "default.spa"; 1 when it was saved.
int save_player_ship();
// 1 when the caller may go on (no unsaved changes, saved, or not to be saved), 0 to cancel.
int confirm_ship_changes();
// 1 when slot is 0..9 and the ship's design has a weapon there.
int ship_has_weapon(int ship, int slot);
