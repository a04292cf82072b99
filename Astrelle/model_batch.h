// The ship model's drawing calls. Each one does what the OpenGL call it stands for does; while a
// recording is open they are gathered instead: every primitive becomes triangles placed by the
// recorded transforms, and primitives in a row that share their state become one batch. A model of
// thousands of little strips (a girder is dozens) then reaches the driver as a few draws, which is
// what a renderer spends its time on, not the vertices.
#pragma once

#include <GL/gl.h>

#include <array>
#include <vector>

// --- Vertices (between model_begin and model_end) -----------------------------------------------
// GL_QUADS, GL_QUAD_STRIP, GL_POLYGON, GL_TRIANGLES, GL_TRIANGLE_STRIP and GL_TRIANGLE_FAN.
void model_begin(GLenum mode);
void model_end();
void model_vertex(float x, float y, float z);
void model_vertex(const float v[3]);
void model_normal(float x, float y, float z);
void model_normal(const float n[3]);
void model_tex_coord(float s, float t);

// --- Transforms (rotations and translations only: normals are turned, never rescaled) ----------
void model_push();
void model_pop();
void model_translate(float x, float y, float z);
void model_rotate(float degrees, float x, float y, float z);

// --- State --------------------------------------------------------------------------------------
// set_gl_state, OGL_bind_tex on unit 0, GL_CULL_FACE, glShadeModel, glColor4f.
void model_state(int fog, int texture_units, int lighting, int alpha_mode, int depth_test, int depth_write);
void model_bind_tex(int slot);
void model_cull_face(bool on);
void model_shade(GLenum mode);
void model_colour(float r, float g, float b, float a);

// --- Recording ----------------------------------------------------------------------------------
// The state a batch is drawn with (the arguments of set_gl_state, the texture slot on unit 0 or -1
// for whatever is bound, face culling, shading and colour).
struct model_draw_state {
    int fog = 0, units = 1, lighting = 2, alpha = 4, depth_test = 8, depth_write = 10;
    int texture = -1;
    bool cull = true;
    GLenum shade = GL_SMOOTH;
    std::array<float, 4> colour{1, 1, 1, 1};
    bool operator==(const model_draw_state&) const = default;
};
// Neither blended nor kept from the depth buffer: the picture does not depend on when it is drawn
// among its kind (the depth test sorts it), so batches of one state can be drawn together.
bool model_state_order_free(const model_draw_state& s);

// One corner of a recorded triangle, in the recording's frame.
struct model_vertex_data {
    float pos[3];
    float normal[3];
    float tex[2];
};

struct model_section_batch {
    model_draw_state state;
    GLuint list = 0;  // the batch's triangles, and nothing else
    // The same triangles, kept when asked for: each distinct corner once, and the triangles as
    // three corner numbers each, in the order and winding they were recorded.
    std::vector<model_vertex_data> corners;
    std::vector<GLuint> triangles;
};
// A recorded section of the model, compiled into display lists.
struct model_section {
    bool built = false;
    std::vector<model_section_batch> batches;
    // Each mark of the recording, in order: how many batches are drawn before it, and the state,
    // normal and texture coordinate the recorded calls had left there.
    struct mark {
        int after = 0;
        model_draw_state state;
        std::array<float, 3> normal{0, 0, 1};
        std::array<float, 2> tex{0, 0};
    };
    std::vector<mark> marks;
    model_draw_state end_state;  // as the calls left it
    std::array<float, 3> end_normal{0, 0, 1};
    std::array<float, 2> end_tex{0, 0};
    bool order_free = true;  // every batch
};

// Opens a recording in the local frame of the current transform, starting from the current state.
void model_record_start();
bool model_recording();
// Marks the place of something order-free that is drawn live every frame (a turning wheel)
// among what is recorded: when the section is drawn with model_section_draw_marked, it is drawn at
// the end of the stretch of order-free batches it stands in (or exactly here where it stands in
// none), which draws the same picture, and lets the batches on both sides be gathered.
void model_record_mark();
// Closes the recording and compiles it into `section` (whose lists are released first), drawing
// nothing. The batches keep the order they were drawn in, except that in each stretch of
// order-free batches those of one state are drawn together, in the order their states first came.
// With `keep_corners` each batch also keeps its triangles, for model_section_draw_batch_placed.
void model_record_compile(model_section& section, bool keep_corners = false);

// Draws the section at the current transform, each batch with its state, and leaves the state, the
// current normal and texture coordinate as the recorded calls would have.
void model_section_draw(const model_section& section);
// The same, calling `draw_mark(k)` for the k-th mark of the recording where it belongs, at the
// section's transform and with the state the recorded calls had left at the mark.
template <typename F>
void model_section_draw_marked(const model_section& section, F&& draw_mark);
// Sets the state, normal and texture coordinate of mark k.
void model_section_mark_state(const model_section& section, std::size_t mark);
// One batch with its state; model_section_end afterwards leaves the state as model_section_draw would.
// For drawing the same section at several places a batch at a time, when it is order-free.
void model_section_draw_batch(const model_section& section, std::size_t batch);
void model_section_end(const model_section& section);

// A placement relative to the current transform, made by the same turns and moves as the calls
// above make (in doubles, as a recording places its vertices).
struct model_placement {
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    void translate(float x, float y, float z);
    void rotate(float degrees, float x, float y, float z);
};
// One batch of a section compiled with its corners kept, drawn at each of `count` placements as one
// draw (a software renderer charges for each draw): the same triangles, placed on the processor,
// each shared corner placed and shaded once.
void model_section_draw_batch_placed(const model_section& section, std::size_t batch, const model_placement* placements,
                                   int count);
// Deletes the section's lists (they belong to the current context) and empties it.
void model_section_release(model_section& section);
// True when the section's lists exist in the current context.
bool model_section_alive(const model_section& section);

template <typename F>
void model_section_draw_marked(const model_section& section, F&& draw_mark) {
    std::size_t mark = 0;
    const std::size_t marks = section.marks.size();
    auto marks_at = [&](std::size_t b) {
        while (mark < marks && (b > section.batches.size() || static_cast<std::size_t>(section.marks[mark].after) == b)) {
            model_section_mark_state(section, mark);
            draw_mark(static_cast<int>(mark++));
        }
    };
    for (std::size_t b = 0; b < section.batches.size(); ++b) {
        marks_at(b);
        model_section_draw_batch(section, b);
    }
    marks_at(section.batches.size());
    marks_at(section.batches.size() + 1);  // any left
    model_section_end(section);
}
