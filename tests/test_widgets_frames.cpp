// Frames, labels and the failure texts of the widget drawing layer. Geometry is checked on the
// quads OpenGL receives (feedback mode), not on pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/Graph/hl_btn.h"
#include "Common/Graph/hl_graph_text.h"
#include "support/gl_context.h"
#include "test_widgets_feedback.h"

namespace {

// One row of the table below: a raw label and the three parts it must split into. A part the label
// lacks is expected as an empty text.
struct SplitCase {
    const char* label;
    const char* name;
    const char* unit;
    const char* help;
};

TEST(SplitLabel, NameUnitAndHelp) {
    // The rows fix how blanks are treated: in "ISP { The specific", the blank before the brace
    // stays in the name ("ISP "), while the one after the brace is dropped from the help.
    const SplitCase cases[] = {
        {"max desired rate: roll|(deg/sec)", "max desired rate: roll", "(deg/sec)", ""},
        {"|is enemy", "", "is enemy", ""},
        {"ISP { The specific impulse. Higher is better.", "ISP ", "", "The specific impulse. Higher is better."},
        {"mass|kg{ Dry mass of the part.", "mass", "kg", "Dry mass of the part."},
        {"plain", "plain", "", ""},
        {"", "", "", ""},
        // A label that ends with '{' has no help; the brace and what follows are not the unit.
        {"thrust|N{", "thrust", "N", ""},
        // A '|' inside the help text stays in the help.
        {"rate{ roll|pitch|yaw", "rate", "", "roll|pitch|yaw"},
        {"rate|deg/s{ roll|pitch", "rate", "deg/s", "roll|pitch"},
        {"|-nothing", "", "-nothing", ""},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.label);
        const SplitLabel s = BTN_split_label(c.label);
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.unit, c.unit);
        EXPECT_EQ(s.help, c.help);
    }
}

// The fatal alerts of the drawing layer, through the test seam.
class FatalTexts : public GlTest {
protected:
    // The flag is a global that outlives the test. GoogleTest runs TearDown() even after a skip,
    // so it is cleared on every path and later tests do not inherit throwing alerts.
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;  // no display: the body would draw without a context
        fatal_alerts_throw = true;
    }
    void TearDown() override { fatal_alerts_throw = false; }
};

// Runs call and compares the alert it throws, field by field. line3 must be empty and the source
// must be "Common/Graph/hl_btn", so alerts that carry another source need their own check. An
// exception of another type is not caught here and reaches GoogleTest.
void expect_fatal(const std::function<void()>& call, const std::string& line1, int line,
                  const std::string& line2 = "", const std::string& line4 = "") {
    try {
        call();
        // Reached only when call() returns normally, which means that the widget accepted the bad
        // arguments.
        ADD_FAILURE() << "no fatal alert for " << line1;
    } catch (const CorvaneException& e) {
        EXPECT_EQ(e.line1, line1);
        EXPECT_EQ(e.line2, line2);
        EXPECT_EQ(e.line3, "");
        EXPECT_EQ(e.line4, line4);
        EXPECT_STREQ(e.file, "Common/Graph/hl_btn");
        EXPECT_EQ(e.line, line);
    }
}

TEST_F(FatalTexts, FrameCallsOutsideTheirTypes) {
    expect_fatal([] { BTN_frame0(5, 10, 10, 100); }, "Bad BTN_frame0 call!", 79);
    // Type 6 is one that BTN_frame0 accepts, so the alert can only come from the centre. 10.5 and
    // 10.25 are exact in binary, so no rounding hides the fraction.
    expect_fatal([] { BTN_frame0(6, 10.5f, 10, 100); }, "BTN_frame0 non-int x_center!", 80);
    expect_fatal([] { BTN_frame0(6, 10, 10.25f, 100); }, "BTN_frame0 non-int y_center!", 81);
    expect_fatal([] { BTN_frame1(6, 10, 10, 100, 0); }, "Bad BTN_frame1 call!", 147);
    expect_fatal([] { BTN_frame1(12, 10, 10, 100, 0); }, "Bad BTN_frame1 call!", 147);
    expect_fatal([] { BTN_frame2(10, 10, 10, 100, 100, ""); }, "Bad BTN_frame2 call!", 203);
    expect_fatal([] { BTN_frame2(19, 10, 10, 100, 100, ""); }, "Bad BTN_frame2 call!", 203);
}

