// The real program, started in a fresh folder on a private X server and driven with synthetic X
// input: its window, its capability report, the resolution file, and a clean quit on a signal.
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "support/e2e_program.h"

using e2e::changed_pixels;

namespace {
using e2e::Program;
using e2e::RunFolder;
using e2e::XServer;

using e2e::start_timeout;

// The numbers after the two header lines of a resolution file.
std::vector<double> resolution_values(const std::string& text) {
    std::istringstream in(text);
    std::string marker, version_line;
    std::getline(in, marker);
    std::getline(in, version_line);
    std::vector<double> values;
    double v = 0;
    while (in >> v) values.push_back(v);
    return values;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    }

    // Starts the program and waits until it has written its capability report, the last thing
    // before the start-up notice waits for the player.
    void start_to_notice() {
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.wait_for_log("max texture size :", start_timeout)) << program.diagnostics();
    }

    // Accepts the start-up notice with Return, as a player would, and waits for the flight: a quit
    // during the start-up would not save the files.
    void accept_notice() {
        ASSERT_TRUE(program.wait_for_start_screen(start_timeout)) << program.output();
        program.key(XK_Return);
        ASSERT_TRUE(program.wait_for_flight(start_timeout)) << program.output();
    }

    // Quits by a signal and expects the ordered shut-down with a zero status.
    void quit_cleanly(int sig = SIGTERM) {
        program.signal(sig);
        const auto status = program.wait_exit(30);
        ASSERT_TRUE(status.has_value()) << "still running after the signal";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0)
                                        << "\n" << program.output() << "\nError.out:\n" << folder.read("Error.out");
        EXPECT_EQ(WEXITSTATUS(*status), 0) << program.output();
        // In the sanitizer build a fault anywhere in the run shows here.
        EXPECT_EQ(program.output().find("runtime error"), std::string::npos) << program.output();
        EXPECT_EQ(program.output().find("AddressSanitizer"), std::string::npos) << program.output();
    }

    XServer server;
    RunFolder folder{ASTRELLE_RES_ROOT};
    Program program{server, folder, ASTRELLE_BINARY};
};

TEST_F(EndToEnd, OpensItsUndecoratedWindowAtTheTopLeftWithTheDefaultSize) {
    start_to_notice();
    const auto window = program.wait_for_window(10);
    ASSERT_TRUE(window.has_value()) << program.output();
    EXPECT_TRUE(window->override_redirect);
    EXPECT_EQ(window->x, 0);
    EXPECT_EQ(window->y, 0);
    EXPECT_EQ(window->width, 1024);
    EXPECT_EQ(window->height, 768);
}

