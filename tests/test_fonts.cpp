// Text and numbers: glyph ink lands in the expected cells for every font, and each number format
// draws the same glyphs at the same places as the format's layout says.
#include <GL/gl.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Files/io_utils.h"
#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/Graph/hl_graph.h"
#include "support/gl_context.h"

namespace {

// Draws text and numbers through the OGL calls and judges the result from the pixels, either by
// counting ink in a rectangle or by comparing a block of pixel values. SetUp loads the sprite
// sheet before each test, and a test that draws again calls reset_frame first so that earlier ink
// does not count. The number test draws each case twice, once with OGL_draw_number and once glyph
// by glyph with draw_glyphs, and compares the same area. Refused fonts are caught as exceptions
// because SetUp makes fatal alerts throw.
class Fonts : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so this one has to stop
        // by itself before it goes on to the sprite sheet.
        if (IsSkipped()) return;
        fatal_alerts_throw = true;
        base_folder = "./";
        bitmaps_folder = std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/bitmaps/";
        // Runs after both folders are set, so the load meets these values and not those an earlier
        // test left.
        OGL_load_sprite_sheet();
    }
    // Draws glyphs at pen offsets from the rounded start, as the number layout places them.
    struct Glyph {
        float dx, dy;
        char c;
    };
    // OGL_select_font fills the cell figures that each OGL_glyph call needs, so it has to come
    // first.
    static void draw_glyphs(int font, float x, float y, const std::vector<Glyph>& glyphs) {
        float cx, cy, cw, ch;
        OGL_select_font(font, 43, cx, cy, cw, ch);
        glBegin(GL_QUADS);
        // Only the start is rounded; the offset is added as it stands. A y of 100 gives 98, the
        // row where the ink counts of the other tests begin.
        for (const Glyph& g : glyphs) OGL_glyph(std::round(x) + g.dx, std::round(y) - 2 + g.dy, cx, cy, cw, ch, g.c, font);
        glEnd();
    }
    std::vector<std::uint8_t> area() const { return gl().read_rgb(80, 80, 200, 40); }
};

TEST_F(Fonts, InkStaysInTheCellOfEachLatinFont) {
    for (int font : {FONT_PROPORTIONAL, FONT_MONO_SMALL, FONT_MONO_WIDE}) {
        gl().reset_frame();
        OGL_draw_string(43, 100, 100, "W", NO_WRAP, font);
        EXPECT_GT(gl().count_ink(100, 98, 8, 11), 8) << font;
        // The larger rectangle encloses the cell, so equal counts mean that no ink lies outside
        // it. The check before rules out two blank areas.
        EXPECT_EQ(gl().count_ink(90, 90, 30, 30), gl().count_ink(100, 98, 8, 11)) << font;
    }
    // Advances: I, l and 1 take 12 units in font 100, 18 in font 101 and 30 in font 102.
    const char* text = "Il1";
    EXPECT_EQ(char_width(text) + char_width(text + 1) + char_width(text + 2), 12);
    for (const auto& [font, step] : {std::pair{FONT_MONO_SMALL, 6}, std::pair{FONT_MONO_WIDE, 10}}) {
        gl().reset_frame();
        OGL_draw_string(43, 100, 100, "111", NO_WRAP, font);
        // The third digit starts two steps on, at 112 for step 6 and at 120 for step 10. The next
        // check finds nothing from 118 or 130 on.
        EXPECT_GT(gl().count_ink(100 + 2 * step, 98, 6, 11), 3) << font;
        EXPECT_EQ(gl().count_ink(100 + 3 * step, 98, 20, 11), 0) << font;
    }
    gl().reset_frame();
    OGL_draw_string(43, 100, 100, "\"{", NO_WRAP, FONT_PROPORTIONAL);
    EXPECT_EQ(gl().count_ink(90, 90, 40, 30), 0);
}

TEST_F(Fonts, WrappingStartsDeltaOnTheSecondLine) {
    OGL_draw_string(43, 100, 200, "alpha beta gamma delta", 100, FONT_PROPORTIONAL);
    EXPECT_GT(gl().count_ink(100, 198, 95, 11), 50);
    EXPECT_EQ(gl().count_ink(196, 190, 60, 20), 0);           // nothing after the pen's 95
    EXPECT_GT(gl().count_ink(100, 188, 30, 10), 15);          // "delta" one line lower
    gl().reset_frame();
    OGL_draw_string(43, 100, 200, "a\nb", NO_WRAP, FONT_PROPORTIONAL);
    EXPECT_GT(gl().count_ink(106, 198, 6, 11), 3);            // b beside a
}

