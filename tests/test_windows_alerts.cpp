// In-screen windows, the alert box and the question box. The modal loops run on the real frame
// loop; a scripted clock plays the user's part once per pass (pointer, clicks, keys).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Astrelle/app_state.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/Graph/hl_btn.h"
#include "Common/Graph/hl_graph.h"
#include "Common/Graph/hl_graph_colour.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "support/gl_context.h"
#include "support/scripted_clock.h"
#include "test_widgets_feedback.h"

namespace {

using scripted::passes;
using scripted::script;

class Windows : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;  // no display: the body would draw without a context
        gl().reset_frame();
        xwin_size[0] = 1024;
        xwin_size[1] = 768;
        scripted::take_frame_loop();
        real_time = 0;
        for (double& t : timer_last) t = 0;
    }
    void TearDown() override {
        scripted::release_frame_loop();
    }
};

// The logical 1024 x 768 screen stands centred on the bottom edge of the X window, so a window
// centred on the X window gets the same x offset at every width and rises with the extra height.
TEST_F(Windows, EachWindowIsCentredOnTheXWindowWithItsSize) {
    struct Case {
        int id;
        float x, y, w, h;
    };
    struct Size {
        int width, height;
        std::vector<Case> cases;
    } sizes[] = {{1024, 768,
                  {{996, 312, 274, 400, 220}, {997, 362, 301, 300, 166}, {998, 342, 142, 341, 484},
                   {999, 342, 142, 341, 484}, {1, 12, 9, 1000, 750}, {3, 252, 247, 520, 275},
                   {0, 0, 0, 1024, 768}, {5, 0, 0, 1024, 768}}},
                 {1280, 1024,
                  {{996, 312, 402, 400, 220}, {997, 362, 429, 300, 166}, {998, 342, 270, 341, 484},
                   {999, 342, 270, 341, 484}, {1, 12, 137, 1000, 750}, {3, 252, 375, 520, 275},
                   {0, -128, 0, 1280, 1024}, {5, -128, 0, 1280, 1024}}}};
    for (const Size& size : sizes) {
        xwin_size[0] = size.width;
        xwin_size[1] = size.height;
        for (const Case& c : size.cases) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", window " +
                         std::to_string(c.id));
            MACIBM_open_window(c.id);
            EXPECT_EQ(current_window, c.id);
            EXPECT_FLOAT_EQ(window_rect[0], c.x);
            EXPECT_FLOAT_EQ(window_rect[1], c.y);
            EXPECT_FLOAT_EQ(window_rect[2], c.w);
            EXPECT_FLOAT_EQ(window_rect[3], c.h);
            // Centred on the X window in pixels: the panel's x 0 lies (W - 1024) / 2 columns in.
            const float left = c.x + (size.width - 1024) / 2.0f;
            EXPECT_NEAR(left + c.w / 2, size.width / 2.0f, 0.5f);
            EXPECT_NEAR(c.y + c.h / 2, size.height / 2.0f, 0.5f);
        }
    }
    xwin_size[0] = 1024;
    xwin_size[1] = 768;
}

TEST_F(Windows, OpeningSetsTitlesAndDropsMenusFocusAndMouse) {
    // The path as the defaults write it and as the dialog gives it: the title in one form.
    for (const char* path : {"./Astrelle Resources:spaceships:hornet.spa", "./Astrelle Resources/spaceships/hornet.spa"}) {
        std::strcpy(ship_file_paths[0], path);
        MACIBM_open_window(1);
        EXPECT_EQ(window_title, "./Astrelle Resources/spaceships/hornet.spa") << path;
    }
    MACIBM_open_window(3);
    EXPECT_EQ(window_title, "Other Ships");
    MACIBM_open_window(5);
    EXPECT_EQ(window_title, "Other Ships");  // screens without a title of their own keep the last
    text_strings[600] = "Notice";
    MACIBM_open_window(996);
    EXPECT_EQ(window_title, "Notice");

    open_menu = 4;
    active_text_field = 2;
    mouse_held = mouse_clicked = 1;
    mouse_yoke = 1;
    menu_title_rect[capacity::popup_menu_index] = MenuRect{1, 2, 3, 4};
    MACIBM_open_window(3);
    EXPECT_EQ(open_menu, -1);
    EXPECT_EQ(active_text_field, -1);
    EXPECT_EQ(mouse_held, 0);
    EXPECT_EQ(mouse_clicked, 0);
    EXPECT_EQ(mouse_yoke, 0);
    EXPECT_FLOAT_EQ(menu_title_rect[capacity::popup_menu_index].left, -1);
    EXPECT_FLOAT_EQ(menu_title_rect[capacity::popup_menu_index].top, -1);
    EXPECT_EQ(window_opened, 1);
}

