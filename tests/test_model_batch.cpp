// The ship model's batching: a recorded and compiled section must draw the picture the same calls
// draw immediately, keep blended batches where they were, and leave OpenGL as the calls would.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Astrelle/model_batch.h"
#include "Common/Graph/hl_graph_state.h"
#include "support/gl_context.h"

namespace {

// Texture names picked by the test itself and filled in SetUp. They have to differ, because
// batches are told apart by them.
constexpr int tex_a = 901, tex_b = 902;

// Differs from blended() only in the fourth argument, 4 against 5. That value turns up as
// state.alpha in the compiled batches, where the order test uses 5 to recognise the pane.
void opaque() { model_state(1, 1, 2, 4, 8, 10); }
void blended() { model_state(1, 1, 2, 5, 8, 10); }

// A ring of quads round the z axis, lit by its radial normals (a tank's side), its far rim
// turned a little so that no quad is flat.
void ring_strip(float r, float length) {
    model_begin(GL_QUAD_STRIP);
    // Counting to 360 inclusive repeats the first pair of corners and closes the ring: 13 pairs
    // make 12 quads.
    for (int a = 0; a <= 360; a += 30) {
        const float s = std::sin(a * 3.14159265f / 180), c = std::cos(a * 3.14159265f / 180);
        const float s2 = std::sin((a + 20) * 3.14159265f / 180), c2 = std::cos((a + 20) * 3.14159265f / 180);
        model_normal(s, c, 0);
        // Runs from 0 to 4 round the ring, so the texture repeats four times and coordinates above
        // 1 are covered as well.
        model_tex_coord(a / 90.0f, 0);
        model_vertex(r * s, r * c, length);
        model_normal(s2, c2, 0);
        model_tex_coord(a / 90.0f, 1);
        model_vertex(r * s2, r * c2, -length);
    }
    model_end();
}

void fan_cap(float r) {
    // The normal is set before the shape begins and never again, so a recording has to carry the
    // current normal into every vertex of the fan.
    model_normal(0, 0, 1);
    model_begin(GL_TRIANGLE_FAN);
    model_tex_coord(0.5f, 0.5f);
    // The centre stands 0.5 above the rim, which makes the cap a shallow cone. The rim goes to 360
    // inclusive because a fan does not close by itself.
    model_vertex(0, 0, 0.5f);
    for (int a = 0; a <= 360; a += 45) {
        const float s = std::sin(a * 3.14159265f / 180), c = std::cos(a * 3.14159265f / 180);
        model_tex_coord(0.5f + 0.5f * s, 0.5f + 0.5f * c);
        model_vertex(r * s, r * c, 0);
    }
    model_end();
}

void polygon_cap(float r) {
    model_normal(0, 0, 1);
    model_begin(GL_POLYGON);
    // Stops before 360, unlike the fan, because a polygon joins its last corner to the first on
    // its own. Steps of 40 give nine corners.
    for (int a = 0; a < 360; a += 40) {
        const float s = std::sin(a * 3.14159265f / 180), c = std::cos(a * 3.14159265f / 180);
        model_tex_coord(s, c);
        model_vertex(r * s, r * c, 0);
    }
    model_end();
}

// Quads whose corners carry different normals: flat shading takes the last corner's.
void flat_quads() {
    model_shade(GL_FLAT);
    model_begin(GL_QUADS);
    for (int i = 0; i < 3; ++i) {
        // The quads start at -1.5, -0.5 and 0.5 and are 0.9 wide, which leaves a gap of 0.1
        // between neighbours.
        const float x = static_cast<float>(i) - 1.5f;
        model_normal(0, 0, 1);
        model_tex_coord(0, 0);
        model_vertex(x, -0.5f, 0);
        model_normal(1, 0, 0);
        model_tex_coord(0, 1);
        model_vertex(x, 0.5f, 0);
        model_normal(0, 1, 0);
        model_tex_coord(1, 1);
        // One corner is lifted by 0.3, so the quad is not flat and its picture depends on which
        // diagonal splits it.
        model_vertex(x + 0.9f, 0.5f, 0.3f);
        model_normal(-0.6f, 0.3f, 0.74f);
        model_tex_coord(1, 0);
        model_vertex(x + 0.9f, -0.5f, 0);
    }
    model_end();
    // Smooth shading is put back so that shapes drawn later in the same scene are not affected.
    model_shade(GL_SMOOTH);
}

// A wavy strip seen from both sides.
void two_sided_strip() {
    model_cull_face(false);
    model_begin(GL_TRIANGLE_STRIP);
    for (int i = 0; i <= 8; ++i) {
        const float x = static_cast<float>(i) * 0.4f - 1.6f;
        // One normal serves both vertices of the pair: the second is given without one and has to
        // take over the current value.
        model_normal(0, std::sin(static_cast<float>(i)), 1);
        model_tex_coord(static_cast<float>(i) / 8, 0);
        model_vertex(x, 0, 0.3f * std::sin(static_cast<float>(i)));
        model_tex_coord(static_cast<float>(i) / 8, 1);
        model_vertex(x, 1, 0);
    }
    model_end();
    model_cull_face(true);
}

// The corners run clockwise seen from +z, as in the caps and the flat quads, so one culling
// setting suits them all. A single normal covers the three vertices.
void triangles() {
    model_begin(GL_TRIANGLES);
    model_normal(0.3f, 0.3f, 0.9f);
    model_tex_coord(0, 0);
    model_vertex(-1, -1, 0);
    model_tex_coord(1, 0);
    model_vertex(0, 1, 0);
    model_tex_coord(1, 1);
    model_vertex(1, -1, 0.5f);
    model_end();
}

// Everything at once: nested transforms, two textures, a blended pane between opaque parts.
void mixed_scene() {
    opaque();
    model_bind_tex(tex_a);
    model_push();
    model_translate(-2.5f, 1, -12);
    model_rotate(35, 1, 1, 0);
    ring_strip(1, 1.5f);
    // The second push is nested in the first, so the cap is placed in the ring's own turned frame
    // and sits on the ring's end at z = 1.5.
    model_push();
    model_translate(0, 0, 1.5f);
    fan_cap(1);
    model_pop();
    model_pop();
    model_bind_tex(tex_b);
    model_push();
    model_translate(2.5f, 1, -11);
    model_rotate(-50, 0, 1, 0);
    polygon_cap(1.2f);
    model_pop();
    // The same state as the ring, with texture B in between. Both stretches are opaque, so the
    // quads may be gathered into the ring's batch.
    model_bind_tex(tex_a);
    model_push();
    model_translate(0, -2, -10);
    model_rotate(20, 1, 0, 0);
    flat_quads();
    model_pop();
    blended();
    model_bind_tex(tex_b);
    model_push();
    model_translate(0, 0, -8);
    model_rotate(10, 0, 0, 1);
    two_sided_strip();
    model_pop();
    // Back to the state used before the pane, yet these triangles may not join the earlier batch,
    // since that would move them across the blended one.
    opaque();
    model_bind_tex(tex_a);
    model_push();
    model_translate(0, 2.5f, -13);
    triangles();
    model_pop();
}

class ModelBatchTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        for (int name : {tex_a, tex_b}) {
            std::vector<unsigned char> px(8 * 8 * 4);
            for (int i = 0; i < 64; ++i) {
                // A checkerboard makes shifted or swapped texture coordinates visible. The green
                // channel depends on the texture's name, so drawing with the wrong texture changes
                // the picture too.
                const bool on = ((i % 8) + (i / 8)) % 2 == 0;
                px[static_cast<std::size_t>(i * 4 + 0)] = static_cast<unsigned char>(on ? 230 : 40);
                px[static_cast<std::size_t>(i * 4 + 1)] = static_cast<unsigned char>(name == tex_a ? 200 : 60);
                px[static_cast<std::size_t>(i * 4 + 2)] = static_cast<unsigned char>(on ? 90 : 210);
                // Half transparent, so that turning blending on makes a difference in the pixels.
                px[static_cast<std::size_t>(i * 4 + 3)] = 128;
            }
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name));
            // Only level 0 is uploaded. OpenGL's default minifying filter expects mipmaps, and
            // without this line the texture would be incomplete and not be applied.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // A lit perspective frame with the start-up state and the bind cache emptied.
    void begin_frame() {
        gl().reset_frame(0.1f, 0.1f, 0.2f);
        OGL_reset_state_cache();
        glClear(GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        // glFrustum multiplies into the current matrix, so the identity has to be loaded first or
        // the projections of successive frames would pile up.
        glLoadIdentity();
        glFrustum(-1, 1, -0.75, 0.75, 1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const float sun[4] = {0.4f, 0.6f, 0.7f, 0};
        // OpenGL transforms a light's position by the modelview matrix in force at this call, so
        // it comes after the identity. The last component of 0 makes it a direction and not a
        // point.
        glLightfv(GL_LIGHT0, GL_POSITION, sun);
        glShadeModel(GL_SMOOTH);
        // The current normal and texture coordinate outlive a frame; fixed values give every run
        // the same start.
        glNormal3f(0, 0, 1);
        glTexCoord2f(0, 0);
        opaque();
    }

    std::vector<std::uint8_t> picture() {
        // Waits until all drawing is finished before the pixels are read.
        glFinish();
        return gl().read_rgb(0, 0, gl().width(), gl().height());
    }

    std::vector<std::uint8_t> immediate(const std::function<void()>& draw) {
        begin_frame();
        draw();
        return picture();
    }

    // Records what the calls draw, from a fresh frame, and compiles it into the section.
    void record(const std::function<void()>& draw, model_section& section, bool keep_corners = false) {
        begin_frame();
        model_record_start();
        draw();
        model_record_compile(section, keep_corners);
    }

    std::vector<std::uint8_t> recorded(const std::function<void()>& draw, model_section& section) {
        record(draw, section);
        EXPECT_TRUE(section.built);
        model_section_draw(section);
        return picture();
    }

    // Pixels differing by more than a rounding step in any channel.
    static int differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        return pixels_differing(a, b, 2);
    }

    // Counts pixels that differ from the first one, which is taken as background. That holds only
    // while the scene leaves that corner of the picture empty.
    static int ink(const std::vector<std::uint8_t>& a) {
        int n = 0;
        for (std::size_t i = 0; i + 2 < a.size(); i += 3) n += (a[i] != a[0] || a[i + 1] != a[1] || a[i + 2] != a[2]) ? 1 : 0;
        return n;
    }
};