TEST_F(Fonts, KoreanGlyphCodesAndTheirLimits) {
    const std::string korean = std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/menus/Korean/menu_text.bmp";
    base_folder = std::string(ASTRELLE_RES_ROOT) + "/";
    // A failed assertion leaves the test before base_folder is put back; SetUp sets it again for
    // the next test of this class.
    ASSERT_EQ(OGL_load_texture_file(TEX_LOAD_UPLOAD, TEX_SLOT_KOREAN_FONT, TEX_FILTER_KEY_LINEAR, korean), 1);
    base_folder = "./";
    // Glyph 11 encoded as the bytes 1 and 12.
    OGL_draw_string(43, 100, 100, std::string("\x01\x0c", 2), NO_WRAP, FONT_KOREAN);
    EXPECT_GT(gl().count_ink(100, 98, 13, 13), 15);
    EXPECT_EQ(gl().count_ink(90, 80, 60, 50), gl().count_ink(100, 98, 13, 13));
    // An odd byte at the end is not half a glyph; a glyph of the clipped 40th column is blank.
    gl().reset_frame();
    OGL_draw_string(43, 100, 100, std::string("\x01\x0c\x01", 3), NO_WRAP, FONT_KOREAN);
    // The first cell ends at 113, so ink from 115 on could only come from the lone third byte.
    EXPECT_EQ(gl().count_ink(115, 90, 30, 30), 0);
    gl().reset_frame();
    OGL_draw_string(43, 100, 100, std::string("\x01\x28", 2), NO_WRAP, FONT_KOREAN);  // glyph 39
    EXPECT_EQ(gl().count_ink(90, 80, 60, 50), 0);
}