TEST_F(Windows, BackgroundIsPaintedForEveryWindowButTheFlightScreen) {
    image_buffer[0] = 7;
    image_buffer[4 * 1000] = 9;
    MACIBM_open_window(0);
    EXPECT_EQ(image_buffer[0], 7);
    MACIBM_open_window(3);
    const auto& c = colour_table[28];
    EXPECT_EQ(image_buffer[0], static_cast<std::uint8_t>(c[0] * 255));
    EXPECT_EQ(image_buffer[4 * 1000 + 1], static_cast<std::uint8_t>(c[1] * 255));
    EXPECT_EQ(image_buffer[4 * 1000 + 3], 255);
}

// What the frame loop did while the alert was up.
struct LoopWatch {
    int timer_1s = 0;
    float pulse_min = 2, pulse_max = -1;
    void pass() {
        timer_1s += timer_flags[3];
        pulse_min = std::min(pulse_min, pulse_level);
        pulse_max = std::max(pulse_max, pulse_level);
    }
};

TEST_F(Windows, NoticeRunsItsOwnLoopAndReturnIsAccepting) {
    LoopWatch watch;
    mouse_pos[0] = 123;
    mouse_pos[1] = 45;
    sim_time = 5;
    first_frame = 1;
    script = [&](int pass) {
        watch.pass();
        mouse_pos[0] = 10;  // the pointer wanders over the box
        mouse_pos[1] = 10;
        if (pass == 80) handle_key_name("Return");
    };
    MACIBM_alert(0, "First line", "Second line", "Third line", "Fourth line", ALERT_NOTICE, "test", 1);
    EXPECT_EQ(current_window, 0);
    EXPECT_GE(passes, 80);
    EXPECT_LT(passes, 90);
    // The flight stood still: no application frame ran.
    EXPECT_EQ(sim_time, 5);
    EXPECT_EQ(first_frame, 1);
    // The frame loop kept its timers and pulse running.
    EXPECT_GE(watch.timer_1s, 1);
    EXPECT_LT(watch.pulse_min, watch.pulse_max - 0.1f);
    // Accepting puts the pointer back where it was when the notice opened.
    EXPECT_FLOAT_EQ(mouse_pos[0], 123);
    EXPECT_FLOAT_EQ(mouse_pos[1], 45);
}

TEST_F(Windows, NoticeAcceptedByAClickOnItsButtonReturnsToTheCallersWindow) {
    script = [&](int pass) {
        if (pass == 12) {
            mouse_pos[0] = 200;  // the button, centred at (width / 2, 18)
            mouse_pos[1] = 18;
            mouse_clicked = 1;
        }
    };
    MACIBM_open_window(1);
    MACIBM_alert(1, "Clicked away", "", "", "", ALERT_NOTICE, "test", 2);
    EXPECT_EQ(current_window, 1);
    EXPECT_GE(passes, 12);
    EXPECT_LT(passes, 16);
}

TEST_F(Windows, AClickBesideTheButtonDoesNotAccept) {
    script = [&](int pass) {
        if (pass == 5) {
            mouse_pos[0] = 50;
            mouse_pos[1] = 150;
            mouse_clicked = 1;
        }
        if (pass == 30) return_pressed = 1;
    };
    MACIBM_alert(0, "Stay", "", "", "", ALERT_NOTICE, "test", 3);
    EXPECT_GE(passes, 30);
}

TEST_F(Windows, LanguageChooserSetsTheLanguage) {
    language = 0;
    script = [&](int pass) {
        if (pass == 6) {
            mouse_pos[0] = 200 - 25;
            mouse_pos[1] = 120 + 4;  // the fourth radio button
            mouse_clicked = 1;
        }
        if (pass == 20) handle_key_name("Return");
    };
    MACIBM_alert(-1, "", "", "", "", ALERT_LANGUAGE, "test", 4);
    EXPECT_EQ(language, 3);
    EXPECT_EQ(current_window, -1);
    language = 0;
}

TEST_F(Windows, FatalBoxLeavesItsLoopWithTheBoxStillCurrent) {
    script = [&](int pass) {
        if (pass == 3) return_pressed = 1;
    };
    alert_box_loop(0, "Fatal", "", "", "", ALERT_FATAL);
    EXPECT_EQ(current_window, WINDOW_ALERT);
}

