// End to end: damaged files left by an earlier run must not stop, stall or break the next start.
// Preference files with float words at the edges of the float range or not numbers at all, a
// resolution file with out-of-range whole numbers and an unshipped language, and the region file
// whose crowded asteroid field once froze the start: each run starts, flies, and quits cleanly
// (in the sanitizer build that also means no undefined behaviour anywhere in the run).
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <X11/keysym.h>

#include "support/e2e_menus.h"
#include "support/e2e_program.h"
#include "support/prefs_layout.h"

namespace {
namespace fs = std::filesystem;
using e2e::Program;
using e2e::RunFolder;
using e2e::XServer;
using e2e::start_timeout;

using e2e::box_bottom;
using e2e::box_left;
using e2e::box_right;
using e2e::box_top;

// The float words of the main preference file (offset, count): settings, reserved words, the
// weather record, the unit constants and the floats of the state block.
struct float_run {
    int offset, count;
};
constexpr float_run main_file_floats[] = {
    {5, 1},     {17, 1},    {37, 1},    {49, 7},    {97, 4},     {3333, 18},  {4077, 57},
    {4309, 1},  {5361, 4},  {5377, 18}, {5457, 5},  {5477, 5},   {5501, 1},   {5521, 2},
    {5529, 7},  {prefs_layout::state_block + 11040, 7}, {prefs_layout::state_block + 11080, 4},
};

std::vector<char> read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BadFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    }
    fs::path main_file() const { return folder.resources() / "Preferences" / "Astrelle.prf"; }
    // Starts, accepts the boxes of the start with Return, flies through a few views, quits.
    void run_once(int boxes) {
        Program program{server, folder, ASTRELLE_BINARY};
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.wait_for_log("max texture size :", start_timeout)) << program.diagnostics();
        // Each box of the start (the language chooser, the notice) is accepted once it shows, and
        // the next step waits until it has gone: a slow start must not swallow the keys.
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        program.panel_to_screen(box_left, box_top, x0, y0);
        program.panel_to_screen(box_right, box_bottom, x1, y1);
        for (int b = 0; b < boxes; ++b) {
            const std::optional<e2e::Screenshot> shown = program.wait_for_box(folder.path() / "box.ppm", start_timeout);
            ASSERT_TRUE(shown.has_value()) << "box " << b << " never showed" << program.diagnostics();
            program.key(XK_Return);
            ASSERT_TRUE(e2e::wait_until(
                [&] {
                    const auto now = program.screenshot(folder.path() / "after.ppm");
                    return now && e2e::changed_pixels(*shown, *now, x0, y0, x1, y1) > (x1 - x0) * (y1 - y0) / 50;
                },
                start_timeout, 0.3))
                << "box " << b << " stayed" << program.diagnostics();
        }
        for (KeySym k : {XK_0, XK_Tab, XK_a, XK_c, XK_backslash, XK_w, XK_space}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            program.key(k);
            ASSERT_TRUE(program.running()) << program.diagnostics();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        program.signal(SIGTERM);
        // A start stalled in the region load would not reach the signal in time.
        const auto status = program.wait_exit(30);
        ASSERT_TRUE(status.has_value()) << "still running 30 s after the signal" << program.diagnostics();
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0)
                                        << program.diagnostics();
        EXPECT_EQ(WEXITSTATUS(*status), 0) << program.diagnostics();
        EXPECT_EQ(program.output().find("runtime error"), std::string::npos) << program.output();
        EXPECT_EQ(program.output().find("Sanitizer"), std::string::npos) << program.output();
    }

    XServer server;
    RunFolder folder{ASTRELLE_RES_ROOT};
};

TEST_F(BadFiles, PreferenceFilesWithExtremeFloatsStillStartAndFly) {
    run_once(1);  // a first run writes both files
    ASSERT_TRUE(fs::exists(main_file()));
    const std::vector<char> good = read_bytes(main_file());
    const float values[] = {3.4e38f, -3.4e38f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(), 0.0f};
    for (const float v : values) {
        SCOPED_TRACE(v);
        std::vector<char> bad = good;
        for (const float_run& r : main_file_floats)
            for (int k = 0; k < r.count; ++k) std::memcpy(&bad[static_cast<std::size_t>(r.offset + 4 * k)], &v, 4);
        std::ofstream(main_file(), std::ios::binary).write(bad.data(), static_cast<std::streamsize>(bad.size()));
        run_once(1);
        if (HasFatalFailure()) return;
    }
}

TEST_F(BadFiles, ResolutionFileOutOfRangeAsksForTheLanguageAndStarts) {
    e2e::write_text_file(folder.resolution_file(),
                         "I\n760 version\n  1024   768 2147483647 2147483647     7     1    0.000000  1e30");
    run_once(2);  // the language chooser, then the notice
    // Written back at the quit: the defaults for depth and switch, the language chosen (English).
    const std::string text = e2e::read_text_file(folder.resolution_file());
    std::istringstream body(text.substr(text.find('\n', text.find('\n') + 1) + 1));
    std::vector<double> values;
    for (double v = 0; body >> v;) values.push_back(v);
    ASSERT_GE(values.size(), 5u) << text;
    EXPECT_EQ(std::vector<double>(values.begin(), values.begin() + 5), (std::vector<double>{1024, 768, 32, 1, 0}))
        << text;
}

// A resolution file cut short used to stop every start with a bare "File-scanning error!" that
// named no file: now the run starts on the defaults, says which file was damaged, and writes the
// file whole at the quit.
TEST_F(BadFiles, DamagedResolutionFileStartsOnItsDefaultsAndIsWrittenWhole) {
    e2e::write_text_file(folder.resolution_file(), "I\n760 version\n 1024 768");
    run_once(1);
    if (HasFatalFailure()) return;
    const std::string told = folder.read("program_output.txt"), logged = folder.read("Error.out");
    const std::string named = "./Astrelle Resources/Preferences/Astrelle Resolution.prf is damaged";
    EXPECT_NE(told.find(named), std::string::npos) << told;
    EXPECT_NE(logged.find(named), std::string::npos) << logged;
    EXPECT_EQ(told.find("File-scanning error"), std::string::npos) << told;
    const std::string text = e2e::read_text_file(folder.resolution_file());
    std::istringstream body(text.substr(text.find('\n', text.find('\n') + 1) + 1));
    std::vector<double> values;
    for (double v = 0; body >> v;) values.push_back(v);
    ASSERT_EQ(values.size(), 8u) << text;
    // The defaults, and the key help that the run switched off with Tab.
    EXPECT_EQ(std::vector<double>(values.begin(), values.begin() + 6), (std::vector<double>{1024, 768, 32, 1, 0, 0}))
        << text;
}

// The region named by the first-run defaults holds the 63-byte file that froze the start.
TEST_F(BadFiles, CrowdedFieldRegionStartsWithoutAStall) {
    folder.write("Astrelle Resources/regions/default.reg",
                 "I\n1 version\nFIELD 0 0 0 1000000 2500\nFIELD 0 0 -5000000 1 2499\n");
    run_once(1);
}

}  // namespace
