// The controls driven frame by frame with a scripted mouse: each frame sets the pointer and the
// button state the frame loop would have, then calls the control as a screen does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/Graph/hl_btn.h"
#include "support/gl_context.h"

extern std::string file_names[1000];

namespace {

class Controls : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;  // no display: the body would draw without a context
        gl().reset_frame();
        current_window = 0;
        window_rect[0] = window_rect[1] = 0;
        window_rect[2] = 1024;
        window_rect[3] = 768;
        open_menu = -1;
        popup_list_id = popup_chosen_id = 0;
        slider_grabbed = 0;
        active_text_field = -1;
        mouse_clicked = mouse_held = mouse_released = 0;
        // Keys typed here go only to the text buffer, not to the flight's key bindings.
        key_hook = [](int, int) {};
    }
    // One frame's mouse state: where the pointer is, whether the button went down this frame and
    // whether it is held.
    static void frame(float x, float y, bool click = false, bool held = false) {
        mouse_pos[0] = x;
        mouse_pos[1] = y;
        mouse_clicked = click ? 1 : 0;
        mouse_held = (click || held) ? 1 : 0;
        if (click) active_text_field = -1;  // as the frame loop does on every press
        help_text.clear();
    }
};

TEST_F(Controls, ButtonReturnsOneOnlyForAClickOnIt) {
    frame(200, 105, true);
    EXPECT_EQ(BTN_button(200, 100, 0, 0, "Accept"), 1);
    frame(200, 105, false, true);
    EXPECT_EQ(BTN_button(200, 100, 0, 0, "Accept"), 0);  // held, but no press this frame
    frame(300, 100, true);
    EXPECT_EQ(BTN_button(200, 100, 0, 0, "Accept"), 0);  // beside it
    frame(200, 121, true);
    EXPECT_EQ(BTN_button(200, 100, 0, 0, "Accept"), 0);  // above it
    frame(200, 100, true);
    EXPECT_EQ(BTN_button(200, 100, 1, 1, "Accept"), 1);  // lit: no flash, still acted
    open_menu = 3;
    frame(200, 100, true);
    EXPECT_EQ(BTN_button(200, 100, 0, 0, "Accept"), 0);  // a menu lies over the screen
}

TEST_F(Controls, CheckBoxTogglesAndSetsItsHelp) {
    int v = 0;
    frame(100, 104);
    EXPECT_EQ(BTN_check_box(100, 100, &v, "armed|on{ Fire when ready.", 0), 0);
    EXPECT_EQ(help_text, "Fire when ready.");
    frame(100, 104, true);
    EXPECT_EQ(BTN_check_box(100, 100, &v, "armed", 0), 1);
    EXPECT_EQ(v, 1);
    frame(100, 104, true);
    BTN_check_box(100, 100, &v, "armed", 0);
    EXPECT_EQ(v, 0);
    frame(100, 113, true);  // just above the hot zone
    EXPECT_EQ(BTN_check_box(100, 100, &v, "armed", 0), 0);
    EXPECT_EQ(v, 0);
    open_menu = 0;
    frame(100, 104, true);
    EXPECT_EQ(BTN_check_box(100, 100, &v, "armed", 0), 0);
    EXPECT_EQ(v, 0);
    char flag = 0;
    open_menu = -1;
    frame(50, 54, true);
    EXPECT_EQ(BTN_check_box_c(50, 50, &flag, "c"), 1);
    EXPECT_EQ(flag, 1);
}

TEST_F(Controls, RadioGroupKeepsOneChoice) {
    int v = 0;
    auto group = [&] {
        int acted = 0;
        for (int i = 0; i < 3; ++i) acted |= BTN_radio_button(100, 200 - 20.0f * i, &v, i, "|choice");
        return acted;
    };
    frame(100, 184, true);  // the second button
    EXPECT_EQ(group(), 1);
    EXPECT_EQ(v, 1);
    frame(100, 184, true);  // the chosen one again: acted, unchanged
    EXPECT_EQ(group(), 1);
    EXPECT_EQ(v, 1);
    frame(100, 164, true);
    group();
    EXPECT_EQ(v, 2);
    frame(400, 164, true);
    EXPECT_EQ(group(), 0);
    EXPECT_EQ(v, 2);
}