TEST_F(ModelBatchTest, RecordedSectionsDrawWhatTheCallsDraw) {
    struct shape_case {
        const char* name;
        std::function<void()> draw;
    };
    auto placed = [](std::function<void()> f) {
        return [f] {
            model_bind_tex(tex_a);
            model_push();
            model_translate(0.3f, -0.2f, -6);
            model_rotate(40, 0.2f, 1, 0.3f);
            f();
            model_pop();
        };
    };
    const shape_case cases[] = {
        {"quad strip", placed([] { ring_strip(1.5f, 2); })},
        {"triangle fan", placed([] { fan_cap(2); })},
        {"polygon", placed([] { polygon_cap(2); })},
        {"flat-shaded quads", placed(flat_quads)},
        {"two-sided triangle strip", placed(two_sided_strip)},
        {"triangles", placed(triangles)},
        {"everything, with a blended pane", mixed_scene},
    };
    for (const shape_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto direct = immediate(c.draw);
        ASSERT_GT(ink(direct), 500) << "the shape must show";
        model_section section;
        const auto batched = recorded(c.draw, section);
        // The vertices are placed on the processor instead of by OpenGL's matrices: an edge pixel
        // may fall the other way, nothing more.
        EXPECT_LE(differing(direct, batched), 40);
        // Replayed from its lists in a later frame, the same again.
        begin_frame();
        model_section_draw(section);
        EXPECT_EQ(differing(batched, picture()), 0);
        model_section_release(section);
    }
}

