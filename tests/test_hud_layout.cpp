// The flight screen's layout, read from the boxes of the words and the line segments one frame
// draws (the layout record of the 2D drawing): at first start, with the key help, the targeting
// block on a target ahead, the data rows and every item of the head-up display showing content,
// no two words overlap, no line crosses a word and every word lies inside the window, at
// 1024 x 768 and at 1280 x 1024. The items keep their places relative to the display's frame.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/hud.h"
#include "Astrelle/init.h"
#include "Astrelle/init_resources.h"
#include "Astrelle/init_world.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_main.h"
#include "Astrelle/trajectory.h"
#include "Astrelle/world_render.h"
#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_dataout.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/Graph/hl_graph.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "support/flight_screen.h"
#include "support/gl_context.h"

namespace {

bool overlap(const drawn_box& a, const drawn_box& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Whether a segment passes through the inside of a box (Liang-Barsky clipping; touching the
// edge is not crossing).
bool crosses(const drawn_segment& s, const drawn_box& b) {
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {s.x1 - b.x0, b.x1 - s.x1, s.y1 - b.y0, b.y1 - s.y1};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] <= 0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 >= t1) return false;
    }
    return true;
}

std::string describe(const drawn_word& w) {
    std::ostringstream o;
    o << '"' << w.text << "\" " << w.box.x0 << ".." << w.box.x1 << " x " << w.box.y0 << ".." << w.box.y1;
    return o.str();
}

// Every overlap of two words, every line through a word and every word outside the window.
std::vector<std::string> layout_faults(const drawing_record& r, int W, int H) {
    std::vector<std::string> faults;
    const auto& words = r.words;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const drawn_box& b = words[i].box;
        if (b.x0 < 0 || b.y0 < 0 || b.x1 > static_cast<float>(W) || b.y1 > static_cast<float>(H))
            faults.push_back(describe(words[i]) + " leaves the window");
        for (std::size_t j = i + 1; j < words.size(); ++j)
            if (overlap(b, words[j].box)) faults.push_back(describe(words[i]) + " overlaps " + describe(words[j]));
        for (const drawn_segment& s : r.lines)
            if (crosses(s, b)) {
                std::ostringstream o;
                o << describe(words[i]) << " crossed by the line " << s.x1 << "," << s.y1 << " - " << s.x2 << ","
                  << s.y2;
                faults.push_back(o.str());
            }
    }
    return faults;
}

TEST(LayoutChecks, OverlapsAndCrossingsAreFound) {
    drawing_record r;
    r.words = {{{10, 10, 40, 20}, "a"}, {{39, 15, 60, 25}, "b"}, {{60, 15, 70, 25}, "c"}};
    r.lines = {{0, 30.5f, 100, 30.5f}, {65.5f, 0, 65.5f, 100}, {20.5f, 0, 20.5f, 10}};
    const auto faults = layout_faults(r, 100, 100);
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("\"a\""), std::string::npos);
    EXPECT_NE(faults[0].find("overlaps \"b\""), std::string::npos) << "boxes one unit into each other";
    EXPECT_NE(faults[1].find("\"c\" 60..70"), std::string::npos) << "a line through a box";
    r.words.push_back({{95, 95, 101, 99}, "d"});
    EXPECT_EQ(layout_faults(r, 100, 100).size(), 3u) << "past the window's edge";
}

// The layout record of a drawn string: a box per word, from its first glyph to its last glyph's
// ink, on the glyphs' ink rows, in window pixels; a number is one word from its sign to its last
// cell.
class LayoutRecord : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        bitmaps_folder = std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/bitmaps/";
        base_folder = "./";
        OGL_load_sprite_sheet();
    }
};

