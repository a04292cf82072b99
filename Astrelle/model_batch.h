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

struct model_section_batch {
    model_draw_state state;
    GLuint list = 0;  // the batch's triangles, and nothing else
};
// A recorded section of the model, compiled into display lists.
struct model_section {
    bool built = false;
    std::vector<model_section_batch> batches;
    model_draw_state end_state;  // as the calls left it
    std::array<float, 3> end_normal{0, 0, 1};
    std::array<float, 2> end_tex{0, 0};
    bool order_free = true;  // every batch
};

// Opens a recording in the local frame of the current transform, starting from the current state.
void model_record_start();
bool model_recording();
// Closes the recording and compiles it into `section` (whose lists are released first), drawing
// nothing. The batches keep the order they were drawn in, except that in each stretch of
// order-free batches those of one state are drawn together, in the order their states first came.
void model_record_compile(model_section& section);

// Draws the section at the current transform, each batch with its state, and leaves the state, the
// current normal and texture coordinate as the recorded calls would have.
void model_section_draw(const model_section& section);
// One batch with its state; model_section_end afterwards leaves the state as model_section_draw would.
// For drawing the same section at several places a batch at a time, when it is order-free.
void model_section_draw_batch(const model_section& section, std::size_t batch);
void model_section_end(const model_section& section);
// Deletes the section's lists (they belong to the current context) and empties it.
void model_section_release(model_section& section);
// True when the section's lists exist in the current context.
bool model_section_alive(const model_section& section);
