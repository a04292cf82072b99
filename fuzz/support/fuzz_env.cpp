/*
 * Sets up the process a fuzz target runs in and brackets each input it is given. fuzz_start comes
 * first, because it moves the process into the private tree against which later relative paths
 * resolve; fuzz_start_game then loads the game there and takes the snapshot that fuzz_restore_game
 * copies back. libFuzzer's entry point times the target's body, which typically writes its bytes
 * as a resource, loads them inside fuzz_run and goes on to fly or draw. The GL context, the tree's
 * path, the dialog countdown and the snapshot are file-scope state that ties these steps together.
 */
#include "fuzz/support/fuzz_env.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Astrelle/app_state.h"
#include "Astrelle/init.h"
#include "Astrelle/init_resources.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_main.h"
#include "Astrelle/trajectory.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_graph.h"
#include "support/gl_context.h"

namespace fs = std::filesystem;

namespace {
// Null when the target wants no GL, DISPLAY is unset or the context failed to open; the accessors
// below treat null as "no drawing".
std::unique_ptr<GlContext> context;
fs::path private_tree;

// Runs as an exit handler, so it takes the error_code form of remove_all, which reports a failed
// removal instead of throwing. A process that ends through abort skips it and leaves its tree
// behind.
void remove_private_tree() {
    std::error_code ignored;
    if (!private_tree.empty()) fs::remove_all(private_tree, ignored);
}

void write_seeds(const char* folder, const std::vector<fuzz_seed>& seeds) {
    fs::create_directories(folder);
    for (const fuzz_seed& s : seeds)
        fuzz_write_file((fs::path(folder) / s.name).string(), s.bytes.data(), s.bytes.size());
}
}  // namespace

void fuzz_start(bool want_gl, const std::function<std::vector<fuzz_seed>()>& seeds) {
    // The process id keeps parallel workers in separate trees. A tree left behind by an earlier
    // process with the same id is removed before the copy.
    private_tree = fs::temp_directory_path() / ("astrelle_fuzz_" + std::to_string(::getpid()));
    fs::remove_all(private_tree);
    fs::copy(ASTRELLE_RES_ROOT, private_tree, fs::copy_options::recursive);
    // Registered ahead of the seed branch, whose std::exit(0) therefore removes the tree as well.
    std::atexit(remove_private_tree);
    fs::current_path(private_tree);
    fs::create_directories("Astrelle Resources/Preferences");

    build_folder_table();
    fill_constant_tables();
    OGL_fill_colour_table();
    fatal_alerts_throw = true;

    if (const char* folder = std::getenv("ASTRELLE_FUZZ_SEEDS")) {
        // The working folder has already changed, so the seed sources are read from the private
        // tree. A relative ASTRELLE_FUZZ_SEEDS would also land in that tree and be deleted at
        // exit: give an absolute path, and likewise for ASTRELLE_FUZZ_SLOW.
        write_seeds(folder, seeds());
        std::exit(0);
    }
    if (want_gl && std::getenv("DISPLAY") != nullptr) {
        context = std::make_unique<GlContext>();
        if (!context->ok()) context.reset();
        if (context) context->reset_frame();
    }
    if (want_gl)
        std::fprintf(stderr, context ? "fuzz: the drawing follow-ups draw in a GL context\n"
                                     : "fuzz: no display, so the drawing follow-ups are left out\n");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto start = std::chrono::steady_clock::now();
    const int result = fuzz_one_input(data, size);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds >= 1.0) {
        // FNV-1a names the input, so that the same input is kept once.
        std::uint64_t hash = 1469598103934665603ull;
        for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
        char name[200];
        std::snprintf(name, sizeof name, "%s-slow-%016llx", program_invocation_short_name,
                      static_cast<unsigned long long>(hash));
        std::string kept = "(not kept)";
        if (const char* folder = std::getenv("ASTRELLE_FUZZ_SLOW")) {
            kept = (fs::path(folder) / name).string();
            std::ofstream(kept, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                        static_cast<std::streamsize>(size));
        }
        std::fprintf(stderr, "fuzz: slow input, %.2f s, %zu bytes: %s\n", seconds, size, kept.c_str());
    }
    return result;
}

bool fuzz_have_gl() { return context != nullptr; }

void* fuzz_display() { return context ? context->display() : nullptr; }

void fuzz_reset_frame() {
    if (context) context->reset_frame();
}

void fuzz_write_file(const std::string& native_path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(native_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Going on after a failed write could load the previous input's file and report on the wrong
    // bytes, so the process stops here.
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", native_path.c_str());
        std::abort();
    }
}

std::string fuzz_write_resource(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::string native = path;
    convert_path(native);
    fuzz_write_file(native, data, size);
    return native;
}