TEST_F(Controls, TabRowHitZonesFollowTheVisibleParts) {
    int chosen = 0;
    auto row = [&] {
        int acted = 0;
        acted |= BTN_tab(0, 0, &chosen, "Parts");
        acted |= BTN_tab(1, 0, &chosen, "Engines");
        acted |= BTN_tab(2, 0, &chosen, "Tanks");
        return acted;
    };
    const float y = 768 - 38;
    frame(62 + 45, y, true);
    EXPECT_EQ(row(), 1);
    EXPECT_EQ(chosen, 1);
    frame(62 + 35, y, true);
    row();
    EXPECT_EQ(chosen, 0);
    frame(62 + 88 * 2, y - 12, true);
    row();
    EXPECT_EQ(chosen, 2);
    frame(62, y - 14, true);  // below the row
    EXPECT_EQ(row(), 0);
    EXPECT_EQ(chosen, 2);
    // A second row stands 30 units lower.
    int second = 0;
    frame(62 + 88, y - 30, true);
    EXPECT_EQ(BTN_tab(1, 1, &second, "Other"), 1);
    EXPECT_EQ(second, 1);
}

TEST_F(Controls, SliderDragsWhileHeldAndLetsGoOnRelease) {
    float v = 0;
    auto slider = [&] { return BTN_slider(100, 300, 200, 43, 0, 10, &v, 1, "level", ""); };
    frame(150, 300, true);
    EXPECT_EQ(slider(), 1);
    EXPECT_NEAR(v, 2.5, 1e-5);
    EXPECT_EQ(slider_grabbed, 1);
    frame(250, 315, false, true);  // grabbed: the zone is 20 high now
    EXPECT_EQ(slider(), 1);
    EXPECT_NEAR(v, 7.5, 1e-5);
    frame(309, 305, false, true);  // past the right end, inside the grab zone: clamped
    slider();
    EXPECT_NEAR(v, 10, 1e-5);
    frame(250, 315);  // released
    EXPECT_EQ(slider(), 0);
    EXPECT_EQ(slider_grabbed, 0);
    frame(150, 315, true);  // outside the narrow zone again
    EXPECT_EQ(slider(), 0);
    EXPECT_NEAR(v, 10, 1e-5);
    // Not interactive: never drags.
    frame(150, 300, true);
    EXPECT_EQ(BTN_slider(100, 300, 200, 43, 0, 10, &v, 0, "level", ""), 0);
    EXPECT_NEAR(v, 10, 1e-5);
}

TEST_F(Controls, SliderWithEqualBoundsKeepsThemApart) {
    float v = 1.005f;
    frame(100, 300, true);
    EXPECT_EQ(BTN_slider(100, 300, 200, 43, 1, 1, &v, 1, "x", ""), 1);
    EXPECT_NEAR(v, 1.0, 1e-5);
    frame(300, 300, false, true);
    BTN_slider(100, 300, 200, 43, 1, 1, &v, 1, "x", "");
    EXPECT_NEAR(v, 1.01, 1e-5);
    EXPECT_TRUE(std::isfinite(v));
}

TEST_F(Controls, ScrollBarArrowsAndDrag) {
    int v = 5;
    auto bar = [&] { return BTN_scroll_bar(500, 100, 300, 0, 20, &v); };
    frame(500, 310, true);  // up arrow
    EXPECT_EQ(bar(), 0);
    EXPECT_EQ(v, 4);
    frame(500, 90, true);  // down arrow
    bar();
    EXPECT_EQ(v, 5);
    frame(505, 289, false, true);
    EXPECT_EQ(bar(), 1);
    EXPECT_EQ(v, 0);
    frame(505, 111, false, true);
    EXPECT_EQ(bar(), 1);
    EXPECT_EQ(v, 20);
    frame(495, 200, false, true);
    bar();
    EXPECT_EQ(v, 10);
    frame(520, 200, false, true);  // beside the bar
    EXPECT_EQ(bar(), 0);
    EXPECT_EQ(v, 10);
    v = 0;
    frame(500, 310, true);
    bar();
    EXPECT_EQ(v, 0);  // clamped at the top
    int same = 3;
    frame(500, 200, true);
    EXPECT_EQ(BTN_scroll_bar(500, 100, 300, 4, 4, &same), 0);
    EXPECT_EQ(same, 3);
    // A bar too short for a track does no drag mapping.
    int short_value = 2;
    frame(500, 111, false, true);
    EXPECT_EQ(BTN_scroll_bar(500, 100, 122, 0, 20, &short_value), 0);
    EXPECT_EQ(short_value, 2);
}

