// The hooks through which the framework reaches the application that stands on it. The framework
// declares and calls them; the application defines every one (a program of the framework that has
// no use for one defines it as an empty routine). Nothing else of the application is known below.
#pragma once

#include <array>
#include <string>

#include "Common/GenC/hl_dataout.h"

// ---- Program entry and the frame loop ---------------------------------------------------------
// Sets the application up and brings its first screen up; main calls it once.
void APPLICATION_init();
// One drawn frame of the application; the frame loop calls it except while a modal window shows.
void APPLICATION_frame();
// Carries out one menu command.
void APPLICATION_handlemenu(int command);
// One key: kind 0 a character, 1 a special code, 2 a character sent by a device, 4 a function key.
void APPLICATION_handlekey(int key_kind, int key);

// ---- Preference files -------------------------------------------------------------------------
// The application's entries of the main preference file, each at its place in the file's list
// (Common/Files/io_prefs.cpp walks it); `store` and `mode` as for io_int.
inline constexpr int PREFS_PART_VIEW = 0;      // field of view, frustum shift, pitch and heading offset
inline constexpr int PREFS_PART_MONITORS = 1;  // monitor count and fields, monitor offsets, roll offset
inline constexpr int PREFS_PART_STATE = 2;     // the block of run settings, then the ships' enemy flags
void APPLICATION_prefs(int part, int store, int mode);

// ---- Windows ----------------------------------------------------------------------------------
// The title of an in-screen window whose title the application gives (the designer's: the path of
// the ship file it edits); empty for the others.
std::string APPLICATION_window_title(int window);
// The data-output window's page, kept among the application's run settings.
int& APPLICATION_data_output_page();

// ---- The per-frame input/output step ----------------------------------------------------------
// Loads the world textures again when their option has changed.
void APPLICATION_reload_textures();
// One mark of the replay index.
void APPLICATION_record_replay(int entry, int flag);

// ---- Sound ------------------------------------------------------------------------------------
// What the engine loop follows: where its source is (world metres) and how hard the source's
// engines push, from 0 up (below 0.01, or not a number, the loop is silent).
void APPLICATION_sound_source(float position[3], float* thrust_level);

// ---- Joystick and mouse -----------------------------------------------------------------------
// Mouse look in the orbit views turns the orbit round the ship: azimuth and elevation in radians.
void APPLICATION_orbit_look(float azimuth, float elevation);
// A held rocket button: a timed thruster command for a ship (the codes of hl_joy.h), lasting
// `seconds`.
void APPLICATION_ship_command(int ship, int command, double seconds);
// The joystick window's tab (its null-zone tab, 1, turns the null zone off while it shows).
int APPLICATION_joystick_tab();

// ---- Data output ------------------------------------------------------------------------------
// The cells of a row of the data-output table that shows the application's own values (rows 3 to
// 6: control surfaces, moments, rates and attitude); cells it leaves alone stay empty.
void APPLICATION_out_dat_cells(int row, std::array<out_dat_cell, out_dat_cells>& cells);
