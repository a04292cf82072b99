// 2D primitives and the state switch, read back from the frame buffer under Xvfb.
#include <GL/gl.h>

#include <string>

#include <gtest/gtest.h>

#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/Graph/hl_graph.h"
#include "support/gl_context.h"

namespace {

// Draws through the OGL_ functions in a live GL context, then reads back pixels, GL state or the
// program's own tables to check what each call did. Positions, texture units and bindings pass
// through globals such as window_rect, tex_units_in_use and bound_texture, so the order of calls
// within a test matters. A test that shifts window_rect or changes current_window sets it back to
// zero. Texture checks first choose the number of units with set_gl_state, because binding and
// texture coordinates depend on it.
class Draw2D : public GlTest {};

// Adding 0.5 before the cast rounds to the nearest byte, so 0.4 gives 102 and 0.8 gives 204. The
// input must lie in 0 to 1, as a larger value would not fit the byte.
std::uint8_t to_byte(float v) {
    return static_cast<std::uint8_t>(v * 255 + 0.5f);
}

TEST_F(Draw2D, FilledBoxInAColourTableColour) {
    OGL_fill_rect(45, 1, 100, 200, 50, 30);  // (1, 0.4, 0.4)
    const auto p = gl().pixel(120, 210);
    EXPECT_EQ(p[0], 255);
    EXPECT_NEAR(p[1], to_byte(0.4f), 1);
    EXPECT_EQ(gl().count_ink(100, 200, 50, 30), 50 * 30);
    EXPECT_EQ(gl().count_ink(98, 198, 54, 34), 50 * 30);  // nothing outside the rectangle
    // Window offsets move every primitive.
    window_rect[0] = 300;
    window_rect[1] = 100;
    OGL_fill_rect(13, 1, 0, 0, 10, 10);
    // The offset was taken during the draw, so it can be cleared before the read. The pixel is
    // given in window coordinates: 300 + 5 and 100 + 5.
    window_rect[0] = window_rect[1] = 0;
    EXPECT_EQ(gl().pixel(305, 105)[1], to_byte(0.8f));
}

TEST_F(Draw2D, HalfAlphaBlendsAndTheOutlineIsOnePixel) {
    OGL_fill_rect(43, 1, 0, 0, 100, 100);
    OGL_fill_rect(15, 0.5f, 0, 0, 50, 50);
    EXPECT_NEAR(gl().pixel(10, 10)[0], 128, 2);
    OGL_frame_rect(44, 1, 200, 200, 20, 10);
    // The top and bottom rows hold 20 pixels each, and the two sides add only 8 each because the
    // corners are already counted: 56 in all. The 18 by 8 interior must stay empty.
    EXPECT_EQ(gl().count_ink(200, 200, 20, 10), 2 * 20 + 2 * 8);
    EXPECT_EQ(gl().count_ink(201, 201, 18, 8), 0);
}

TEST_F(Draw2D, StateSwitchAndBindCache) {
    set_gl_state(1, 0, 3, 7, 8, 10);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // Blending can only be seen to be left alone because the call before switched it on.
    set_gl_state(1, 0, 3, 9, 9, 11);  // alpha mode 9 leaves blending and alpha test
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // The request for three units is capped at what the driver offers, so the test also holds on a
    // machine with fewer.
    set_gl_state(1, 3, 3, 4, 9, 11);
    EXPECT_EQ(tex_units_in_use, std::min(3, num_tex_units));
    set_gl_state(1, 0, 3, 4, 9, 11);
    // GL_TEXTURE_2D is enabled separately for each unit, so each one has to be selected before it
    // is asked.
    for (int k = 0; k < std::min(3, num_tex_units); ++k) {
        glActiveTexture(GL_TEXTURE0 + k);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << k;
    }
    glActiveTexture(GL_TEXTURE0);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);