TEST_F(ModelBatchTest, BatchesOfOneStateAreGatheredButNeverAcrossABlendedOne) {
    model_section section;
    record(mixed_scene, section);
    ASSERT_TRUE(section.built);
    // Before the pane: the two stretches of texture A (ring, cap, then the quads) join, texture B
    // keeps its place after them; the pane; texture A again, on its own after the pane.
    std::vector<std::string> order;
    for (const model_section_batch& b : section.batches)
        order.push_back(std::string(b.state.alpha == 5 ? "blended " : "opaque ") + (b.state.texture == tex_a ? "A" : "B"));
    const std::vector<std::string> expected = {"opaque A", "opaque B", "blended B", "opaque A"};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(section.order_free);
    model_section_release(section);
}

TEST_F(ModelBatchTest, DrawingLeavesTheStateTheCallsLeave) {
    // The calls end with texture B bound, blending on, culling off, flat shading and a last normal
    // and texture coordinate of their own.
    auto draw = [] {
        model_bind_tex(tex_a);
        ring_strip(1, 1);
        blended();
        model_bind_tex(tex_b);
        model_cull_face(false);
        model_shade(GL_FLAT);
        model_normal(0.6f, 0.8f, 0);
        model_tex_coord(0.25f, 0.75f);
    };
    struct gl_facts {
        GLint texture = 0, shade = 0;
        bool blend = false, cull = false;
        std::array<GLfloat, 4> normal{}, tex{};
        int cached_texture = 0;
    };
    auto facts = [] {
        gl_facts f;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &f.texture);
        glGetIntegerv(GL_SHADE_MODEL, &f.shade);
        f.blend = glIsEnabled(GL_BLEND);
        f.cull = glIsEnabled(GL_CULL_FACE);
        glGetFloatv(GL_CURRENT_NORMAL, f.normal.data());
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, f.tex.data());
        f.cached_texture = bound_texture[0];
        return f;
    };
    begin_frame();
    draw();
    const gl_facts direct = facts();
    model_section section;
    record(draw, section);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first draw" : "replay");
        begin_frame();
        model_section_draw(section);
        const gl_facts after = facts();
        EXPECT_EQ(after.texture, direct.texture);
        EXPECT_EQ(after.cached_texture, direct.cached_texture);
        EXPECT_EQ(after.shade, direct.shade);
        EXPECT_EQ(after.blend, direct.blend);
        EXPECT_EQ(after.cull, direct.cull);
        EXPECT_EQ(after.normal, direct.normal);
        EXPECT_EQ(after.tex, direct.tex);
    }
    model_section_release(section);
}