TEST_F(Fonts, NumberFormatsDrawTheirGlyphsWhereTheLayoutSays) {
    struct Case {
        float value;
        int cells, decimals, font;
        std::vector<Glyph> expected;  // offsets in units of the font's step are filled below
    };
    const float s6 = 6, s10 = 10;
    const std::vector<Case> cases = {
        {3.14159f, 5, 2, FONT_MONO_SMALL,
         {{0, 0, '0'}, {s6, 0, '0'}, {2 * s6, 0, '3'}, {3 * s6, 0, '1'}, {4 * s6, 0, '4'}, {2.5f * s6, 0, '.'}}},
        {1234567, 7, 0, FONT_MONO_WIDE,
         {{0.5f * s10, 0, ','}, {3.5f * s10, 0, ','}, {0, 0, '1'}, {s10, 0, '2'}, {2 * s10, 0, '3'}, {3 * s10, 0, '4'},
          {4 * s10, 0, '5'}, {5 * s10, 0, '6'}, {6 * s10, 0, '7'}}},
        {-0.04f, 3, 1, FONT_MONO_SMALL,
         {{-s6 + 1, 0, '-'}, {1.5f * s6, 0, '.'}, {0, 0, '0'}, {s6, 0, '0'}, {2 * s6, 0, '0'}}},
        {-0.004f, 3, 1, FONT_MONO_SMALL, {{1.5f * s6, 0, '.'}, {0, 0, '0'}, {s6, 0, '0'}, {2 * s6, 0, '0'}}},
        {123456, 4, 0, FONT_MONO_WIDE,
         {{0.5f * s10, 0, '.'}, {0, 0, '1'}, {s10, 0, '2'}, {2 * s10, 0, '3'}, {3 * s10, 0, 'x'}, {4 * s10, 0, '5'}}},
        {99960, 3, 0, FONT_MONO_SMALL,
         {{0.5f * s6, 0, '.'}, {0, 0, '1'}, {s6, 0, '0'}, {2 * s6, 0, '0'}, {3 * s6, 0, 'x'}, {4 * s6, 0, '5'}}},
        // Ten cells cannot hold a value above 9,999,999,999: the exponent form instead of lost digits.
        {3.0e12f, 10, 0, FONT_MONO_SMALL,
         {{0.5f * s6, 0, '.'}, {0, 0, '3'}, {s6, 0, '0'}, {2 * s6, 0, '0'}, {3 * s6, 0, 'x'}, {4 * s6, 0, '0'}}},
        {std::numeric_limits<float>::quiet_NaN(), 3, 0, FONT_MONO_SMALL, {{0, 0, '-'}, {s6, 0, '-'}, {2 * s6, 0, '-'}}},
        {-std::numeric_limits<float>::infinity(), 2, 0, FONT_MONO_WIDE, {{0, 0, '-'}, {s10, 0, '-'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        gl().reset_frame();
        OGL_draw_number(43, 110, 100, c.value, c.cells, c.decimals, c.font);
        const auto drawn = area();
        EXPECT_GT(gl().count_ink(80, 80, 200, 40), 4);
        gl().reset_frame();
        draw_glyphs(c.font, 110, 100, c.expected);
        EXPECT_TRUE(drawn == area());
    }
}

// At the display's size a number's point and commas must be seen, each between the two digits it
// parts and on neither: "170.26" must not read "17026".
TEST_F(Fonts, PointsAndCommasOfANumberAreSeenBetweenItsDigits) {
    const auto bright = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) { return r > 190 && g > 190 && b > 190; };
    struct Case {
        float value;
        int cells, decimals;
        const char* digits;      // the digit cells' glyphs, left to right
        std::vector<int> marks;  // the cells each mark stands before
        int lit;                 // fully lit pixels each mark at least adds
    };
    const Case cases[] = {
        {170.26f, 5, 2, "17026", {3}, 4},
        {1234567, 7, 0, "1234567", {1, 4}, 3},
        {123456, 4, 0, "123x5", {1}, 4},  // the exponent form, d.dd x e
    };
    for (const int font : {FONT_MONO_SMALL, FONT_MONO_WIDE}) {
        const float step = font == FONT_MONO_SMALL ? 6 : 10;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.value << " in font " << font);
            gl().reset_frame();
            OGL_draw_number(43, 110, 100, c.value, c.cells, c.decimals, font);
            const auto with_marks = gl().read_rgb(80, 80, 200, 40);
            const int lit_with = gl().count(80, 80, 200, 40, bright);
            std::vector<Glyph> digits;
            for (int k = 0; c.digits[k] != '\0'; ++k) digits.push_back({k * step, 0, c.digits[k]});
            gl().reset_frame();
            draw_glyphs(font, 110, 100, digits);
            const auto bare = gl().read_rgb(80, 80, 200, 40);
            EXPECT_GE(lit_with - gl().count(80, 80, 200, 40, bright), c.lit * static_cast<int>(c.marks.size()));
            // Every pixel the marks add stands in the last column of a digit's ink or the gap after
            // it, before a cell that a mark stands before.
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 200; ++x) {
                    const std::size_t k = (static_cast<std::size_t>(y) * 200 + x) * 3;
                    if (with_marks[k] == bare[k]) continue;
                    const float px = static_cast<float>(80 + x);
                    bool between = false;
                    for (const int m : c.marks)
                        between = between || (px >= 110 + (m - 1) * step + 4 && px < 110 + m * step);
                    EXPECT_TRUE(between) << "a mark's pixel at " << px << ", " << 80 + y;
                    EXPECT_EQ(bare[k], 0) << "on a digit's ink at " << px << ", " << 80 + y;
                }
        }
    }
}

TEST_F(Fonts, RefusedFontsAndIntToText) {
    try {
        OGL_draw_number(43, 0, 0, 1, 3, 0, FONT_PROPORTIONAL);
        // FAIL returns from the test, so it is reached only if no alert was thrown.
        FAIL();
    } catch (const CorvaneException& e) {
        EXPECT_EQ(e.line1, "Numbers must be mono-spaced!");
        EXPECT_EQ(e.line2, "This is because we increment by a constant step size for each digit.");
        EXPECT_EQ(e.line, 366);
    }
    try {
        OGL_draw_string(43, 0, 0, "x", NO_WRAP, 104);
        FAIL();
    } catch (const CorvaneException& e) {
        EXPECT_EQ(e.line1, "String proc with bad charset!");
    }
    char buffer[16];
    // The digits figure is a minimum that pads with zeros: 7 with 3 gives 007, while -42 with 1
    // keeps both digits. The lowest int is written as a difference because 2147483648 does not fit
    // an int; it is the edge case, as it has no positive counterpart.
    const struct {
        int value, digits;
        const char* text;
    } cases[] = {{7, 3, "007"}, {-42, 1, "-42"}, {0, 1, "0"}, {1234567890, 1, "1234567890"}, {-2147483647 - 1, 1, "-2147483648"}};
    for (const auto& c : cases) {
        int_to_text(c.value, buffer, c.digits);
        EXPECT_STREQ(buffer, c.text);
    }
}

}  // namespace