TEST_F(LayoutRecord, WordsAndNumbersAreRecordedWhereTheyAreDrawn) {
    drawing_record r;
    drawing_recorder = &r;
    OGL_draw_string(43, 100, 200, "  IN TORP  RANGE", NO_WRAP, FONT_MONO_SMALL);
    OGL_draw_number(43, 300, 200, -12.5f, 5, 2, FONT_MONO_SMALL);
    OGL_draw_string(43, 100, 100, "alpha beta gamma delta", 100, FONT_PROPORTIONAL);
    OGL_line(43, 1, 10, 20, 30, 40);
    OGL_frame_rect(43, 1, 50, 60, 10, 5);
    drawing_recorder = nullptr;
    OGL_draw_string(43, 0, 0, "not recorded", NO_WRAP, FONT_MONO_SMALL);

    ASSERT_EQ(r.words.size(), 8u);
    EXPECT_EQ(r.words[0].text, "IN");
    EXPECT_FLOAT_EQ(r.words[0].box.x0, 112);
    EXPECT_FLOAT_EQ(r.words[0].box.x1, 123) << "the last glyph's spacing column is not ink";
    EXPECT_FLOAT_EQ(r.words[0].box.y0, 198);
    EXPECT_FLOAT_EQ(r.words[0].box.y1, 207);
    EXPECT_EQ(r.words[2].text, "RANGE");
    EXPECT_FLOAT_EQ(r.words[2].box.x0, 100 + 11 * 6);
    EXPECT_EQ(r.words[3].text, "-12.5");
    EXPECT_FLOAT_EQ(r.words[3].box.x0, 300 - 6 + 1) << "from the sign";
    EXPECT_FLOAT_EQ(r.words[3].box.x1, 329);
    // Wrapped: "delta" starts the second line, 10 units lower, at the start.
    EXPECT_EQ(r.words[7].text, "delta");
    EXPECT_FLOAT_EQ(r.words[7].box.x0, 100);
    EXPECT_FLOAT_EQ(r.words[7].box.y0, 88);
    ASSERT_EQ(r.lines.size(), 5u);
    EXPECT_FLOAT_EQ(r.lines[0].x1, 10.5f);
    EXPECT_FLOAT_EQ(r.lines[0].y2, 40.5f);
    EXPECT_FLOAT_EQ(r.lines[1].x1, 50.5f);
    EXPECT_FLOAT_EQ(r.lines[1].y2, 64.5f) << "the outline's left side";
}