TEST_F(ModelBatchTest, AnOrderFreeSectionDrawnABatchAtATimeAtSeveralPlacesLooksTheSame) {
    // A wheel's domes: one section at six places round a hub.
    auto dome = [] {
        model_bind_tex(tex_a);
        ring_strip(0.6f, 0.4f);
        model_bind_tex(tex_b);
        model_push();
        model_translate(0, 0, 0.4f);
        fan_cap(0.6f);
        model_pop();
    };
    auto at = [](int k, const std::function<void()>& f) {
        glPushMatrix();
        glTranslatef(0, 0, -9);
        glRotatef(static_cast<float>(k) * 60 + 10, 0, 0, 1);
        glTranslatef(0, 2.5f, 0);
        glRotatef(25, 1, 0, 0);
        f();
        glPopMatrix();
    };
    model_section section;
    record(dome, section);
    ASSERT_TRUE(section.order_free);
    ASSERT_EQ(section.batches.size(), 2u);

    begin_frame();
    for (int k = 0; k < 6; ++k) at(k, [&] { model_section_draw(section); });
    const auto whole = picture();
    begin_frame();
    for (std::size_t b = 0; b < section.batches.size(); ++b)
        for (int k = 0; k < 6; ++k) at(k, [&] { model_section_draw_batch(section, b); });
    model_section_end(section);
    const auto by_batch = picture();
    EXPECT_GT(ink(whole), 1000);
    EXPECT_EQ(differing(whole, by_batch), 0);

    // Each batch at the six places in one draw, the triangles placed on the processor.
    model_section kept;
    record(dome, kept, true);
    ASSERT_FALSE(kept.batches.front().corners.empty());
    std::array<model_placement, 6> places;
    for (int k = 0; k < 6; ++k) {
        model_placement& p = places[static_cast<std::size_t>(k)];
        p.rotate(static_cast<float>(k) * 60 + 10, 0, 0, 1);
        p.translate(0, 2.5f, 0);
        p.rotate(25, 1, 0, 0);
    }
    begin_frame();
    glTranslatef(0, 0, -9);
    for (std::size_t b = 0; b < kept.batches.size(); ++b) model_section_draw_batch_placed(kept, b, places.data(), 6);
    model_section_end(kept);
    EXPECT_LE(differing(whole, picture()), 40) << "an edge pixel may fall the other way, nothing more";
    model_section_release(kept);
    model_section_release(section);
}

