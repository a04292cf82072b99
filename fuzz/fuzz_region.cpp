// Region file: loaded as the start-up loads the restored region, then a restart and a few frames.
#include "Astrelle/app_state.h"
#include "Astrelle/init.h"
#include "Common/Files/io_utils.h"
#include "Common/GenH/hl_string.h"
#include "fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start(false, [] { return seeds_from_folder("Astrelle Resources/regions", ".reg"); });
    fuzz_start_game();
    return 0;
}

int fuzz_one_input(const std::uint8_t* data, std::size_t size) {
    fuzz_restore_game();
    const std::string path = fuzz_write_resource(regions_folder + "fuzzed.reg", data, size);
    fuzz_run([&] {
        strcpy_checked(path, region_file_path);
        load_region();
        fuzz_restart_and_fly(3);
    });
    return 0;
}