TEST_F(Windows, QuestionBoxAnswers) {
    struct Case {
        int allow_third;
        float x, y;
        int answer;
    } cases[] = {{1, 80, 60, 1}, {1, 80, 25, 2}, {1, 220, 25, 3}, {0, 80, 25, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        passes = 0;
        script = [&](int pass) {
            if (pass == 8) {
                mouse_pos[0] = c.x;
                mouse_pos[1] = c.y;
                mouse_clicked = 1;
            }
        };
        MACIBM_open_window(1);
        EXPECT_EQ(MACIBM_nuke_alert("hornet.spa", c.allow_third), c.answer);
        EXPECT_EQ(current_window, 0);
    }
}

TEST_F(Windows, QuestionBoxIgnoresReturnAndAMissingThirdButton) {
    script = [&](int pass) {
        if (pass == 4) handle_key_name("Return");
        if (pass == 8) {
            mouse_pos[0] = 220;  // where the third button would be
            mouse_pos[1] = 25;
            mouse_clicked = 1;
        }
        if (pass == 15) {
            mouse_pos[0] = 80;
            mouse_pos[1] = 60;
            mouse_clicked = 1;
        }
    };
    EXPECT_EQ(MACIBM_nuke_alert("hornet.spa", 0), 1);
    EXPECT_GE(passes, 15);
}

TEST_F(Windows, QuestionBoxSwitchedAwayAnswersThree) {
    script = [&](int pass) {
        if (pass == 6) MACIBM_open_window(4);
    };
    EXPECT_EQ(MACIBM_nuke_alert("hornet.spa", 1), 3);
    EXPECT_EQ(current_window, 4);
}

TEST_F(Windows, ProgressBarGrowsOneHundredthPerStep) {
    MACIBM_open_window(-1);
    loading_step = 5;
    gl().reset_frame();
    // The fill bar is cut from the sheet's progress-fill sprite (83..111 x 161..177).
    auto fill_span = [] {
        float x0 = 1e9f, x1 = -1e9f;
        for (const DrawnBox& p : record_boxes([] { MACIBM_show_loading("Will init joy."); })) {
            if (std::abs(p.t0 - 161) < 0.01 && p.s0 >= 82.9 && p.s1 <= 111.1) {
                x0 = std::min(x0, p.x0);
                x1 = std::max(x1, p.x1);
            }
        }
        return std::make_pair(x0, x1);
    };
    // The sixth step draws a bar 5 % of the track long: w = 0.05 * 1008 + 8, from x 8 to w.
    auto [x0, x1] = fill_span();
    EXPECT_EQ(loading_step, 6);
    EXPECT_NEAR(x0, 8, 0.6);
    EXPECT_NEAR(x1, 0.05 * 1008 + 8, 0.6);
    loading_step = 0;
    auto [first0, first1] = fill_span();  // the first step still shows 2 %
    EXPECT_NEAR(first1 - first0, 0.02 * 1008, 1.1);
    const int steps = loading_step;
    window_opened = 0;
    MACIBM_show_loading("nothing before a window");
    EXPECT_EQ(loading_step, steps);
    window_opened = 1;
}

// The start-up notice in every language: each of its four lines keeps to the 40 units the box
// gives it (three rows of text at the box's wrap width of 380), so that no line runs into the next.
TEST_F(Windows, StartUpNoticeLinesKeepToTheirPlaceInEveryLanguage) {
    const std::string resources = std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources:";
    const std::string saved_text_folder = text_folder, saved_bitmaps = bitmaps_folder, saved_base = base_folder;
    const int saved_language = language;
    fatal_alerts_throw = true;
    text_folder = resources + "text:";
    base_folder = "./";
    bitmaps_folder = std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/bitmaps/";
    OGL_load_sprite_sheet();
    MACIBM_open_window(0);
    // A row's ink spans its pen's y - 2 to y + 9, rows stand 10 apart and a fourth would start at y - 32.
    constexpr int x = 100, y = 600, wrap = 380;
    for (language = 0; language < LANGUAGE_COUNT; ++language) {
        read_ui_text_file();
        for (int k = 0; k < 4; ++k) {
            const std::string& line = text_strings[TEXT_NOTICE_FIRST_LINE + k];
            SCOPED_TRACE(language_folder(language) + " notice line " + std::to_string(k + 1) + ": " + line);
            EXPECT_FALSE(line.empty());
            gl().reset_frame();
            OGL_draw_string(37, x, y, line, wrap, FONT_PROPORTIONAL);
            EXPECT_GT(gl().count_ink(x, y - 2, wrap, 12), 50) << "no first row";
            EXPECT_EQ(gl().count_ink(x - 10, y - 60, wrap + 40, 34), 0) << "a fourth row";
            EXPECT_EQ(gl().count_ink(x + wrap + 1, y - 40, 100, 52), 0) << "past the wrap width";
        }
    }
    language = saved_language;
    text_folder = saved_text_folder;
    bitmaps_folder = saved_bitmaps;
    base_folder = saved_base;
    fatal_alerts_throw = false;
    reset_text_strings();
}

}  // namespace
