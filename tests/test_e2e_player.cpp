// What a player meets on the real program at more than one window size: boxes and the key help
// centred on the window, the menu bar hit where it is drawn, screenshots without the menu that
// chose them, a save after a fallback design that asks for a file name.
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Common/GenC/capacities.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/Graph/hl_graph_text.h"
#include "support/e2e_menus.h"
#include "support/e2e_program.h"

namespace {
namespace fs = std::filesystem;
using e2e::Program;
using e2e::RunFolder;
using e2e::XServer;
using e2e::changed_pixels;

using e2e::pause_ms;

struct WindowSize {
    int width, height;
};

std::string size_name(const ::testing::TestParamInfo<WindowSize>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// The smallest box around the screen pixels for which the test holds, counting only rows and
// columns where it holds for at least `min_run` pixels (so that stars and text specks do not count).
struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool found() const { return x1 >= x0 && y1 >= y0; }
    double centre_x() const { return (x0 + x1 + 1) / 2.0; }
    double centre_y() const { return (y0 + y1 + 1) / 2.0; }
};

Box lit_box(const e2e::Screenshot& s, int width, int height, int min_run,
            const std::function<bool(const unsigned char*)>& lit) {
    std::vector<int> columns(width, 0), rows(height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (lit(s.pixel(x, y))) ++columns[x], ++rows[y];
    Box b{width, height, -1, -1};
    for (int x = 0; x < width; ++x)
        if (columns[x] >= min_run) b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
    for (int y = 0; y < height; ++y)
        if (rows[y] >= min_run) b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
    return b;
}

class PlayerSizes : public ::testing::TestWithParam<WindowSize> {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
        folder.write("Astrelle Resources/Preferences/Astrelle Resolution.prf",
                     e2e::resolution_file_text(GetParam().width, GetParam().height));
    }
    void start() {
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.wait_for_log("max texture size :", e2e::start_timeout)) << program.diagnostics();
        const auto window = program.wait_for_window(10);
        ASSERT_TRUE(window.has_value()) << program.diagnostics();
        ASSERT_EQ(window->width, GetParam().width);
        ASSERT_EQ(window->height, GetParam().height);
    }

    XServer server;
    RunFolder folder{ASTRELLE_RES_ROOT};
    Program program{server, folder, ASTRELLE_BINARY};
};

