// Texture slots: size planning, load types, the mipmap chain and its byte count, wrap modes,
// alpha bleeding and the loader's file fallbacks.
#include <GL/gl.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Files/io_utils.h"
#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/Graph/hl_bitmap.h"
#include "support/gl_context.h"

namespace {

// Exercises the texture functions through program-wide arrays indexed by slot: a test writes a
// slot's size and the shared image_buffer, makes the call, then reads back the arrays, the buffer
// or the GL state. Tests that upload to GL use this fixture for its context, while the planning
// and sprite sheet tests are plain TESTs that need no display. The slots and the buffer outlive a
// test, so each one sets up what it depends on. Fatal alerts are switched to exceptions so that a
// refused call can be caught and its text compared.
class Textures : public GlTest {
protected:
    void SetUp() override {
        // The base runs first because it is what may skip the test; the check below relies on its
        // outcome.
        GlTest::SetUp();
        if (IsSkipped()) return;  // no display: the body would draw without a context
        fatal_alerts_throw = true;
    }
};

TEST(TexturePlanning, PowerOfTwoAndCanvasLoadTypes) {
    fatal_alerts_throw = true;
    // An upload is padded up to powers of two, 200 x 100 becoming 256 x 128, while image_width and
    // image_height keep the picture's real size. The returned 256 equals the padded width.
    EXPECT_EQ(OGL_plan_texture("t", 12, TEX_LOAD_UPLOAD, 200, 100), 256);
    EXPECT_EQ(image_width[12], 200);
    EXPECT_EQ(image_height[12], 100);
    EXPECT_EQ(tex_width[12], 256);
    EXPECT_EQ(tex_height[12], 128);
    // A canvas load keeps 200 x 100 unpadded, yet returns 1024 rather than its own width.
    EXPECT_EQ(OGL_plan_texture("t", 12, TEX_LOAD_CANVAS, 200, 100), 1024);
    EXPECT_EQ(tex_width[12], 200);
    EXPECT_EQ(tex_height[12], 100);
    // 1 and 1024 are the ends of the accepted range, and both are already powers of two, so
    // neither is raised.
    EXPECT_EQ(OGL_plan_texture("t", 12, TEX_LOAD_UPLOAD, 1, 1024), 1);
    EXPECT_EQ(tex_height[12], 1024);
}

TEST(TexturePlanning, RangeChecksNameTheTexture) {
    fatal_alerts_throw = true;
    struct Case {
        int slot, type, w, h;
        const char* text;
    };
    // Each row breaks a single rule and leaves the other arguments valid, so the message shows
    // which check fired. The sizes 0 and 1025 lie just outside the accepted range of 1 to 1024.
    const Case cases[] = {
        {9142, TEX_LOAD_UPLOAD, 4, 4, "Trying to bind too low or high a texture index!"},
        {-1, TEX_LOAD_UPLOAD, 4, 4, "Trying to bind too low or high a texture index!"},
        {1, -99, 4, 4, "Trying to create an invalid texture type!"},
        {1, TEX_LOAD_UPLOAD, 0, 4, "Trying to create a texture either less than 1 or greater than 1024!"},
        {1, TEX_LOAD_UPLOAD, 4, 1025, "Trying to create a texture either less than 1 or greater than 1024!"},
    };
    for (const Case& c : cases) {
        try {
            OGL_plan_texture("my texture", c.slot, c.type, c.w, c.h);
            // This failure does not end the test, so the remaining cases still run.
            ADD_FAILURE() << "no alert for slot " << c.slot;
        } catch (const CorvaneException& e) {
            EXPECT_EQ(e.line1, c.text);
            EXPECT_EQ(e.line2, "my texture");
        }
    }
}

TEST_F(Textures, MipChainGoesDownToOneAndCountsEveryLevel) {
    // OGL_load_tex has no size parameters; it takes the level-0 size from these two arrays, so
    // they must be set before the call.
    tex_width[20] = 256;
    tex_height[20] = 64;
    std::memset(image_buffer, 200, 256 * 64 * 3);
    OGL_load_tex("m", 20, 0, TEX_FILTER_MIPMAP, GL_RGB, image_buffer);
    // The load counts level 0 alone, 256 * 64 * 3 = 49152 bytes; the mipmap call then adds the
    // smaller levels.
    EXPECT_EQ(tex_bytes[20], 256 * 64 * 3);
    OGL_build_mipmaps("m", 20, TEX_FILTER_MIPMAP, GL_RGB, image_buffer);
    // Both sides halve at each level and a side that reaches 1 stays there: the height is 1 from
    // level 6 on while the width still goes 4, 2, 1. The nine levels hold 21847 texels, or 65541
    // bytes at three bytes each.
    const int sizes[][2] = {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
    int sum = 0;
    for (int level = 0; level < 9; ++level) {
        sum += sizes[level][0] * sizes[level][1] * 3;
        GLint w = 0, h = 0;
        // The query reads whichever texture is bound, so it relies on slot 20 still being bound
        // after the build.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        EXPECT_EQ(w, sizes[level][0]) << level;
        EXPECT_EQ(h, sizes[level][1]) << level;
    }
    EXPECT_EQ(tex_bytes[20], sum);
    EXPECT_EQ(tex_width[20], 256);  // the level-0 size comes back
    EXPECT_EQ(image_buffer[0], 200);  // averaging a flat image keeps its value
}

TEST_F(Textures, FullSizeRgbaChainBytes) {
    tex_width[21] = tex_height[21] = 1024;
    std::memset(image_buffer, 255, 1024 * 1024 * 4);
    OGL_load_tex("big", 21, 0, TEX_FILTER_LUMA_MIPMAP, GL_RGBA, image_buffer);
    OGL_build_mipmaps("big", 21, TEX_FILTER_LUMA_MIPMAP, GL_RGBA, image_buffer);
    // Eleven levels from 1024 x 1024 down to 1 x 1 hold 1398101 texels, at four bytes each.
    EXPECT_EQ(tex_bytes[21], 5592404);
}

// Width 3 and filter 0 are both wrong, and the expected message is the one about size, which pins
// the order of the checks.
TEST_F(Textures, NonPowerOfTwoStopsBeforeAnyOtherCheck) {
    tex_width[22] = 3;
    tex_height[22] = 4;
    try {
        OGL_load_tex("odd", 22, 0, 0 /* bad filter too */, GL_RGB, image_buffer);
        FAIL();
    } catch (const CorvaneException& e) {
        EXPECT_EQ(e.line1, "OGL_load_tex: Trying to read a texture that is not a power of 2!");
        EXPECT_EQ(e.line2, "odd");
    }
}

TEST_F(Textures, WrapModesFollowTheSlotRanges) {
    // The slots sit at the edges of the ranges: 49 clamps between two repeating neighbours, and
    // 176 clamps right after 175 repeats.
    const struct {
        int slot;
        GLint wrap;
    } cases[] = {{48, GL_REPEAT}, {49, GL_CLAMP_TO_EDGE}, {50, GL_REPEAT}, {175, GL_REPEAT}, {176, GL_CLAMP_TO_EDGE}, {477, GL_REPEAT}};
    for (const auto& c : cases) {
        // Only the wrap mode is examined, so the smallest handy power-of-two size will do and the
        // leftover buffer contents do not matter.
        tex_width[c.slot] = tex_height[c.slot] = 2;
        OGL_load_tex("w", c.slot, 0, TEX_FILTER_LINEAR, GL_RGB, image_buffer);
        GLint wrap = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(wrap, c.wrap) << c.slot;
    }
}

TEST_F(Textures, TransparentTexelsTakeTheirNeighboursColourExceptInTheBackgroundSlots) {
    for (int slot : {30, 480}) {
        tex_width[slot] = tex_height[slot] = 4;
        std::memset(image_buffer, 0, 4 * 4 * 4);
        // Addresses the texel at column x, row y of the 4 x 4 RGBA image, four bytes per texel.
        auto t = [](int x, int y) { return image_buffer + (y * 4 + x) * 4; };
        const std::uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
        std::memcpy(t(0, 0), red, 4);
        std::memcpy(t(2, 0), blue, 4);
        // The bleeding edits image_buffer in place, which is why the checks below can read its
        // result there.
        OGL_load_tex("b", slot, 0, TEX_FILTER_LUMA_LINEAR, GL_RGBA, image_buffer);
        if (slot == 30) {
            // The clear texel at (1, 0) lies between red and blue, its only opaque neighbours, so
            // red and blue each average to 255 / 2 = 127. Linear filtering then blends edges with
            // that colour instead of black.
            EXPECT_EQ(t(1, 0)[0], 127);
            EXPECT_EQ(t(1, 0)[2], 127);
        } else {
            EXPECT_EQ(t(1, 0)[0], 0);
        }
        // Bleeding changes colour only; the texel must stay fully transparent in both slots.
        EXPECT_EQ(t(1, 0)[3], 0);
    }
}

TEST_F(Textures, LoaderTriesPngThenBmpAndLeavesTheSlotAloneWhenNeitherExists) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("astrelle_tex_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    base_folder = "./";
    bitmaps_folder = dir.string() + "/";
    // A marker value: if the failed load below touched the slot's byte count, 1234 would be gone.
    tex_bytes[40] = 1234;
    EXPECT_EQ(OGL_load_texture_file(TEX_LOAD_UPLOAD, 40, TEX_FILTER_MIPMAP, "nothing.bmp"), 0);
    EXPECT_EQ(tex_bytes[40], 1234);
    // blank.bmp from the resource tree, through a name that starts with the base folder.
    const std::string blank = std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/bitmaps/blank.bmp";
    // Must be set before the load, since the full path passed in begins with this folder.
    base_folder = std::string(ASTRELLE_RES_ROOT) + "/";
    EXPECT_EQ(OGL_load_texture_file(TEX_LOAD_UPLOAD, 40, TEX_FILTER_MIPMAP, blank), 1);
    EXPECT_EQ(tex_width[40], 16);
    EXPECT_GT(tex_bytes[40], 16 * 16 * 3);  // with its mip levels
    base_folder = "./";
    fs::remove_all(dir);
}

// The authored sheet must hold a picture in every rectangle the widgets, menus and fonts cut
// from it, and opaque swatches where the colour table samples it.
TEST(SpriteSheet, HoldsEveryRectangleTheInterfaceCuts) {
    fatal_alerts_throw = true;
    const std::string sheet = std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/bitmaps/interface.png";
    int stride = 0;
    // Asserted rather than expected, because everything below reads pixels out of the buffer this
    // fills.
    ASSERT_EQ(OGL_read_png(sheet, 7, TEX_LOAD_CANVAS, 4, stride), 1);
    ASSERT_EQ(image_width[7], 512);
    ASSERT_EQ(image_height[7], 512);
    // The stride counts pixels, not bytes, and comes from the reader because a buffer row may be
    // longer than the 512-pixel image. The last + 3 picks the alpha byte.
    auto alpha = [&](int x, int y) { return image_buffer[(static_cast<std::size_t>(y) * stride + x) * 4 + 3]; };

    struct Rect {
        const char* what;
        int left, bottom, right, top;  // sheet pixels, y from the bottom
    };
    // The right and top edges are exclusive, so a top of 512 reads up to row 511, the last row of
    // the sheet.
    std::vector<Rect> rects = {
        {"bar 0 menu bar", 1, 487, 101, 512},        {"bar 1 title strip", 102, 487, 202, 512},
        {"bar 2 button", 304, 486, 356, 512},        {"bar 3 button pressed", 304, 459, 356, 485},
        {"bar 4 progress trough", 112, 161, 140, 177}, {"bar 5 progress fill", 83, 161, 111, 177},
        {"bar 7 slider track", 240, 242, 305, 266},  {"bar 8 slider fill", 289, 219, 305, 235},
        {"bar 9 value box", 262, 133, 313, 159},     {"bar 10 choice-list box", 357, 487, 425, 512},
        {"bar 11 tall bar", 339, 0, 439, 56},        {"panel 11 active window", 1, 358, 101, 458},
        {"panel 12 inactive window", 102, 358, 202, 458}, {"panel 13", 203, 358, 303, 458},
        {"panel 14 hover help", 304, 358, 404, 458}, {"panel 15 about", 405, 358, 505, 458},
        {"panel 16 list box", 1, 289, 69, 357},      {"panel 17 drop-down menu", 70, 315, 112, 357},
        {"panel 18 small panel", 440, 12, 484, 56},  {"vertical track", 102, 248, 122, 288},
        {"digit up mark", 83, 197, 97, 215},         {"digit down mark", 83, 178, 97, 196},
        {"close box", 120, 178, 138, 196},           {"close box pressed", 120, 197, 138, 215},
        {"menu check mark", 158, 178, 176, 196},     {"tab chosen", 204, 486, 302, 512},
        {"tab not chosen", 204, 459, 302, 485},      {"scroll arrow up", 83, 266, 101, 288},
        {"scroll thumb", 83, 239, 101, 266},         {"scroll arrow down", 83, 216, 101, 238},
        {"slider knob", 262, 267, 282, 289},         {"file-chooser icon", 208, 133, 234, 159},
        {"check box", 139, 178, 157, 196},           {"check box tick", 139, 197, 157, 215},
        {"radio circle", 83, 123, 101, 141},         {"radio dot", 83, 142, 101, 160},
        {"view dial", 178, 161, 234, 217},           {"view dial left", 210, 106, 240, 124},
        {"view dial right", 241, 106, 271, 124},
    };
    // Nine 12 x 12 icons placed 14 pixels apart; the last, k = 8, spans columns 146 to 157.
    for (int k = 0; k < 9; ++k) rects.push_back({"file-kind icon", 34 + 14 * k, 57, 46 + 14 * k, 69});
    for (const Rect& r : rects) {
        int inked = 0;
        for (int y = r.bottom; y < r.top; ++y)
            for (int x = r.left; x < r.right; ++x) inked += alpha(x, y) > 0;
        // Asking for ten visible pixels keeps a few stray ones from passing for a picture.
        EXPECT_GE(inked, 10) << r.what << " at " << r.left << ", " << r.bottom;
    }
    // Every glyph of fonts 100 and 101/102 has ink inside its own 8 x 11 cell.
    for (int origin : {0, 168}) {
        // Cells run 21 to a row and cell 0 is left out of the check. Cell 90, the last, is column
        // 6 of row 4, so it starts at x = origin + 48, y = 44. The second origin, 168 = 21 * 8,
        // puts that font directly right of the first.
        for (int cell = 1; cell < 91; ++cell) {
            const int cx = origin + 8 * (cell % 21), cy = 11 * (cell / 21);
            int inked = 0;
            for (int y = cy; y < cy + 11; ++y)
                for (int x = cx; x < cx + 8; ++x) inked += alpha(x, y) > 0;
            EXPECT_GT(inked, 0) << "font at " << origin << ", cell " << cell;
        }
    }
    const int swatches[][2] = {{319, 155}, {319, 147}, {319, 139}, {319, 131}, {319, 123}, {319, 115}, {319, 107},
                               {319, 99},  {319, 91},  {319, 83},  {319, 75},  {319, 67},  {395, 115}};
    // Full opacity is required here, whereas the rectangles above accept any non-zero alpha.
    for (const auto& s : swatches) EXPECT_EQ(alpha(s[0], s[1]), 255) << s[0] << ", " << s[1];
}

}  // namespace