// A first start: the defaults, the shipped ships and region, the flight restarted; then every item
// of the display given content.
class FirstStartLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::getenv("DISPLAY") == nullptr) return;
        std::filesystem::current_path(ASTRELLE_RES_ROOT);
        gl_ = new GlContext(1280, 1024);
    }
    static void TearDownTestSuite() {
        delete gl_;
        gl_ = nullptr;
    }
    void SetUp() override {
        if (gl_ == nullptr || !gl_->ok()) GTEST_SKIP() << "no X display or GLX context (run under xvfb-run)";
    }
    void TearDown() override {
        drawing_recorder = nullptr;
        fatal_alerts_throw = false;
    }

    // The window's size and the flight screen's rectangle, as start-up and the window switch set
    // them, and a first start's flight.
    static void first_start(int W, int H) {
        gl_->reset_frame();
        open_flight_screen(W, H);
        build_folder_table();
        fill_constant_tables();
        OGL_fill_colour_table();
        OGL_load_sprite_sheet();
        last_texture_option = -99;
        init_resources(RES_STARS);
        init_resources(RES_TEXTURES);
        clear_world_tables();
        clear_world();
        set_application_defaults();
        key_help_on = 1;
        use_ip.fill(0);
        joystick_active = 0;
        mouse_yoke = 0;
        sim_paused = 0;
        time_step = 0.02f;
        sim_time = 0;
        for (int i = 0; i < ship_count; ++i) ship_file_io(998, i);
        load_region();
        restart_flight();
        first_frame = 0;
    }

    // Flying at the first hoop, in reach of both weapons, a torpedo out, every failure, a planet,
    // the reverse throttle, 3 g and every data row on the screen.
    static void every_item_with_content() {
        ShipState& s = ships[0];
        const float speed = 120;
        const float nose[3] = {0, 0, -1};
        float world[3];
        body_to_world(s.attitude_trig, nose, world);
        for (int k = 0; k < 3; ++k) s.vel[k] = speed * world[k];
        for (int i = 0; i < ship_count; ++i)
            if (ships[i].present) ship_physics_step(i);
        world_step();
        ASSERT_TRUE(HUD_target_valid(s)) << "the first hoop is the target";
        s.laser_reach = s.torpedo_reach = s.target_distance + 1000;
        s.torp_state[98] = TORP_LAUNCHED;
        s.torp_rel_pos[98][2] = -1234;
        s.torp_life[98] = 12.34f;
        for (int& f : s.failure) f = 1;
        planet_present = 1;
        s.altitude = 123456;
        s.vertical_speed = -321;
        s.orbital_speed = 7654;
        s.reverse_mode = 1;
        s.command[IN_THROTTLE] = 0.5f;
        s.accel[1] = 3 * gravity_accel;
        ship_designs[0].sas_gain_roll = std::max(ship_designs[0].sas_gain_roll, 0.1f);
        out_dat_screen.fill(0);
        for (int r = 0; r < out_dat_rows; ++r) out_dat_screen[static_cast<std::size_t>(r)] = 1;
    }

    // One frame of the forward view, recorded; kept as a picture when ASTRELLE_LAYOUT_PICTURES
    // names a folder.
    static drawing_record recorded_frame(int W, int H, const std::string& picture_suffix = "") {
        drawing_record r;
        view_mode = VIEW_FORWARD;
        drawing_recorder = &r;
        draw_world();
        drawing_recorder = nullptr;
        glFinish();
        if (const char* folder = std::getenv("ASTRELLE_LAYOUT_PICTURES")) {
            const auto rgb = gl_->read_rgb(0, 0, W, H);
            const std::string path = std::string(folder) + "/layout_" + std::to_string(W) + picture_suffix + ".ppm";
            if (FILE* f = std::fopen(path.c_str(), "wb")) {
                std::fprintf(f, "P6\n%d %d\n255\n", W, H);
                for (int y = H - 1; y >= 0; --y)
                    std::fwrite(&rgb[static_cast<std::size_t>(y) * W * 3], 1, static_cast<std::size_t>(W) * 3, f);
                std::fclose(f);
            }
        }
        return r;
    }

    // The n-th word of that text (from 0), or nothing.
    static const drawn_word* find_word(const drawing_record& r, const std::string& text, int n = 0) {
        for (const drawn_word& w : r.words)
            if (w.text == text && n-- == 0) return &w;
        return nullptr;
    }

    static GlContext* gl_;
};
GlContext* FirstStartLayout::gl_ = nullptr;

struct WindowSize {
    int W, H;
};
constexpr WindowSize window_sizes[] = {{1024, 768}, {1280, 1024}};

// Every item drew; no word overlaps another, is crossed by a line (also by a marker held in a
// corner) or leaves the window or the display's frame.
void check_layout(const drawing_record& r, const WindowSize size) {
    // The key help, the targeting block, the speed tag, the data rows, the lists and the figures.
    for (const char* word : {"tab", "TORPEDO", "IN", "LASER", "v=", "m/s", "freq", "TORPEDOS:", "SECONDARY", "torp",
                             "10G", "LIGHT-RATIO:", "ALTITUDE:", "(REVERSE)", "ARTIFICIAL"})
        EXPECT_TRUE(std::any_of(r.words.begin(), r.words.end(), [&](const drawn_word& w) { return w.text == word; }))
            << word;
    // A marker whose direction lies far off the view axis is held at the frame's border, 10
    // pixels in; a target ahead holds its reciprocal marker, flight its retrograde one, in a
    // corner. Texts keep clear of a 10 x 10 square in every corner.
    drawing_record with_corners = r;
    for (const float x : {20.0f, size.W - 20.0f})
        for (const float y : {20.0f, size.H - 20.0f}) {
            const float x0 = x - 4.5f, y0 = y - 4.5f, x1 = x + 4.5f, y1 = y + 4.5f;
            with_corners.lines.push_back({x0, y0, x0, y1});
            with_corners.lines.push_back({x0, y1, x1, y1});
            with_corners.lines.push_back({x1, y1, x1, y0});
            with_corners.lines.push_back({x1, y0, x0, y0});
        }
    for (const std::string& f : layout_faults(with_corners, size.W, size.H)) ADD_FAILURE() << f;
    // Inside the display's frame, whose lines stand 10 pixels in from the window's edges.
    for (const drawn_word& w : r.words)
        EXPECT_TRUE(w.box.x0 > 10.5f && w.box.y0 > 10.5f && w.box.x1 < size.W - 10.5f && w.box.y1 < size.H - 10.5f)
            << describe(w) << " outside the frame";
}