TEST_F(FatalTexts, ChoiceListsAndFieldDigits) {
    int index = 0;
    std::string hundred_separators;
    // A hundred "a-" pairs and the final "b" make 101 items in 201 characters, one item more than
    // the list that NinetyNineSeparatorsFit expects to pass.
    for (int i = 0; i < 100; ++i) hundred_separators += "a-";
    hundred_separators += "b";
    expect_fatal([&] { BTN_text_list(100, 100, &index, hundred_separators, "kind"); }, "BTN_text_list overflow!",
                 577, hundred_separators, "kind");
    // This text has a single separator, so the overflow alert cannot be the cause; the '|' alone
    // must stop it. As above, line2 returns the whole choice text and line4 the field's label.
    expect_fatal([&] { BTN_text_list(100, 100, &index, "one-tw|o", "kind"); }, "Found | char in text string!", 573,
                 "one-tw|o", "kind");
    float v = 0;
    // Only line1 is compared for these digit counts, so the loop catches the alert itself instead
    // of using expect_fatal(), which would also pin the other texts and the line number.
    for (int digits : {0, 11, -3}) {
        try {
            BTN_float_field_digits(100, 100, &v, digits, 0, 0, "f");
            ADD_FAILURE() << digits;
        } catch (const CorvaneException& e) {
            EXPECT_EQ(e.line1, "Bad BTN_float_field_digits call!");
        }
    }
    int chosen = 0, hovered = 0;
    expect_fatal([&] { big_name_list(5, 20, 180, &chosen, &hovered, 0, 3); }, "Bad big_name_list type!", 986);
}

TEST_F(FatalTexts, NinetyNineSeparatorsFit) {
    // The index starts far out of range on purpose. 99 separators make 100 items, numbered 0 to
    // 99, so the call has to write 99 back through the pointer.
    int index = 500;
    std::string choices;
    for (int i = 0; i < 99; ++i) choices += "a-";
    choices += "last";
    EXPECT_NO_THROW(BTN_text_list(100, 100, &index, choices, "kind"));
    EXPECT_EQ(index, 99);  // clamped to the last of the 100 items
}

// The char-buffer widgets hold 500 characters: an over-long result is the shared bounded-copy
// alert, with its own texts and source.
TEST_F(FatalTexts, OverLongBufferTextsStopWithTheSharedAlert) {
    // expect_fatal() does not fit here: it demands an empty line3 and the drawing layer's source
    // name, while this alert fills all four lines and names another file. line4 must hold the text
    // that was passed in.
    auto expect_too_long = [](const std::function<void()>& call, const std::string& text) {
        try {
            call();
            ADD_FAILURE() << "no fatal alert";
        } catch (const CorvaneException& e) {
            EXPECT_EQ(e.line1, "String too long!");
            EXPECT_EQ(e.line2, "I can not repeat this entire string or I will overflow the alert procedure!");
            EXPECT_EQ(e.line3, "Here is the first part of the string, though:");
            EXPECT_EQ(e.line4, text);
            EXPECT_STREQ(e.file, "Common/GenH/hl_string");
            EXPECT_EQ(e.line, 29);
        }
    };
    // Both globals keep their values between tests and this fixture does not reset them. With -1
    // no menu is open and no field has the focus, so the calls below start from a known state.
    open_menu = -1;
    active_text_field = -1;
    // The vector has room for the 550 letters and their terminator (551 bytes), so the test's own
    // memory is not overrun; it is the widget's smaller buffer that the text exceeds.
    std::vector<char> field(600, 0);
    const std::string long_text(550, 'a');
    std::memcpy(field.data(), long_text.c_str(), long_text.size() + 1);
    expect_too_long([&] { BTN_text_field_c(100, 100, field.data(), 600, 3, "name"); }, long_text);

    std::vector<char> name(600, 0), folder(600, 0);
    const std::string full(500, 'n');  // fills a 500-character buffer without its terminator
    // Copies the 500 letters without a terminator. The vector was filled with zeros, so byte 500
    // still ends the text when it is read as a C string.
    std::memcpy(name.data(), full.c_str(), full.size());
    expect_too_long([&] { BTN_file_chooser_c(100, 100, name.data(), folder.data(), 0, 998, "ship"); }, full);
}

class FrameGeometry : public GlTest {
protected:
    // Window and menu are globals shared with the other tests, so each geometry test starts on a
    // cleared frame in window 0 with no menu open.
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;  // no display: the body would draw without a context
        gl().reset_frame();
        current_window = 0;
        open_menu = -1;
    }
};

