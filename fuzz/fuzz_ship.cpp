// Ship file, raw bytes: loaded into the player's slot and the enemy's, then a restart and a few frames.
#include "Astrelle/app_state.h"
#include "Astrelle/ship_design.h"
#include "Common/Files/io_utils.h"
#include "fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start(false, [] { return seeds_from_folder("Astrelle Resources/spaceships", ".spa"); });
    fuzz_start_game();
    return 0;
}

int fuzz_one_input(const std::uint8_t* data, std::size_t size) {
    fuzz_restore_game();
    const std::string path = fuzz_write_resource(spaceships_folder + "fuzzed.spa", data, size);
    fuzz_fly_ship_file(path);
    return 0;
}