TEST_F(Controls, FloatFieldColumnsStepTheirPlaceValue) {
    struct Case {
        float px, py, expect;
    } cases[] = {
        {105, 210, 22.5f},  // upper half of column 0: +10
        {125, 195, 12.4f},  // lower half of column 2: -0.1
        {115, 203, 13.5f},  // y + 3 counts as the upper half
        {110, 210, 23.5f},  // the border of columns 0 and 1 steps both
        {135, 210, 12.5f},  // right of the field
        {105, 225, 12.5f},  // above the marks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
        float v = 12.5f;
        frame(c.px, c.py, true);
        BTN_float_field(100, 200, &v, 3, 1, -100, 100, "speed");
        EXPECT_NEAR(v, c.expect, 1e-4);
    }
    float v = 12.5f;
    open_menu = 2;
    frame(105, 210, true);
    EXPECT_EQ(BTN_float_field(100, 200, &v, 3, 1, -100, 100, "speed"), 0);
    EXPECT_FLOAT_EQ(v, 12.5f);
}

TEST_F(Controls, FieldLimitsClampInTheSameFrame) {
    float v = 1500;
    frame(0, 0);
    BTN_float_field_digits(100, 200, &v, 3, 0, 1, "f");
    EXPECT_FLOAT_EQ(v, 999);
    v = -1500;
    BTN_float_field_digits(100, 200, &v, 3, 0, 1, "f");
    EXPECT_FLOAT_EQ(v, -999);
    v = -5;
    BTN_float_field_digits(100, 200, &v, 4, 1, 0, "f");
    EXPECT_FLOAT_EQ(v, 0);
    v = 5000;
    BTN_float_field_digits(100, 200, &v, 4, 1, 0, "f");
    EXPECT_NEAR(v, 999.9, 1e-3);
    float w = 95;
    frame(105, 210, true);
    BTN_float_field(100, 200, &w, 3, 0, 0, 150, "f");  // 95 + 100 = 195, clamped
    EXPECT_FLOAT_EQ(w, 150);
}

TEST_F(Controls, IntFieldAboveTwoToTheTwentyFourIsNotRoundedByDrawing) {
    int v = (1 << 24) + 1;
    frame(0, 0);
    EXPECT_EQ(BTN_int_field(100, 200, &v, 9, 0, 999999999, "count"), 0);
    EXPECT_EQ(v, (1 << 24) + 1);
    frame(100 + 85, 210, true);  // last column, upper half: +1
    EXPECT_EQ(BTN_int_field(100, 200, &v, 9, 0, 999999999, "count"), 1);
    EXPECT_EQ(v, (1 << 24) + 2);
    // Limits truncate toward zero.
    int a = 0, b = 0;
    frame(0, 0);
    BTN_int_field(100, 200, &a, 3, 7.9f, 100, "a");
    BTN_int_field(100, 200, &b, 3, -100, -7.9f, "b");
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, -7);
}

TEST_F(Controls, ChoiceListOpenedAndClosedOutsideKeepsItsValue) {
    const std::string choices = "none-fixed laser-torpedo";
    int index = 1;
    frame(310, 403, true);  // on the box
    EXPECT_EQ(BTN_text_list(300, 400, &index, choices, "weapon"), 0);
    EXPECT_EQ(open_menu, capacity::popup_menu_index);
    EXPECT_NE(popup_list_id, 0);
    EXPECT_EQ(index, 1);
    // The next click lands beside the pop-up: the click handler runs first, as the X event does.
    frame(800, 100, true);
    MACIBM_handleclick(0);
    EXPECT_EQ(BTN_text_list(300, 400, &index, choices, "weapon"), 0);
    EXPECT_EQ(open_menu, -1);
    EXPECT_EQ(popup_list_id, 0);
    EXPECT_EQ(index, 1);
    frame(800, 100);
    BTN_text_list(300, 400, &index, choices, "weapon");
    EXPECT_EQ(open_menu, -1);  // stays closed
}

TEST_F(Controls, ChoiceListLeftOpenDoesNotReopenAfterAWindowSwitch) {
    int index = 0;
    frame(310, 403, true);
    BTN_text_list(300, 400, &index, "a-b", "x");
    ASSERT_EQ(open_menu, capacity::popup_menu_index);
    MACIBM_open_window(3);
    frame(0, 0);
    BTN_text_list(300, 400, &index, "a-b", "x");
    EXPECT_EQ(open_menu, -1);
    EXPECT_EQ(index, 0);
    MACIBM_open_window(0);
}