// A box whose faces meet at its corners, each face with its own normal and texture corners: the
// same place, other corners.
void faced_box(float h) {
    static constexpr float face[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    model_begin(GL_QUADS);
    for (const auto& n : face) {
        // Two axes across the face, u x v along its normal: clockwise seen from outside.
        const int a = n[0] != 0 ? 1 : 0, b = n[2] != 0 ? 1 : 2;
        float u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
        u[a] = 1, v[b] = 1;
        const float sign = n[0] + n[1] + n[2];
        const bool flip = (a == 0 && b == 1) ? sign < 0 : (a == 0 ? sign > 0 : sign < 0);
        static constexpr float st[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        model_normal(n[0], n[1], n[2]);
        for (int k = 0; k < 4; ++k) {
            const int c = flip ? 3 - k : k;
            model_tex_coord(0.5f + 0.5f * st[c][0], 0.5f + 0.5f * st[c][1]);
            model_vertex(h * (n[0] + st[c][0] * u[0] + st[c][1] * v[0]), h * (n[1] + st[c][0] * u[1] + st[c][1] * v[1]),
                         h * (n[2] + st[c][0] * u[2] + st[c][1] * v[2]));
        }
    }
    model_end();
}

// The placed draw sends each corner the triangles share once: at one placement that leaves it in
// place it draws the section's own picture to the bit, corners of one place that differ in
// normal or texture kept apart.
TEST_F(ModelBatchTest, APlacedBatchSharesItsCornersAndDrawsTheSameTriangles) {
    struct shape_case {
        const char* name;
        std::function<void()> draw;
        bool shares;  // its triangles share corners
    };
    const shape_case cases[] = {
        {"a box of faces lit apart", [] { model_bind_tex(tex_a); faced_box(0.8f); }, true},
        {"a dome", [] {
             model_bind_tex(tex_a);
             ring_strip(0.6f, 0.4f);
             model_bind_tex(tex_b);
             fan_cap(0.6f);
         }, true},
        {"lone triangles", [] { model_bind_tex(tex_b); triangles(); }, false},
    };
    for (const shape_case& c : cases) {
        SCOPED_TRACE(c.name);
        auto place = [] {
            glTranslatef(0, 0, -5);
            glRotatef(30, 1, 0.5f, 0);
        };
        model_section section;
        record(c.draw, section, true);
        ASSERT_TRUE(section.order_free);
        begin_frame();
        place();
        model_section_draw(section);
        const auto listed = picture();
        begin_frame();
        place();
        const model_placement in_place;
        for (std::size_t b = 0; b < section.batches.size(); ++b) {
            const model_section_batch& batch = section.batches[b];
            ASSERT_EQ(batch.triangles.size() % 3, 0u);
            for (const GLuint t : batch.triangles) ASSERT_LT(t, batch.corners.size());
            if (c.shares) EXPECT_LT(batch.corners.size(), batch.triangles.size());
            else EXPECT_EQ(batch.corners.size(), batch.triangles.size());
            model_section_draw_batch_placed(section, b, &in_place, 1);
        }
        model_section_end(section);
        EXPECT_GT(ink(listed), 500);
        EXPECT_EQ(pixels_differing(listed, picture(), 0), 0);
        model_section_release(section);
    }
}

// A turning part among static ones: it is marked in the recording and drawn live where it
// belongs, so that the static batches on both sides of it can be gathered.
TEST_F(ModelBatchTest, MarkedPartsAreDrawnWhereTheyBelong) {
    // The live parts: opaque flat quads at three places, each setting its own texture.
    auto live = [](int k) {
        model_bind_tex(k == 1 ? tex_b : tex_a);
        model_push();
        model_translate(-3 + 3.0f * static_cast<float>(k), -2.5f, -9);
        model_rotate(30, 0, 1, 0);
        flat_quads();
        model_pop();
    };
    // Opaque A, a live part, opaque B, a live part, a blended pane, a live part, opaque A.
    auto scene = [&](const std::function<void(int)>& moving) {
        opaque();
        model_bind_tex(tex_a);
        model_push();
        model_translate(-2.5f, 1, -12);
        ring_strip(1, 1.5f);
        model_pop();
        moving(0);
        model_bind_tex(tex_b);
        model_push();
        model_translate(2.5f, 1, -11);
        polygon_cap(1.2f);
        model_pop();
        moving(1);
        blended();
        model_bind_tex(tex_b);
        model_push();
        model_translate(0, 0, -8);
        two_sided_strip();
        model_pop();
        opaque();
        moving(2);
        model_bind_tex(tex_a);
        model_push();
        model_translate(0, 2.5f, -13);
        triangles();
        model_pop();
    };
    const auto direct = immediate([&] { scene(live); });
    model_section section;
    record([&] { scene([](int) { model_record_mark(); }); }, section);
    ASSERT_TRUE(section.built);
    // Opaque A and B gathered, the pane, opaque A; the first two parts after the first stretch,
    // the third after the last.
    ASSERT_EQ(section.batches.size(), 4u);
    ASSERT_EQ(section.marks.size(), 3u);
    EXPECT_EQ(section.marks[0].after, 2);
    EXPECT_EQ(section.marks[1].after, 2);
    EXPECT_EQ(section.marks[2].after, 4);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first draw" : "replay");
        begin_frame();
        std::vector<int> drawn;
        model_section_draw_marked(section, [&](int k) {
            drawn.push_back(k);
            live(k);
        });
        EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2}));
        EXPECT_LE(differing(direct, picture()), 40);
    }
    model_section_release(section);
}

TEST_F(ModelBatchTest, WithoutARecordingTheCallsGoStraightToOpenGL) {
    begin_frame();
    EXPECT_FALSE(model_recording());
    model_push();
    model_translate(1, 2, 3);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 1);
    EXPECT_FLOAT_EQ(m[13], 2);
    EXPECT_FLOAT_EQ(m[14], 3);
    model_pop();
    model_bind_tex(tex_b);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, tex_b);
    // While recording, OpenGL's own matrix and binding are left alone.
    model_record_start();
    model_translate(5, 5, 5);
    model_bind_tex(tex_a);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, tex_b);
    model_section section;
    model_record_compile(section);
    EXPECT_TRUE(section.batches.empty()) << "nothing was drawn";
    model_section_release(section);
}

}  // namespace
