// The application's entry and hooks: start-up of the simulator, the per-frame application frame,
// the menu-command and key hooks, and two small services of the menu commands.
#pragma once

// The flight is paused: ships and world stand still, the scene is still drawn.
extern int sim_paused;

// Sets the simulator's defaults and brings the first flight up (after the platform start-up).
void APPLICATION_init();
// The simulator's first-run settings, which the main preference file then overrides.
void set_application_defaults();
// One drawn frame of the simulator; the frame loop calls it except while a modal window is shown.
void APPLICATION_frame();
// Carries out one menu command.
void APPLICATION_handlemenu(int command);
// One key: kind 0 a character, 1 a special code, 4 a function key.
void APPLICATION_handlekey(int key_kind, int key);
// Once per flight frame: the arrow keys held since an earlier frame steer the outside cameras.
void held_view_keys();

// Save Ship: writes the player's design to its file, or runs Save Ship As when the design fell back
// to "default.spa"; 1 when it was saved.
int save_player_ship();
// 1 when the caller may go on (no unsaved changes, saved, or not to be saved), 0 to cancel.
int confirm_ship_changes();
// 1 when slot is 0..9 and the ship's design has a weapon there.
int ship_has_weapon(int ship, int slot);