    set_gl_state(1, 1, 3, 4, 9, 11);
    OGL_bind_tex(77, 0);
    glBindTexture(GL_TEXTURE_2D, 5);  // behind the cache's back
    OGL_bind_tex(77, 0);             // cached: no call
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // Still finding 5 proves that the second bind of 77 was skipped; a real call would have put 77
    // back.
    EXPECT_EQ(bound, 5);
    // With one unit in use a bind naming unit 2 lands on unit 0 and is recorded there.
    OGL_bind_tex(78, 2);
    EXPECT_EQ(bound_texture[0], 78);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 78);
    fatal_alerts_throw = true;
    EXPECT_THROW(OGL_bind_tex(1, 4), CorvaneException);
}

TEST_F(Draw2D, FrameCutFromTheSpriteSheetShowsTheSheetsTexels) {
    fatal_alerts_throw = true;
    base_folder = "./";
    bitmaps_folder = std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/bitmaps/";
    OGL_load_sprite_sheet();
    // The offsets below use 512 as the row length, so another width would make them point at the
    // wrong texels.
    ASSERT_EQ(image_width[TEX_SLOT_SPRITE_SHEET], 512);
    // The swatch colours came from the sheet.
    const std::uint8_t* swatch = image_buffer + (155 * 512 + 319) * 4;
    EXPECT_FLOAT_EQ(colour_table[28][0], swatch[0] / 255.0f);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(colour_table[33][k], (colour_table[29][k] + colour_table[32][k]) / 2);
    // Blit the opaque swatch column 1:1 and compare with the sheet's texels.
    const float s0 = 316 / 512.0f, s1 = 323 / 512.0f, t0 = 64 / 512.0f, t1 = 159 / 512.0f;
    // The quad is 7 by 95 pixels and spans 7 by 95 texels, so nothing is scaled and colours can be
    // compared exactly. Sheet column 319 is 3 past the left edge at 316 and lands on x = 403; row
    // 155 lands on y = 300 + 91 = 391.
    OGL_tex_quad(TEX_SLOT_SPRITE_SHEET, 0, 1, 400, 300, s0, t0, 400, 395, s0, t1, 407, 395, s1, t1, 407, 300, s1, t0,
                 1, 5);
    for (int y : {155, 123, 83}) {
        const std::uint8_t* t = image_buffer + (y * 512 + 319) * 4;
        const auto p = gl().pixel(403, 300 + (y - 64));
        EXPECT_EQ(p[0], t[0]) << y;
        EXPECT_EQ(p[1], t[1]) << y;
        EXPECT_EQ(p[2], t[2]) << y;
    }
    // A panel frame from the sheet leaves ink where it stands and nothing beside it.
    OGL_tex_quad(TEX_SLOT_SPRITE_SHEET, 0, 1, 600, 300, 1 / 512.0f, 358 / 512.0f, 600, 400, 1 / 512.0f,
                 458 / 512.0f, 700, 400, 101 / 512.0f, 458 / 512.0f, 700, 300, 101 / 512.0f, 358 / 512.0f, 1, 5);
    EXPECT_GT(gl().count_ink(600, 300, 100, 100), 9000);
    EXPECT_EQ(gl().count_ink(702, 300, 20, 100), 0);
}

TEST_F(Draw2D, BackgroundFillsTheMarginOnlyInALargerWindow) {
    current_window = 1;
    // OGL_load_tex is passed no dimensions, so they are set in the tables before the call.
    tex_width[480] = tex_height[480] = 1024;
    for (std::size_t i = 0; i < 1024u * 1024u * 4u; i += 4) {
        image_buffer[i] = 0;
        image_buffer[i + 1] = 200;
        image_buffer[i + 2] = 0;
        image_buffer[i + 3] = 255;
    }
    OGL_load_tex("background texture", 480, 0, TEX_FILTER_LINEAR, GL_RGBA, image_buffer);
    OGL_draw_background();
    EXPECT_EQ(gl().pixel(512, 384)[1], 200);
    current_window = 0;
}

