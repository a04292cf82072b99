// Shared set-up of the fuzz targets: a private copy of the resource tree as the working folder,
// start-up's tables, fatal alerts as exceptions, an optional GL context for the drawing that
// follows a load, and the writing of a target's seed inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct fuzz_seed {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Each target's body for one input. libFuzzer's entry point (in the support) times it: an input
// that takes a second or more is listed on standard error ("fuzz: slow input ...") and kept in the
// folder that ASTRELLE_FUZZ_SLOW names, each one, not only the slowest so far.
int fuzz_one_input(const std::uint8_t* data, std::size_t size);

// Once per process: copies the build's resource tree to a fresh folder and works in it, fills the
// folder table and the constant and colour tables, turns fatal alerts into exceptions, and opens a GL
// context when want_gl is set and a display is there. When ASTRELLE_FUZZ_SEEDS names a folder, the
// seeds are written into it and the process ends (the build makes the seed corpora so).
void fuzz_start(bool want_gl, const std::function<std::vector<fuzz_seed>()>& seeds);

// True when a GL context is current (drawing follow-ups run only then).
bool fuzz_have_gl();
// The X display of that context (a Display*), null without one.
void* fuzz_display();
// Clears the frame before a drawing follow-up, as the program's frame starts.
void fuzz_reset_frame();

// Writes bytes to a resource path in the program's own form ("folder:file"), converted the way the
// loaders convert it; returns the native path.
std::string fuzz_write_resource(const std::string& path, const std::uint8_t* data, std::size_t size);
void fuzz_write_file(const std::string& native_path, const std::uint8_t* data, std::size_t size);

// Runs a load and its follow-up: a fatal alert is how the program refuses some inputs, and it ends
// the run quietly; anything else is a finding and reaches libFuzzer.
void fuzz_run(const std::function<void()>& body);

// A dialog, alert or question box that an input opens has nobody to close it: from now on the
// frame loop runs on a clock that goes back to the flight screen once `passes` passes have run, as
// a user closing the window would. Call it again for each input.
void fuzz_close_modal_windows_after(int passes);

// A seed from a file of the private resource tree (native path relative to the working folder).
fuzz_seed seed_from_file(const std::string& native_path, const std::string& prefix = "");
std::vector<fuzz_seed> seeds_from_folder(const std::string& native_folder, const std::string& extension,
                                         const std::string& prefix = "");

// The simulation's follow-up of a ship, region or main preference file: a restart of the flight and
// a few physics frames of every ship and the world.
void fuzz_restart_and_fly(int frames);

// The game's start-up state for the simulation targets: application defaults, the settings
// defaults with the shipped sounds and no main preference file, the shipped designs loaded and the
// shipped region built. Kept, so that every run starts from it again (fuzz_restore_game).
void fuzz_start_game();
void fuzz_restore_game();
// A resource path in the program's form as the loaders convert it.
std::string fuzz_native(std::string path);
// The ship file at native_path loaded into the player's slot and the enemy's, then restart and fly.
void fuzz_fly_ship_file(const std::string& native_path);