// The start-up notice stands in the middle of the window, as at 1024 x 768, and the key help in
// the display's upper right, as far from the frame's corner.
TEST_P(PlayerSizes, NoticeStandsInTheMiddleAndKeyHelpBesideTheWeaponList) {
    start();
    const int W = GetParam().width, H = GetParam().height;
    // The notice box: pixels lighter than the plain background of the corner.
    Box notice;
    ASSERT_TRUE(e2e::wait_until(
        [&] {
            const auto shot = program.screenshot(folder.path() / "notice.ppm");
            if (!shot) return false;
            const unsigned char* corner = shot->pixel(5, 5);
            notice = lit_box(*shot, W, H, 150, [&](const unsigned char* p) {
                return std::abs(p[0] - corner[0]) + std::abs(p[1] - corner[1]) + std::abs(p[2] - corner[2]) > 30;
            });
            return notice.found();
        },
        20, 0.3))
        << program.diagnostics();
    // The box is 400 x 220; its frame reaches a few pixels beyond, its title bar a few more.
    EXPECT_NEAR(notice.x1 - notice.x0 + 1, 400, 20);
    EXPECT_NEAR(notice.y1 - notice.y0 + 1, 220, 20);
    EXPECT_NEAR(notice.centre_x(), W / 2.0, 8) << "the notice is off-centre across";
    EXPECT_NEAR(notice.centre_y(), H / 2.0, 8) << "the notice is off-centre up and down";

    // The key help (on at the first start): what changes when Tab hides it on a paused flight.
    program.key(XK_Return);
    ASSERT_TRUE(program.wait_for_log("lowest free text index=", 30)) << program.diagnostics();
    pause_ms(1500);
    program.key(XK_p);
    // Paused once two pictures a moment apart agree (only the space dust may twinkle).
    const auto with_help = program.wait_for_still_picture(folder.path() / "help_on.ppm", 0, 0, W, H);
    ASSERT_TRUE(with_help.has_value())
        << "the flight did not pause" << program.diagnostics();
    program.key(XK_Tab);
    Box help;
    ASSERT_TRUE(e2e::wait_until(
        [&] {
            const auto without_help = program.screenshot(folder.path() / "help_off.ppm");
            if (!without_help) return false;
            help = lit_box(*with_help, W, H, 100, [&](const unsigned char* p) {
                const unsigned char* q = without_help->pixel(0, 0) + (p - with_help->pixel(0, 0));
                return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 20;
            });
            return help.found();
        },
        20, 0.2))
        << "Tab changed nothing" << program.diagnostics();
    EXPECT_NEAR(help.x1 - help.x0 + 1, 300, 4) << "the key help is cut off";
    EXPECT_NEAR(help.y1 - help.y0 + 1, 190, 4) << "the key help is cut off";
    // Beside the weapon list, clear of the display's middle: its right side 135 pixels in from the
    // frame's (which stands 10 in from the window's), its top 14 below the frame's top.
    EXPECT_NEAR(help.x1 + 1, W - 10 - 135, 3);
    EXPECT_NEAR(help.y0, 10 + 14, 3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlayerSizes, ::testing::Values(WindowSize{1024, 768}, WindowSize{1280, 1024}),
                         size_name);

// The program at its default size, past the start-up notice, on a paused flight without the key
// help, so that only what the test does changes the picture.
class Player : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    }
    void start_paused_flight() {
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.wait_for_log("max texture size :", e2e::start_timeout)) << program.diagnostics();
        const auto window = program.wait_for_window(10);
        ASSERT_TRUE(window.has_value()) << program.diagnostics();
        program.key(XK_Return);
        ASSERT_TRUE(program.wait_for_log("lowest free text index=", 30)) << program.diagnostics();
        pause_ms(1000);
        program.key(XK_Tab);
        program.key(XK_p);
        // Paused once two pictures a moment apart agree (only the space dust may twinkle).
        const int W = window->width, H = window->height;
        ASSERT_TRUE(program.wait_for_still_picture(folder.path() / "paused.ppm", 0, 0, W, H).has_value())
            << "the flight did not pause" << program.diagnostics();
    }

    XServer server;
    RunFolder folder{ASTRELLE_RES_ROOT};
    Program program{server, folder, ASTRELLE_BINARY};
};

// A 24-bit BMP as the program writes it (rows bottom first, blue first), as a screen picture.
std::optional<e2e::Screenshot> read_bmp(const fs::path& path) {
    const std::string bytes = e2e::read_text_file(path);
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return std::nullopt;
    auto le32 = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8 |
                                static_cast<unsigned char>(bytes[at + 2]) << 16 |
                                static_cast<unsigned char>(bytes[at + 3]) << 24);
    };
    e2e::Screenshot shot;
    shot.width = le32(18);
    shot.height = std::abs(le32(22));
    const std::size_t row = static_cast<std::size_t>(shot.width) * 3;  // 1024 columns: no padding
    if (shot.width <= 0 || bytes.size() < 54 + row * shot.height) return std::nullopt;
    shot.rgb.resize(row * shot.height);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            for (int c = 0; c < 3; ++c)
                shot.rgb[y * row + x * 3 + c] = static_cast<unsigned char>(bytes[54 + (shot.height - 1 - y) * row + x * 3 + (2 - c)]);
    return shot;
}

// View > Screenshot saves the flight as the player sees it once the menu has closed.
TEST_F(Player, ScreenshotFromTheMenuDoesNotShowTheMenu) {
    const e2e::MenuLayout menus(folder.resources());
    start_paused_flight();
    ASSERT_TRUE(e2e::choose_menu(program, menus, 1200));
    std::optional<e2e::Screenshot> saved;
    ASSERT_TRUE(e2e::wait_until([&] { return (saved = read_bmp(folder.path() / "screenshot_0.bmp")).has_value(); }, 10))
        << "no screenshot" << program.diagnostics();
    ASSERT_EQ(saved->width, 1024);
    ASSERT_EQ(saved->height, 768);
    // The paused flight once the menu has closed: the bar and the View menu hung over the upper part.
    const auto after = program.wait_for_still_picture(folder.path() / "after.ppm", 0, 0, 1024, 400);
    ASSERT_TRUE(after.has_value()) << program.diagnostics();
    const int area = 1024 * 400;
    EXPECT_LT(changed_pixels(*saved, *after, 0, 0, 1024, 400), area / 100) << "the screenshot shows the menu";
}