TEST_F(Controls, ChoiceListTakesAChoiceFromItsPopUp) {
    const std::string choices = "none-fixed laser-torpedo";
    int index = 7;  // clamped before drawing
    frame(310, 403, true);
    BTN_text_list(300, 400, &index, choices, "weapon");
    EXPECT_EQ(index, 2);
    // Item 0 sits two rows above the current choice.
    frame(300, 400 + 24 + 6, true);
    MACIBM_handleclick(0);
    EXPECT_EQ(mouse_clicked, 0);  // consumed
    EXPECT_EQ(BTN_text_list(300, 400, &index, choices, "weapon"), 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(popup_chosen_id, 0);
    EXPECT_EQ(open_menu, -1);
}

TEST_F(Controls, ChoiceListCreepsOntoTheScreenWithoutTouchingTheValue) {
    std::string choices = "c0";
    for (int i = 1; i < 10; ++i) choices += "-c" + std::to_string(i);
    int index = 0;
    frame(305, 13, true);
    BTN_text_list(300, 10, &index, choices, "low");
    for (int f = 0; f < 20; ++f) {
        frame(305, 13);
        BTN_text_list(300, 10, &index, choices, "low");
    }
    EXPECT_EQ(index, 0);
    float lowest = 1e9f;
    for (int i = 0; i < 10; ++i)
        lowest = std::min(lowest, menu_item_rect[capacity::popup_menu_index * capacity::menu_items + i].bottom);
    EXPECT_GE(lowest, 0);
    frame(900, 700, true);
    MACIBM_handleclick(0);
    BTN_text_list(300, 10, &index, choices, "low");
    EXPECT_EQ(index, 0);
    EXPECT_EQ(open_menu, -1);
}

TEST_F(Controls, TextFieldTakesTypedKeysUpToItsSize) {
    std::string text = "ab";
    frame(105, 204, true);
    EXPECT_EQ(BTN_text_field(100, 200, text, 6, 7, "name"), 1);
    EXPECT_EQ(active_text_field, 7);
    EXPECT_STREQ(typed_text, "ab");
    for (const char* key : {"c", "d", "e", "f"}) handle_key_name(key);
    frame(500, 500);
    EXPECT_EQ(BTN_text_field(100, 200, text, 6, 7, "name"), 0);
    EXPECT_EQ(text, "abcde");  // six typed characters cut to the first five
    // A click on the focused field keeps its focus and its typed text.
    handle_key_name("BackSpace");
    frame(105, 204, true);
    EXPECT_EQ(BTN_text_field(100, 200, text, 6, 7, "name"), 0);
    EXPECT_EQ(active_text_field, 7);
    EXPECT_EQ(text, "abcd");
    // A click elsewhere takes the focus away; the text no longer follows the buffer.
    frame(600, 600, true);
    BTN_text_field(100, 200, text, 6, 7, "name");
    handle_key_name("z");
    frame(600, 600);
    BTN_text_field(100, 200, text, 6, 7, "name");
    EXPECT_EQ(text, "abcd");
}

TEST_F(Controls, CharTextFieldStaysInsideItsBuffer) {
    char buffer[8];
    std::memcpy(buffer, "abcdefgh", 8);  // no terminator inside the buffer
    frame(102, 204, true);
    EXPECT_EQ(BTN_text_field_c(100, 200, buffer, 8, 3, "ip"), 1);
    frame(0, 0);
    BTN_text_field_c(100, 200, buffer, 8, 3, "ip");
    EXPECT_STREQ(buffer, "abcdefg");  // at most size - 1 characters and a NUL
}

TEST_F(Controls, NameListRowsAndLimits) {
    for (int i = 0; i < 1000; ++i) file_names[i] = "entry" + std::to_string(i);
    int chosen = 10, hovered = 0;
    frame(100, 180 + 24, true);
    EXPECT_EQ(big_name_list(998, 20, 180, &chosen, &hovered, 0, 40), 1);
    EXPECT_EQ(chosen, 8);
    chosen = 10;
    frame(100, 180 + 25, true);
    big_name_list(998, 20, 180, &chosen, &hovered, 0, 40);
    EXPECT_EQ(chosen, 7);  // 2.5 rows round away from zero
    frame(100, 180 - 30);
    chosen = 10;
    big_name_list(998, 20, 180, &chosen, &hovered, 0, 40);
    EXPECT_EQ(hovered, 13);
    EXPECT_EQ(big_name_list(998, 20, 180, &chosen, &hovered, 5, 4), 0);
    // Limits past the scan tables: drawn without reading beyond them.
    chosen = 995;
    frame(0, 0);
    EXPECT_EQ(big_name_list(999, 20, 180, &chosen, &hovered, 0, 5000), 0);
    EXPECT_EQ(chosen, 995);
}

}  // namespace