// Relies on fuzz_start having set fatal_alerts_throw. The exception leaves the rest of body
// undone, so clean-up that must also follow a refused input belongs after this call, not inside
// body.
void fuzz_run(const std::function<void()>& body) {
    try {
        body();
    } catch (const CorvaneException&) {
        // A fatal alert: the program would have shown it and stopped cleanly.
    }
}

namespace {
int modal_passes_left = 0;
double modal_clock_time = 0;

// One reading of the clock counts as one pass. After a start value of 20, the 20th call takes the
// counter from 1 to 0 and opens the flight window; later calls find 0 and just advance the time by
// 0.03. The time is not reset between inputs, so it does not run backwards.
double closing_clock() {
    if (modal_passes_left > 0 && --modal_passes_left == 0) MACIBM_open_window(WINDOW_FLIGHT);
    return modal_clock_time += 0.03;
}
}  // namespace

void fuzz_close_modal_windows_after(int passes) {
    modal_passes_left = passes;
    clock_source = closing_clock;
    drawing_enabled = 1;  // the frame loop reads its clock only once it draws
}

fuzz_seed seed_from_file(const std::string& native_path, const std::string& prefix) {
    std::ifstream in(native_path, std::ios::binary);
    fuzz_seed s;
    s.name = fs::path(native_path).filename().string();
    for (char& c : s.name)
        if (c == ' ') c = '_';
    // The prefix supplies the selector byte that a target reads from the front of its input, ahead
    // of the file's own bytes.
    s.bytes.assign(prefix.begin(), prefix.end());
    s.bytes.insert(s.bytes.end(), std::istreambuf_iterator<char>(in), {});
    return s;
}

std::vector<fuzz_seed> seeds_from_folder(const std::string& native_folder, const std::string& extension,
                                         const std::string& prefix) {
    std::vector<fuzz_seed> out;
    for (const auto& entry : fs::recursive_directory_iterator(native_folder))
        if (entry.is_regular_file() && entry.path().extension() == extension) {
            out.push_back(seed_from_file(entry.path().string(), prefix));
            const std::string rel = fs::relative(entry.path(), native_folder).string();
            // The relative path keeps equal file names from different subfolders apart, and the
            // prefix byte's value does the same for one file seeded under several selectors: byte
            // 5 with "a/b c.png" gives "5_a_b_c.png".
            out.back().name = prefix.empty() ? rel : std::to_string(prefix[0]) + "_" + rel;
            for (char& c : out.back().name)
                if (c == '/' || c == ' ') c = '_';
        }
    return out;
}

void fuzz_restart_and_fly(int frames) {
    restart_flight();
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < ships_in_flight(); ++i)
            if (ships[i].present) ship_physics_step(i);
        world_step();
    }
}

namespace {
// Saved and restored with memcpy, so these types must stay trivially copyable; a std::string
// member, say, would share its storage with the copy.
SavedStateBlock game_block;
ShipDesign game_designs[capacity::ships];
bool game_enemies[capacity::ships];
}  // namespace

void fuzz_start_game() {
    clear_world_tables();
    set_application_defaults();
    init_resources(RES_DEFAULTS);
    time_step = 0.02f;
    for (int i = 0; i < ships_in_flight(); ++i) ship_file_io(SHIP_FILE_LOAD, i);
    load_region();
    // Taken last, so that the snapshot includes the loaded designs and the built region.
    std::memcpy(&game_block, &saved_state_block, sizeof game_block);
    std::memcpy(game_designs, ship_designs, sizeof game_designs);
    for (int i = 0; i < capacity::ships; ++i) game_enemies[i] = ships[i].is_enemy;
}

void fuzz_restore_game() {
    std::memcpy(&saved_state_block, &game_block, sizeof game_block);
    std::memcpy(ship_designs, game_designs, sizeof game_designs);
    // This also clears is_enemy, which is why those flags are saved separately and put back
    // afterwards.
    std::memset(ships, 0, sizeof ships);
    for (int i = 0; i < capacity::ships; ++i) ships[i].is_enemy = game_enemies[i];
    time_step = 0.02f;
    sim_time = 0;
    use_world_index = true;
}

std::string fuzz_native(std::string path) {
    convert_path(path);
    return path;
}

void fuzz_fly_ship_file(const std::string& native_path) {
    fuzz_run([&] {
        for (int slot = 0; slot < 2; ++slot) {
            // ship_file_io is given just a slot, so the path has to be in ship_file_paths before
            // the load. A refusal in either slot skips the flight.
            strcpy_checked(native_path, ship_file_paths[slot]);
            ship_file_io(SHIP_FILE_LOAD, slot);
        }
        fuzz_restart_and_fly(5);
    });
}
