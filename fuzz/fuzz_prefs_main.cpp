// Main preference file: read as start-up reads it, then what start-up does with what it restored
// (the designs and region it names, a restart and a few frames), and the file written back.
#include "Astrelle/init.h"
#include "Astrelle/ship_design.h"
#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start(false, [] {
        fuzz_start_game();
        io_prefs(PREFS_MAIN, io_write, main_prefs_path);
        return std::vector<fuzz_seed>{seed_from_file(fuzz_native(main_prefs_path))};
    });
    fuzz_start_game();
    return 0;
}

int fuzz_one_input(const std::uint8_t* data, std::size_t size) {
    fuzz_restore_game();
    fuzz_write_resource(main_prefs_path, data, size);
    fuzz_run([&] {
        io_prefs(PREFS_MAIN, io_read, main_prefs_path);
        for (int i = 0; i < ships_in_flight(); ++i) ship_file_io(SHIP_FILE_LOAD, i);
        load_region();
        fuzz_restart_and_fly(3);
        io_prefs(PREFS_MAIN, io_write, main_prefs_path);
    });
    return 0;
}