TEST_F(EndToEnd, WritesTheCapabilityReportWithItsLabels) {
    start_to_notice();
    std::istringstream log(folder.read("Error.out"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    const std::vector<std::string> labels = {
        "OpenGL Vendor    :", "OpenGL Render    :", "OpenGL Version   :", "OpenGL Extensions:",
        "found_opengl_12  :", "found_clamp_SGI  :", "found_clamp_ARB  :", "found_mul_tex    :",
        "found_env_add    :", "found_dis_fog    :", "num_tex_units    :", "max_iso_filtering:",
        "max texture size :"};
    std::size_t start = 0;
    while (start < lines.size() && lines[start] != "OpenGL Situation:") ++start;
    ASSERT_LT(start + labels.size(), lines.size() + 1) << folder.read("Error.out");
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::string& line = lines[start + 1 + i];
        EXPECT_EQ(line.substr(0, labels[i].size()), labels[i]) << "line " << i;
        EXPECT_NE(line.size() > labels[i].size() ? line[labels[i].size()] : 'x', ' ') << "no blank after the colon";
    }
    // The flags are 0 or 1.
    for (std::size_t i = 4; i < 10; ++i) {
        const std::string value = lines[start + 1 + i].substr(labels[i].size());
        EXPECT_TRUE(value == "0" || value == "1") << labels[i] << value;
    }
    EXPECT_GT(std::stoi(lines[start + 13].substr(labels[12].size())), 0);
}

struct ResolutionCase {
    const char* name;
    int asked_width, asked_height;
    int window_width, window_height;
};

class Resolution : public EndToEnd, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(Resolution, FileSetsTheWindowAndIsWrittenBackAtQuit) {
    const ResolutionCase& c = GetParam();
    e2e::write_text_file(folder.resolution_file(), e2e::resolution_file_text(c.asked_width, c.asked_height));
    start_to_notice();
    const auto window = program.wait_for_window(10);
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->width, c.window_width);
    EXPECT_EQ(window->height, c.window_height);
    accept_notice();
    quit_cleanly();
    const auto values = resolution_values(e2e::read_text_file(folder.resolution_file()));
    ASSERT_EQ(values.size(), 8u) << e2e::read_text_file(folder.resolution_file());
    EXPECT_EQ(values[0], c.window_width);
    EXPECT_EQ(values[1], c.window_height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Resolution,
                         ::testing::Values(ResolutionCase{"larger_screen", 1280, 1024, 1280, 1024},
                                           ResolutionCase{"too_small", 800, 600, 1024, 768}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndToEnd, LeavesTheNoticeForTheFlightScreen) {
    start_to_notice();
    ASSERT_TRUE(program.wait_for_window(10).has_value());
    // The notice box stands in the middle of the logical screen while the program waits.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    program.panel_to_screen(312, 494, x0, y0);
    program.panel_to_screen(712, 274, x1, y1);
    std::optional<e2e::Screenshot> notice;
    ASSERT_TRUE(e2e::wait_until(
        [&] {
            notice = program.screenshot(folder.path() / "notice.ppm");
            return notice && notice->brightest(x0, y0, x1, y1) > 0;
        },
        20, 0.5))
        << "the notice box never showed";
    // While it waits for the player, nothing moves there.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto still = program.screenshot(folder.path() / "notice2.ppm");
    ASSERT_TRUE(still.has_value());
    EXPECT_EQ(changed_pixels(*notice, *still, x0, y0, x1, y1), 0);

    accept_notice();
    // Past the notice, the rest of the start-up runs and the frame loop draws the flight screen
    // in its place.
    std::optional<e2e::Screenshot> flight;
    const int box_pixels = (x1 - x0) * (y1 - y0);
    EXPECT_TRUE(e2e::wait_until(
        [&] {
            flight = program.screenshot(folder.path() / "flight.ppm");
            return flight && changed_pixels(*notice, *flight, x0, y0, x1, y1) > box_pixels / 4;
        },
        30, 0.5))
        << "the notice never gave way";
    EXPECT_TRUE(program.running()) << program.output();
    quit_cleanly();
}

TEST_F(EndToEnd, QuitsInOrderOnInterruptAndGivesTheKeyboardBack) {
    start_to_notice();
    ASSERT_TRUE(program.wait_for_window(10).has_value());
    accept_notice();
    quit_cleanly(SIGINT);
    // The shut-down switched auto-repeat back on for the whole display and wrote both files.
    XKeyboardState keyboard{};
    XGetKeyboardControl(server.display(), &keyboard);
    EXPECT_EQ(keyboard.global_auto_repeat, AutoRepeatModeOn);
    EXPECT_TRUE(std::filesystem::exists(folder.resolution_file()));
    EXPECT_EQ(program.output().find("Corvane Error"), std::string::npos) << program.output();
}
TEST_F(EndToEnd, QuitsInOrderWhileTheStartUpNoticeWaits) {
    start_to_notice();
    ASSERT_TRUE(program.wait_for_window(10).has_value());
    quit_cleanly();  // the notice's own loop ends the run as the main loop would
    // The start-up had not yet read the player's settings, so it wrote none over them (nor, on this
    // first run, any defaults in their place).
    EXPECT_FALSE(std::filesystem::exists(folder.resolution_file()));
}
}  // namespace