TEST_F(FrameGeometry, ButtonBarOfSixtyCutsItsSecondMiddleTile) {
    // The bar is 60 wide around x 300, so it starts at 270. Two end tiles of 10 leave 40 for the
    // middle: a whole tile of 32 and a cut one of 8. The cut tile shows 32 * 8 / 42 = 6.1 sheet
    // columns across its 8 units.
    const auto boxes = record_boxes([] { BTN_frame1(2, 300, 200, 60, 0); });
    // Stops the test on a wrong count, because the loop below indexes four boxes. It also relies
    // on record_boxes() keeping the drawing order, which must run from left to right.
    ASSERT_EQ(boxes.size(), 4u);
    const float left = 300 - 30;
    struct Expect {
        float x0, x1, c0, c1;
    } expected[] = {{0, 10, 0, 10}, {10, 42, 10, 42}, {42, 50, 10, 10 + 32.0f * 8 / 42}, {50, 60, 42, 52}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(boxes[i].x0, left + expected[i].x0, 0.01);
        EXPECT_NEAR(boxes[i].x1, left + expected[i].x1, 0.01);
        EXPECT_NEAR(boxes[i].s0, 304 + expected[i].c0, 0.01);
        EXPECT_NEAR(boxes[i].s1, 304 + expected[i].c1, 0.01);
        EXPECT_NEAR(boxes[i].y0, 200 - 13, 0.01);
        EXPECT_NEAR(boxes[i].y1, 200 + 13, 0.01);
        EXPECT_NEAR(boxes[i].t0, 486, 0.01);
        EXPECT_NEAR(boxes[i].t1, 512, 0.01);
    }
}

// Smallest window box around all the given boxes; the sheet box stays zero. An empty list returns
// the inverted start values (x0 1e9, x1 -1e9), so a width taken from it is hugely negative and
// fails the comparisons instead of passing.
DrawnBox span(const std::vector<DrawnBox>& ps) {
    DrawnBox all{1e9f, 1e9f, -1e9f, -1e9f, 0, 0, 0, 0};
    for (const DrawnBox& p : ps) {
        all.x0 = std::min(all.x0, p.x0), all.y0 = std::min(all.y0, p.y0);
        all.x1 = std::max(all.x1, p.x1), all.y1 = std::max(all.y1, p.y1);
    }
    return all;
}

