// Resolution preference file: read as start-up reads it, then the panel geometry made from the
// window size it gave, and the file written back as the shut-down writes it.
#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw.h"
#include "fuzz/support/fuzz_env.h"

namespace {
std::vector<fuzz_seed> written_seeds() {
    // The file as the program writes it from its defaults, and two hand-written variants.
    io_prefs(PREFS_RESOLUTION, io_write, resolution_prefs_path);
    std::vector<fuzz_seed> seeds{seed_from_file(fuzz_native(resolution_prefs_path))};
    const std::string lines[] = {"I\n760 version\n1024 768 32 1 0 1 0.02 0.02\n",
                                 "I\n760 version\n1600 1200 24 0 5 0 0.01 0.05\n"};
    int n = 0;
    for (const std::string& l : lines) seeds.push_back({"hand_" + std::to_string(n++), {l.begin(), l.end()}});
    return seeds;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start(false, written_seeds);
    return 0;
}

int fuzz_one_input(const std::uint8_t* data, std::size_t size) {
    fuzz_write_resource(resolution_prefs_path, data, size);
    fuzz_run([&] {
        io_prefs(PREFS_RESOLUTION, io_read, resolution_prefs_path);
        set_panel_geometry(xwin_size[0], xwin_size[1]);
        io_prefs(PREFS_RESOLUTION, io_write, resolution_prefs_path);
        io_prefs(PREFS_RESOLUTION, io_read, resolution_prefs_path);
    });
    return 0;
}