TEST_F(Draw2D, PanelProjectionZoomsAboutTheOriginAndTheScissorFollowsTheWindow) {
    OGL_projection(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 1024);
    EXPECT_EQ(vp[3], 768);
    // Twofold magnification about panel point (0, 0): (512, 384) lands on the window's far corner.
    GLfloat m[16] = {};
    // OpenGL returns the matrix by columns, so m[0] and m[5] scale while m[12] and m[13] shift. At
    // twofold zoom 512 units span the clip range from -1 to 1, which makes m[0] 2 / 512.
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_FLOAT_EQ(m[0] * 0 + m[12], -1.0f);
    EXPECT_FLOAT_EQ(m[0] * 512 + m[12], 1.0f);
    EXPECT_FLOAT_EQ(m[5] * 384 + m[13], 1.0f);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    OGL_projection(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);

    window_rect[0] = 100;
    window_rect[1] = 50;
    // The last two arguments are a size, not a far corner. The left edge is 100 + 10.5 = 110.5,
    // cut to 110, and the bottom is 50 + 20 = 70.
    OGL_clip_rect(10.5f, 20, 30.9f, 40);
    window_rect[0] = window_rect[1] = 0;
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 110);
    EXPECT_EQ(box[1], 70);
    EXPECT_EQ(box[2], 30);  // 141.4 - 110.5, truncated
    EXPECT_EQ(box[3], 40);
    OGL_clip_off();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(Draw2D, ColourRampStopsAndDiscEdges) {
    // Inputs outside 0 to 1 take the colour of the nearer end, and 1/12 tests a point between
    // stops, where red is at half.
    const struct {
        float v, r, g, b;
    } ramp[] = {{-1, 0, 0, 0}, {0, 0, 0, 0}, {0.5f, 1, 1, 0}, {1, 0.8f, 0, 0.8f}, {2, 0.8f, 0, 0.8f},
                {1.0f / 12, 0.5f, 0, 0}};
    for (const auto& c : ramp) {
        SCOPED_TRACE(c.v);
        OGL_colour_ramp(c.v);
        GLfloat now[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, now);
        EXPECT_NEAR(now[0], c.r, 1e-5);
        EXPECT_NEAR(now[1], c.g, 1e-5);
        EXPECT_NEAR(now[2], c.b, 1e-5);
        EXPECT_FLOAT_EQ(now[3], 1);
    }
    // A negative radius must draw nothing at all.
    OGL_fill_disc(43, 500, 400, -3);
    EXPECT_EQ(gl().count_ink(480, 380, 40, 40), 0);
    OGL_fill_disc(43, 500, 400, 5);
    const int disc = gl().count_ink(490, 390, 20, 20);
    EXPECT_GT(disc, 60);  // about pi * 25
    // 121 would be a full 11 by 11 square, so the upper bound shows that the corners were left
    // out.
    EXPECT_LT(disc, 121);
}

TEST_F(Draw2D, FaceNormalsAndTextureCoordinatesOfThe3DPrimitives) {
    // The last case gives (4, 0, 0) x (0, 0, 3) = (0, -12, 0), scaled to unit length. Where the
    // corners span no area the product is zero and cannot be scaled, so the expected normal is (0,
    // 1, 0).
    const struct {
        float p0[3], p1[3], p2[3], n[3];
    } cases[] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}},   // (p2 - p1) x (p1 - p0)
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}},   // collinear corners
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 1, 0}},   // one point
        {{0, 0, 0}, {0, 0, 3}, {4, 0, 3}, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        float n[3];
        OGL_face_normal(c.p0, c.p1, c.p2, n);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(n[k], c.n[k]) << k;
    }
    // With no texture unit in use no coordinate is given; with one, the plain coordinate.
    glTexCoord2f(0.25f, 0.75f);
    set_gl_state(1, 1, 3, 4, 9, 11);
    set_gl_state(1, 0, 3, 4, 9, 11);
    ASSERT_EQ(tex_units_in_use, 0);
    OGL_multi_texcoord(0.5f, 0.5f);
    GLfloat st[4] = {};
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, st);
    // The earlier 0.25 must survive, which shows that the call with 0.5 set nothing.
    EXPECT_FLOAT_EQ(st[0], 0.25f);
    set_gl_state(1, 1, 3, 4, 9, 11);
    OGL_multi_texcoord(0.5f, 0.125f);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, st);
    EXPECT_FLOAT_EQ(st[0], 0.5f);
    EXPECT_FLOAT_EQ(st[1], 0.125f);
}

}  // namespace