// The drawn width is twice the rounded half width, plus 4 for types 9 and 10. Width 33 gives
// round(16.5) = 17 and so 34; width 100 of type 9 gives 104. The centre must stay at x 500, so the
// extra splits evenly: 448 to 552.
TEST_F(FrameGeometry, BarWidthsRoundAndValueBoxesGrowByTheirExtraWidth) {
    struct Case {
        int type;
        float width, drawn, y_shift;
    } cases[] = {{9, 100, 104, 0}, {2, 33, 34, 0}, {10, 60, 64, 0}, {0, 200, 200, -3}, {1, 99, 100, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const DrawnBox all = span(record_boxes([&] { BTN_frame1(c.type, 500, 300, c.width, 0); }));
        EXPECT_NEAR(all.x1 - all.x0, c.drawn, 0.01);
        EXPECT_NEAR((all.x0 + all.x1) / 2, 500, 0.01);
        EXPECT_NEAR((all.y0 + all.y1) / 2, 300 + c.y_shift, 0.01);
    }
}

// The box asked for runs from (10, 20) to (290, 240), and the panel must reach 2 units past it on
// each side.
TEST_F(FrameGeometry, ListBoxPanelCoversItsMargins) {
    const auto boxes = record_boxes([] { BTN_frame2(16, 10, 20, 280, 220, ""); });
    const DrawnBox all = span(boxes);
    EXPECT_NEAR(all.x0, 8, 0.01);
    EXPECT_NEAR(all.x1, 292, 0.01);
    EXPECT_NEAR(all.y0, 18, 0.01);
    EXPECT_NEAR(all.y1, 242, 0.01);
    // Corners come from the sheet's corners, one sheet pixel per unit.
    bool saw_lower_left = false;
    // Finds the corner tile by its position rather than its index, so the drawing order is free.
    // The flag proves that the tile was found and its checks ran. Its size is 0.4 * 68 = 27.2
    // units, and equally many sheet pixels.
    for (const DrawnBox& p : boxes) {
        if (std::abs(p.x0 - 8) < 0.01 && std::abs(p.y0 - 18) < 0.01) {
            saw_lower_left = true;
            EXPECT_NEAR(p.s0, 1, 0.01);
            EXPECT_NEAR(p.t0, 289, 0.01);
            EXPECT_NEAR(p.x1 - p.x0, 0.4 * 68, 0.01);
            EXPECT_NEAR(p.s1 - p.s0, 0.4 * 68, 0.01);
        }
    }
    EXPECT_TRUE(saw_lower_left);
}

TEST_F(FrameGeometry, TilesCoverWithoutGapsOrOverlap) {
    // Summed box areas equal the bar's and the panel's area: nothing missing, nothing twice.
    for (float width : {20.0f, 37.0f, 61.0f, 84.0f, 300.0f}) {
        SCOPED_TRACE(width);
        // Has to restart at zero for each width, since the sum is compared with one bar alone. For
        // width 37 the bar is 2 * round(18.5) = 38 wide and 24 high, an area of 912.
        float area = 0;
        for (const DrawnBox& p : record_boxes([&] { BTN_frame1(7, 400, 300, width, 0); }))
            area += (p.x1 - p.x0) * (p.y1 - p.y0);
        EXPECT_NEAR(area, (2 * std::round(width / 2)) * 24, 0.5);
    }
    float area = 0;
    for (const DrawnBox& p : record_boxes([] { BTN_frame2(13, 100, 100, 333, 177, ""); }))
        area += (p.x1 - p.x0) * (p.y1 - p.y0);
    // Type 13 adds 18 to both sides of the panel: 351 * 195 = 68445.
    EXPECT_NEAR(area, (333 + 18) * (177 + 18), 1.0);
}

TEST_F(FrameGeometry, VerticalTrackHeightAndCaps) {
    const auto boxes = record_boxes([] { BTN_frame0(6, 100, 300, 101); });
    const DrawnBox all = span(boxes);
    // H = 2 * round(101 / 2) + 8 = 110.
    EXPECT_NEAR(all.y1 - all.y0, 110, 0.01);
    EXPECT_NEAR(all.x0, 90, 0.01);
    EXPECT_NEAR(all.x1, 110, 0.01);
    // front() and back() are undefined on an empty vector, so the test ends here if nothing was
    // drawn. The two checks below also need the track to be drawn from bottom to top.
    ASSERT_FALSE(boxes.empty());
    EXPECT_NEAR(boxes.front().t0, 248, 0.01);  // bottom cap
    EXPECT_NEAR(boxes.back().t1, 288, 0.01);   // top cap
}

TEST_F(FrameGeometry, LabelBreaksNearTheMiddleAndEndsAtX) {
    // "semi-width (from CG to edge)" breaks at the blank in position 16: "semi-width (from" is
    // raised 5 units and "CG to edge)" stands 5 units below y, both ending at x.
    const auto glyphs = record_boxes([] { BTN_label(600, 300, 0, "semi-width (from CG to edge)"); });
    float upper_left = 1e9f, lower_left = 1e9f;
    int upper = 0, lower = 0;
    for (const DrawnBox& g : glyphs) {
        // A glyph's box starts 2 units below its pen, so the rows begin at 303 and 293. They lie
        // 10 apart, so the tolerance of 0.6 cannot mix them up.
        if (std::abs(g.y0 - (300 + 5 - 2)) < 0.6f) ++upper, upper_left = std::min(upper_left, g.x0);
        else if (std::abs(g.y0 - (300 - 5 - 2)) < 0.6f) ++lower, lower_left = std::min(lower_left, g.x0);
        else ADD_FAILURE() << "glyph at y " << g.y0;
    }
    // Blanks inside a row count as glyphs: "semi-width (from" has 16 characters and "CG to edge)"
    // has 11. The label has 28, and the one left over is the blank at the break, which is not
    // drawn.
    EXPECT_EQ(upper, 16);
    EXPECT_EQ(lower, 11);
    EXPECT_NEAR(upper_left, 600 - OGL_string_width("semi-width (from"), 0.6);
    EXPECT_NEAR(lower_left, 600 - OGL_string_width("CG to edge)"), 0.6);
    // Twelve characters stay on one line at y; a leading '-' keeps a long label whole, undrawn.
    for (const char* text : {"twelve chars", "-a label that is rather long"}) {
        SCOPED_TRACE(text);
        for (const DrawnBox& g : record_boxes([&] { BTN_label(600, 300, 0, text); }))
            EXPECT_NEAR(g.y0, 300 - 2, 0.6);
    }
    // Two characters but one box: the leading '-' is a marker and leaves no quad of its own.
    EXPECT_EQ(record_boxes([] { BTN_label(100, 300, 2, "-x"); }).size(), 1u);
    // Kind 1 (button texts) never breaks.
    for (const DrawnBox& g : record_boxes([] { BTN_label(100, 300, 1, "semi-width (from CG to edge)"); }))
        EXPECT_NEAR(g.y0, 300 - 2, 0.6);
}

}  // namespace