TEST_F(FirstStartLayout, NoWordOverlapsAnotherOrIsCrossedByALine) {
    // Also once the player has clicked the middle to steer with the mouse: the yoke's box about
    // the centre, where the targeting block stands.
    for (const WindowSize size : window_sizes)
        for (const int yoke : {0, 1}) {
            SCOPED_TRACE(testing::Message() << size.W << " x " << size.H << (yoke ? ", mouse yoke" : ""));
            first_start(size.W, size.H);
            every_item_with_content();
            mouse_yoke = yoke;
            check_layout(recorded_frame(size.W, size.H, yoke ? "_yoke" : ""), size);
        }
}

// In the large window every item stands where it stands in the small one, measured from the side
// of the frame (or its middle) that it belongs to; the G meter's scale stretches with its column.
TEST_F(FirstStartLayout, ItemsKeepTheirPlacesRelativeToTheFrame) {
    struct Anchor {
        const char* item;
        const char* word;
        int occurrence;
        char x_side, y_side;  // L, C or R; B, C or T
    };
    const Anchor anchors[] = {
        {"key help", "tab", 0, 'R', 'T'},
        {"weapon list", "TORPEDOS:", 0, 'R', 'T'},
        {"weapon list", "TORPEDO", 1, 'R', 'T'},
        {"failure list", "THRUSTER", 0, 'R', 'B'},
        {"failure list", "SECONDARY", 0, 'R', 'B'},
        {"torpedo data", "torp", 1, 'R', 'B'},
        {"flight figures", "LIGHT-RATIO:", 0, 'L', 'B'},
        {"throttle", "(REVERSE)", 0, 'L', 'B'},
        {"G meter", "10G", 0, 'L', 'T'},
        {"G meter", "05G", 0, 'L', 'C'},
        {"G meter", "00G", 0, 'L', 'B'},
        {"data rows", "freq", 0, 'L', 'T'},
        {"data rows", "true", 0, 'L', 'T'},
        {"targeting block", "TARGET", 0, 'C', 'C'},
        {"targeting block", "REVERSE", 0, 'C', 'C'},
        {"speed tag", "v=", 0, 'C', 'C'},
    };
    struct Frame {
        drawing_record r;
        float L, R, B, T;
    };
    std::vector<Frame> frames;
    for (const WindowSize size : window_sizes) {
        first_start(size.W, size.H);
        every_item_with_content();
        frames.push_back({recorded_frame(size.W, size.H), 10, size.W - 10.0f, 10, size.H - 10.0f});
    }
    const auto offset = [](const Frame& f, const drawn_word& w, char side, bool horizontal) {
        const float v = horizontal ? w.box.x0 : w.box.y0;
        const float lo = horizontal ? f.L : f.B, hi = horizontal ? f.R : f.T;
        if (side == 'L' || side == 'B') return v - lo;
        if (side == 'R' || side == 'T') return v - hi;
        return v - (lo + hi) / 2;
    };
    for (const Anchor& a : anchors) {
        SCOPED_TRACE(testing::Message() << a.item << " (\"" << a.word << "\")");
        const drawn_word* small = find_word(frames[0].r, a.word, a.occurrence);
        const drawn_word* large = find_word(frames[1].r, a.word, a.occurrence);
        ASSERT_NE(small, nullptr);
        ASSERT_NE(large, nullptr);
        EXPECT_NEAR(offset(frames[1], *large, a.x_side, true), offset(frames[0], *small, a.x_side, true), 0.5);
        EXPECT_NEAR(offset(frames[1], *large, a.y_side, false), offset(frames[0], *small, a.y_side, false), 0.5);
    }
}

}  // namespace