struct BarCase {
    const char* name;
    int language;
};

class MenuBar : public Player, public ::testing::WithParamInterface<BarCase> {};

// A click on each title where it is drawn opens that title's menu: its panel drops down from
// the title's left edge, and the bar left of it stays as it was.
TEST_P(MenuBar, EachTitleOpensTheMenuDrawnThere) {
    folder.write("Astrelle Resources/Preferences/Astrelle Resolution.prf",
                 e2e::resolution_file_text(1024, 768, GetParam().language));
    const e2e::MenuLayout menus(folder.resources(), GetParam().language);
    struct Title {
        float left, drawn_left, drawn_right, panel_bottom;
    };
    std::vector<Title> titles;
    for (int m = 0; m < capacity::popup_menu_index; ++m) {
        if (menu_title[m].empty() || menu_parent[m] != -1) continue;
        // Where the bar draws the text: 10 units in, in the proportional font or in Korean glyphs
        // of 15 units (two bytes each).
        const float width = GetParam().language == LANGUAGE_KOREAN ? 15.0f * (menu_title[m].size() / 2)
                                                                    : OGL_string_width(menu_title[m]);
        float bottom = menu_title_rect[m].bottom;
        for (int k = 0; k < capacity::menu_items; ++k)
            if (!menu_item_text[m * capacity::menu_items + k].empty())
                bottom = std::min(bottom, menu_item_rect[m * capacity::menu_items + k].bottom);
        titles.push_back({menu_title_rect[m].left, menu_title_rect[m].left + 10, menu_title_rect[m].left + 10 + width,
                          bottom});
    }
    ASSERT_GE(titles.size(), 5u);
    start_paused_flight();
    program.move_to_panel(titles[0].drawn_left, 759);
    pause_ms(500);
    const auto bar = program.screenshot(folder.path() / "bar.ppm");
    ASSERT_TRUE(bar.has_value());
    // Each title is clicked in the middle of its text and on its last letter.
    for (std::size_t n = 0; n < 2 * titles.size(); ++n) {
        const std::size_t t = n / 2;
        const float x = n % 2 == 0 ? (titles[t].drawn_left + titles[t].drawn_right) / 2 : titles[t].drawn_right - 4;
        SCOPED_TRACE("title " + std::to_string(t) + " at x " + std::to_string(x));
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0, l0 = 0, m0 = 0, l1 = 0, m1 = 0;
        program.panel_to_screen(titles[t].left + 4, 748, x0, y0);
        program.panel_to_screen(titles[t].left + 40, std::max(titles[t].panel_bottom + 4, 700.0f), x1, y1);
        program.panel_to_screen(titles[t].left - 30, 748, l0, m0);
        program.panel_to_screen(titles[t].left - 6, 700, l1, m1);
        auto dropped_here = [&](const e2e::Screenshot& shot) {
            return changed_pixels(*bar, shot, x0, y0, x1, y1) > (x1 - x0) * (y1 - y0) / 2;
        };
        program.click_panel(x, 759);
        std::optional<e2e::Screenshot> open;
        EXPECT_TRUE(e2e::wait_until(
            [&] {
                open = program.screenshot(folder.path() / ("open_" + std::to_string(n) + ".ppm"));
                return open && dropped_here(*open);
            },
            10, 0.2))
            << "no menu dropped down under this title";
        if (open && l0 >= 0) {
            EXPECT_LT(changed_pixels(*bar, *open, l0, m0, l1, m1), (l1 - l0) * (m1 - m0) / 10)
                << "the menu that dropped down belongs to a title further left";
        }
        program.click_panel(x, 759);  // closes it again
        EXPECT_TRUE(e2e::wait_until(
            [&] {
                const auto closed = program.screenshot(folder.path() / "closed.ppm");
                return closed && !dropped_here(*closed);
            },
            10, 0.2))
            << "the menu did not close on a second click on its title";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuBar, ::testing::Values(BarCase{"english", 0}, BarCase{"korean", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
