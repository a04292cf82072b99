// Batching of the ship model's primitives.
#include "Astrelle/model_batch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Common/Graph/hl_graph_colour.h"
#include "Common/Graph/hl_graph_state.h"

namespace {

using draw_state = model_draw_state;

// A run of triangles that share one draw state. Only the newest batch ever grows, so its vertices
// stay contiguous in the pool from first to first + count.
struct batch {
    draw_state state;
    int first = 0;  // in the vertex pool
    int count = 0;
};

using matrix = std::array<double, 16>;  // column-major, as OpenGL keeps it
// Element (row, column) sits at column * 4 + row, so a translation occupies entries 12, 13 and 14.
constexpr matrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr int stack_depth = 32;  // OpenGL's own minimum for the model-view stack

// Everything a recording holds between model_record_start and model_record_compile. While open is
// set, the model_* calls below change these fields and leave OpenGL alone; otherwise they go
// straight to OpenGL.
struct recorder {
    bool open = false;
    draw_state state;    // as the calls have left it
    // Kept as given, in the space of the caller; model_vertex turns it by the matrix current at
    // that vertex.
    float normal[3] = {0, 0, 1};
    float tex[2] = {0, 0};
    std::array<matrix, stack_depth> stack{};
    // Index of the current matrix in the stack, from 0 to stack_depth - 1.
    int top = 0;
    bool in_primitive = false;
    GLenum mode = GL_TRIANGLES;
    std::vector<model_vertex_data> primitive;  // the vertices of the open primitive
    std::vector<model_vertex_data> pool;       // the triangles of every batch
    std::vector<batch> batches;
    // A point in the recording to which the caller can return when drawing, with the state, normal
    // and texture coordinate that held there.
    struct mark {
        int at;  // number of batches recorded before it
        draw_state state;
        float normal[3];
        float tex[2];
    };
    std::vector<mark> marks;
    bool split = false;  // the next primitive starts a batch of its own (a mark came between)
};
// There is a single recorder, so only one recording can be under way at a time.
recorder rec;

matrix& current() { return rec.stack[static_cast<std::size_t>(rec.top)]; }

// Sets m to m * r, so the newest transform acts on a vertex first, as with glMultMatrix. The
// product is built in out because the old entries of m are read until the last sum is done.
void multiply_into(matrix& m, const matrix& r) {
    matrix out{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += m[static_cast<std::size_t>(k * 4 + row)] * r[static_cast<std::size_t>(c * 4 + k)];
            out[static_cast<std::size_t>(c * 4 + row)] = s;
        }
    m = out;
}

// glRotatef's matrix (identity for an axis of no length).
matrix rotation(float degrees, float x, float y, float z) {
    const double len = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z);
    // Written as a negation so that a length that is not a number also ends here, before the
    // division below could spread it through the matrix.
    if (!(len > 0) || !std::isfinite(len)) return identity;
    const double ux = x / len, uy = y / len, uz = z / len;
    const double a = static_cast<double>(degrees) * 3.14159265358979323846 / 180;
    const double c = std::cos(a), s = std::sin(a), k = 1 - c;
    // With 90 degrees about z, c is 0 and s is 1, so r[1] becomes 1 and r[4] becomes -1: the x
    // axis turns onto the y axis.
    matrix r = identity;
    r[0] = ux * ux * k + c, r[4] = ux * uy * k - uz * s, r[8] = ux * uz * k + uy * s;
    r[1] = uy * ux * k + uz * s, r[5] = uy * uy * k + c, r[9] = uy * uz * k - ux * s;
    r[2] = ux * uz * k - uy * s, r[6] = uy * uz * k + ux * s, r[10] = uz * uz * k + c;
    return r;
}

// Reads the state in force into the same codes that set_gl_state takes, so that a recording starts
// from what direct drawing would have started from.
draw_state state_of_opengl() {
    draw_state s;
    s.fog = glIsEnabled(GL_FOG) ? 0 : 1;
    s.units = glIsEnabled(GL_TEXTURE_2D) ? tex_units_in_use : 0;
    s.lighting = glIsEnabled(GL_LIGHTING) ? 2 : 3;
    const bool blend = glIsEnabled(GL_BLEND), alpha = glIsEnabled(GL_ALPHA_TEST);
    // Blending adds 1 and the alpha test adds 2 to a base of 4: neither gives 4, blending alone 5,
    // the alpha test alone 6, both 7.
    s.alpha = blend ? (alpha ? 7 : 5) : (alpha ? 6 : 4);
    s.depth_test = glIsEnabled(GL_DEPTH_TEST) ? 8 : 9;
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    s.depth_write = mask ? 10 : 11;
    // Taken from the program's own record of texture slots, since OGL_bind_tex works with slots
    // and not with OpenGL names.
    s.texture = bound_texture[0];
    s.cull = glIsEnabled(GL_CULL_FACE);
    GLint shade = GL_SMOOTH;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    s.shade = static_cast<GLenum>(shade);
    glGetFloatv(GL_CURRENT_COLOR, s.colour.data());
    return s;
}

// Sets the state of a batch. set_gl_state and OGL_bind_tex change only what differs.
void apply_state(const draw_state& s) {
    set_gl_state(s.fog, s.units, s.lighting, s.alpha, s.depth_test, s.depth_write);
    // A negative slot means no known texture, and the present binding is left as it is.
    if (s.texture >= 0) OGL_bind_tex(s.texture, 0);
    if (s.cull != static_cast<bool>(glIsEnabled(GL_CULL_FACE))) {
        if (s.cull) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
    }
    glShadeModel(s.shade);
    // The colour goes last: model_state treats a state change as resetting the colour, so a colour
    // set before set_gl_state could not be relied on.
    glColor4fv(s.colour.data());
}

// The triangles the renderer itself makes of each primitive, so that they cover the same pixels;
// the last vertex of each is the one a flat-shaded primitive takes its colour from.
template <typename F>
void for_each_triangle(GLenum mode, int n, F&& tri) {
    // Each loop condition drops trailing vertices that do not complete a primitive: 7 vertices of
    // GL_TRIANGLES give 2 triangles.
    switch (mode) {
        case GL_TRIANGLES:
            for (int i = 0; i + 2 < n; i += 3) tri(i, i + 1, i + 2);
            break;
        case GL_TRIANGLE_STRIP:
            // Odd triangles swap their first two corners to keep the winding the same along the
            // strip: i = 0 gives 0, 1, 2 and i = 1 gives 2, 1, 3. Without the swap, face culling
            // would drop every second one.
            for (int i = 0; i + 2 < n; ++i) tri(i + (i & 1), i + 1 - (i & 1), i + 2);
            break;
        case GL_TRIANGLE_FAN:
            for (int i = 0; i + 2 < n; ++i) tri(0, i + 1, i + 2);
            break;
        case GL_QUADS:
            for (int i = 0; i + 3 < n; i += 4) {
                // Both halves end in the fourth corner, which colours a flat quad. Vertices 0 to 3
                // give 0, 1, 3 and 1, 2, 3.
                tri(i, i + 1, i + 3);
                tri(i + 1, i + 2, i + 3);
            }
            break;
        case GL_QUAD_STRIP:
            for (int i = 0; i + 3 < n; i += 2) {
                // The outline of a strip quad runs i, i + 1, i + 3, i + 2, so both halves end in i
                // + 3 and keep that winding.
                tri(i + 2, i, i + 3);
                tri(i, i + 1, i + 3);
            }
            break;
        case GL_POLYGON:
            // A flat polygon takes its colour from its first vertex, so vertex 0 goes last here,
            // unlike in the fan. The rotated order leaves the winding unchanged.
            for (int i = 0; i + 2 < n; ++i) tri(i + 1, i + 2, 0);
            break;
        default: break;
    }
}

// The corners of a batch by their exact bits: a corner the triangles share is kept once.
struct corner_bits_hash {
    // The size check also proves the vertex has no padding: its 32 bytes are eight floats. Hashing
    // and comparing raw bytes would otherwise depend on bytes that hold no value.
    std::size_t operator()(const model_vertex_data& v) const noexcept {
        std::uint32_t w[8];
        static_assert(sizeof w == sizeof v);
        std::memcpy(w, &v, sizeof w);
        std::uint64_t h = 1469598103934665603ull;
        for (const std::uint32_t x : w) h = (h ^ x) * 1099511628211ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};
// Must agree with the hash, hence bits and not float comparison: +0 and -0 count as different
// corners, which costs a duplicate but changes no pixel.
struct corner_bits_equal {
    bool operator()(const model_vertex_data& a, const model_vertex_data& b) const noexcept {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
};
using corner_numbers = std::unordered_map<model_vertex_data, GLuint, corner_bits_hash, corner_bits_equal>;

// Appends one triangle corner to the batch as an index. A new corner gets the next free number,
// the current size of b.corners; a repeated one reuses its earlier number.
void keep_corner(model_section_batch& b, corner_numbers& shared, const model_vertex_data& v) {
    const auto [at, fresh] = shared.try_emplace(v, static_cast<GLuint>(b.corners.size()));
    if (fresh) b.corners.push_back(v);
    b.triangles.push_back(at->second);
}

// Returns the batch that the next triangles go to, opening a new one when the state differs from
// the last or a mark came between. The reference holds only until the next call, as adding a batch
// may move the vector.
batch& batch_for(const draw_state& s) {
    if (rec.batches.empty() || !(rec.batches.back().state == s) || rec.split) {
        rec.split = false;
        batch b;
        b.state = s;
        b.first = static_cast<int>(rec.pool.size());
        rec.batches.push_back(b);
    }
    return rec.batches.back();
}

}  // namespace

bool model_recording() { return rec.open; }

// Starts a recording from the present OpenGL state. A call during an open recording is ignored, so
// what was recorded so far is kept.
void model_record_start() {
    if (rec.open) return;
    rec.open = true;
    rec.state = state_of_opengl();
    GLfloat n[4] = {0, 0, 1, 0}, t[4] = {0, 0, 0, 1};
    glGetFloatv(GL_CURRENT_NORMAL, n);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, t);
    std::memcpy(rec.normal, n, sizeof rec.normal);
    std::memcpy(rec.tex, t, sizeof rec.tex);
    rec.top = 0;
    // Starting from the identity keeps the vertices relative to the matrix in force when the
    // section is later drawn, not to the one in force now.
    rec.stack[0] = identity;
    rec.in_primitive = false;
    rec.primitive.clear();
    rec.pool.clear();
    rec.batches.clear();
    rec.marks.clear();
    rec.split = false;
}

// Notes the present position and state. Forcing a new batch afterwards keeps primitives on either
// side of the mark apart even when their states are equal, so the mark falls between batches and
// never inside one.
void model_record_mark() {
    if (!rec.open) return;
    recorder::mark m{static_cast<int>(rec.batches.size()), rec.state, {}, {}};
    std::memcpy(m.normal, rec.normal, sizeof m.normal);
    std::memcpy(m.tex, rec.tex, sizeof m.tex);
    rec.marks.push_back(m);
    rec.split = true;
}

// Ends the recording and turns it into display lists, one per group of batches. Whatever the
// section held is released first. Without an open recording the section ends up built but with no
// batches. On failure built is false, which model_section_alive reports.
void model_record_compile(model_section& section, bool keep_corners) {
    model_section_release(section);
    section.built = true;
    section.end_state = rec.state;
    section.end_normal = {rec.normal[0], rec.normal[1], rec.normal[2]};
    section.end_tex = {rec.tex[0], rec.tex[1]};
    if (!rec.open) return;
    rec.open = false;

    // Group the batches: order-dependent ones stay where they are, each stretch of order-free
    // ones is gathered by state.
    struct group {
        draw_state state;
        std::vector<int> members;
    };
    std::vector<group> groups;
    const int n = static_cast<int>(rec.batches.size());
    // Where each recorded batch position (0..n) leaves its marks: after the groups of the stretch
    // it touches, or, between two order-dependent batches, after the groups made so far.
    std::vector<int> mark_slot(static_cast<std::size_t>(n) + 1, -1);
    // Example: batches A, B free with different states, C, D order-dependent, E free. The groups
    // are A, B, C, D, E, and mark_slot for positions 0 to 5 becomes 2, 2, 2, 3, 5, 5.
    for (int i = 0; i < n;) {
        if (!model_state_order_free(rec.batches[static_cast<std::size_t>(i)].state)) {
            // A stretch that ended just before this batch has already set the slot for this
            // position, and that value stands.
            if (mark_slot[static_cast<std::size_t>(i)] < 0) mark_slot[static_cast<std::size_t>(i)] = static_cast<int>(groups.size());
            groups.push_back({rec.batches[static_cast<std::size_t>(i)].state, {i}});
            ++i;
            continue;
        }
        const std::size_t stretch = groups.size();
        const int start = i;
        for (; i < n && model_state_order_free(rec.batches[static_cast<std::size_t>(i)].state); ++i) {
            const draw_state& s = rec.batches[static_cast<std::size_t>(i)].state;
            // The search starts at the first group of this stretch, so a batch never joins a group
            // on the far side of an order-dependent one.
            std::size_t g = stretch;
            while (g < groups.size() && !(groups[g].state == s)) ++g;
            if (g == groups.size()) groups.push_back({s, {}});
            groups[g].members.push_back(i);
        }
        // Runs up to and including i, the position just after the stretch. Gathering by state
        // mixes what came before and after a mark inside the stretch, so such a mark can only
        // follow the whole stretch.
        for (int p = start; p <= i; ++p) mark_slot[static_cast<std::size_t>(p)] = static_cast<int>(groups.size());
    }
    // Still unset when the recording is empty or ends in an order-dependent batch; a mark at the
    // very end then follows all groups.
    if (mark_slot[static_cast<std::size_t>(n)] < 0) mark_slot[static_cast<std::size_t>(n)] = static_cast<int>(groups.size());
    for (const recorder::mark& m : rec.marks) {
        model_section::mark out;
        // The number of section batches to draw before this mark, since each group below becomes
        // one batch in the same order.
        out.after = mark_slot[static_cast<std::size_t>(std::clamp(m.at, 0, n))];
        out.state = m.state;
        out.normal = {m.normal[0], m.normal[1], m.normal[2]};
        out.tex = {m.tex[0], m.tex[1]};
        section.marks.push_back(out);
    }

    corner_numbers shared;
    for (const group& g : groups) {
        model_section_batch pb;
        pb.state = g.state;
        pb.list = glGenLists(1);
        if (!pb.list) {
            // Out of list names: nothing is kept, the caller draws directly.
            model_section_release(section);
            break;
        }
        glNewList(pb.list, GL_COMPILE);
        // All members of a group go into one glBegin, which is what makes gathering by state pay.
        // The list holds no colour or other state; model_section_draw_batch sets that before
        // calling it.
        glBegin(GL_TRIANGLES);
        for (int m : g.members) {
            const batch& b = rec.batches[static_cast<std::size_t>(m)];
            for (int i = b.first; i < b.first + b.count; ++i) {
                const model_vertex_data& v = rec.pool[static_cast<std::size_t>(i)];
                glNormal3fv(v.normal);
                glTexCoord2fv(v.tex);
                glVertex3fv(v.pos);
                if (keep_corners) keep_corner(pb, shared, v);
            }
        }
        glEnd();
        glEndList();
        // Corner numbers count within one batch, so the next batch must start with an empty table.
        shared.clear();
        // A single order-dependent batch makes the whole section order-dependent.
        section.order_free = section.order_free && model_state_order_free(pb.state);
        section.batches.push_back(pb);
    }
    // Releasing the section wiped end_state too; it is set again so that model_section_end can
    // still leave the recorded state behind.
    if (!section.built) section.end_state = rec.state;
    rec.batches.clear();
    rec.pool.clear();
    rec.marks.clear();
}

// True when nothing is blended (alpha 4 or 6) and depth is both tested and written: the nearer
// surface then wins whichever is drawn first. Mode 5 or 7 mixes with what is already there, so its
// order matters.
bool model_state_order_free(const model_draw_state& s) {
    return (s.alpha == 4 || s.alpha == 6) && s.depth_test == 8 && s.depth_write == 10;
}

void model_section_draw_batch(const model_section& section, std::size_t batch) {
    if (batch >= section.batches.size()) return;
    const model_section_batch& b = section.batches[batch];
    apply_state(b.state);
    glCallList(b.list);
}

// Multiplies on the right, like glTranslatef: translate(10, 0, 0) followed by rotate(90, 0, 0, 1)
// takes the point (1, 0, 0) to (10, 1, 0).
void model_placement::translate(float x, float y, float z) {
    matrix t = identity;
    t[12] = x, t[13] = y, t[14] = z;
    multiply_into(m, t);
}

void model_placement::rotate(float degrees, float x, float y, float z) {
    const matrix r = rotation(degrees, x, y, z);
    multiply_into(m, r);
}

// Draws one batch at several placements. With kept corners, all copies are transformed here and
// drawn in one call; otherwise the list is called once per copy. Afterwards the current normal and
// texture coordinate cannot be relied on, so model_section_mark_state or model_section_end should
// follow.
void model_section_draw_batch_placed(const model_section& section, std::size_t batch, const model_placement* placements,
                                   int count) {
    if (batch >= section.batches.size() || count <= 0) return;
    const model_section_batch& b = section.batches[batch];
    if (b.corners.empty()) {
        // Its corners were not kept: one draw each.
        for (int k = 0; k < count; ++k) {
            const matrix& m = placements[k].m;
            GLdouble gm[16];
            for (int i = 0; i < 16; ++i) gm[i] = m[static_cast<std::size_t>(i)];
            // The push and pop confine each placement to its own copy and give the caller's matrix
            // back.
            glPushMatrix();
            glMultMatrixd(gm);
            model_section_draw_batch(section, batch);
            glPopMatrix();
        }
        return;
    }
    // Kept between frames: no allocation once grown.
    static std::vector<model_vertex_data> placed;
    static std::vector<GLuint> triangles;
    const std::size_t n_corners = b.corners.size(), n_numbers = b.triangles.size();
    placed.resize(n_corners * static_cast<std::size_t>(count));
    triangles.resize(n_numbers * static_cast<std::size_t>(count));
    std::size_t out = 0;
    for (int k = 0; k < count; ++k) {
        // Copy k has its corners after those of the copies before it, so its indices shift by k
        // times the corner count: with 8 corners, index 3 of copy 2 becomes 19.
        const auto first = static_cast<GLuint>(n_corners * static_cast<std::size_t>(k));
        GLuint* t = triangles.data() + n_numbers * static_cast<std::size_t>(k);
        for (std::size_t i = 0; i < n_numbers; ++i) t[i] = b.triangles[i] + first;
        // Applied in single precision, as the renderer transforms a vertex itself: the placement
        // is still made in doubles, and the domes land within a float's rounding of the recording.
        float m[16];
        for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(placements[k].m[static_cast<std::size_t>(i)]);
        for (const model_vertex_data& v : b.corners) {
            model_vertex_data& p = placed[out++];
            const float* q = v.pos;
            const float* n = v.normal;
            p.pos[0] = m[0] * q[0] + m[4] * q[1] + m[8] * q[2] + m[12];
            p.pos[1] = m[1] * q[0] + m[5] * q[1] + m[9] * q[2] + m[13];
            p.pos[2] = m[2] * q[0] + m[6] * q[1] + m[10] * q[2] + m[14];
            // Entries 12 to 14 are left out because a direction does not move with a translation.
            // The result is not rescaled; turning and moving keep its length.
            p.normal[0] = m[0] * n[0] + m[4] * n[1] + m[8] * n[2];
            p.normal[1] = m[1] * n[0] + m[5] * n[1] + m[9] * n[2];
            p.normal[2] = m[2] * n[0] + m[6] * n[1] + m[10] * n[2];
            p.tex[0] = v.tex[0];
            p.tex[1] = v.tex[1];
        }
    }
    apply_state(b.state);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    constexpr GLsizei stride = sizeof(model_vertex_data);
    // Position, normal and texture coordinate lie together in each vertex, so the three arrays
    // share one stride and differ only in where they start.
    glVertexPointer(3, GL_FLOAT, stride, placed.data()->pos);
    glNormalPointer(GL_FLOAT, stride, placed.data()->normal);
    glTexCoordPointer(2, GL_FLOAT, stride, placed.data()->tex);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangles.size()), GL_UNSIGNED_INT, triangles.data());
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Puts back what held at a mark, for anything the caller draws there itself. The caller first
// draws the batches that the mark's after counts.
void model_section_mark_state(const model_section& section, std::size_t mark) {
    if (mark >= section.marks.size()) return;
    const model_section::mark& m = section.marks[mark];
    apply_state(m.state);
    glNormal3fv(m.normal.data());
    glTexCoord2fv(m.tex.data());
}

// The lists leave the normal and texture coordinate of their last vertex behind, and grouping may
// have changed which batch came last. This restores what the recorded calls would have left.
void model_section_end(const model_section& section) {
    apply_state(section.end_state);
    glNormal3fv(section.end_normal.data());
    glTexCoord2fv(section.end_tex.data());
}

// Draws the batches in their stored order and ignores the marks; a caller that needs them draws
// batch by batch.
void model_section_draw(const model_section& section) {
    for (std::size_t b = 0; b < section.batches.size(); ++b) model_section_draw_batch(section, b);
    model_section_end(section);
}

// Deletes only names that OpenGL still knows as lists, then resets the section, so releasing it
// twice does no harm.
void model_section_release(model_section& section) {
    for (const model_section_batch& b : section.batches)
        if (b.list && glIsList(b.list)) glDeleteLists(b.list, 1);
    section = model_section{};
}

// Tests only the first list as a sign for all of them. A built section without batches has no list
// to lose and counts as alive.
bool model_section_alive(const model_section& section) {
    return section.built && (section.batches.empty() || glIsList(section.batches.front().list));
}

void model_begin(GLenum mode) {
    if (!rec.open) {
        glBegin(mode);
        return;
    }
    rec.in_primitive = true;
    rec.mode = mode;
    rec.primitive.clear();
}

// Cuts the primitive into triangles and adds them to a batch. The state is read here once for the
// whole primitive, so a colour set between its vertices applies to all of them and only the last
// one counts.
void model_end() {
    if (!rec.open) {
        glEnd();
        return;
    }
    if (!rec.in_primitive) return;
    rec.in_primitive = false;
    const bool flat = rec.state.shade == GL_FLAT;
    // A flat primitive's corners all carry the normal it is lit by (below), so it draws the same
    // shaded smoothly and joins the smooth batches.
    draw_state s = rec.state;
    s.shade = GL_SMOOTH;
    batch& b = batch_for(s);
    const auto& p = rec.primitive;
    // The batch reference stays valid through this loop because only the vertex pool grows, not
    // the list of batches.
    for_each_triangle(rec.mode, static_cast<int>(p.size()), [&](int i, int j, int k) {
        model_vertex_data a = p[static_cast<std::size_t>(i)], c = p[static_cast<std::size_t>(j)],
                          last = p[static_cast<std::size_t>(k)];
        if (flat) {
            // Every corner lit as the one a flat primitive takes its colour from: the same colour
            // under the sun's parallel light, shaded flat or not.
            std::memcpy(a.normal, last.normal, sizeof a.normal);
            std::memcpy(c.normal, last.normal, sizeof c.normal);
        }
        rec.pool.push_back(a);
        rec.pool.push_back(c);
        rec.pool.push_back(last);
        b.count += 3;
    });
}

// The vertex is transformed as it arrives, so the matrix is no part of the batch state and
// primitives drawn under different matrices can share a batch.
void model_vertex(float x, float y, float z) {
    if (!rec.open) {
        glVertex3f(x, y, z);
        return;
    }
    if (!rec.in_primitive) return;
    const matrix& m = current();
    model_vertex_data v{};
    v.pos[0] = static_cast<float>(m[0] * x + m[4] * y + m[8] * z + m[12]);
    v.pos[1] = static_cast<float>(m[1] * x + m[5] * y + m[9] * z + m[13]);
    v.pos[2] = static_cast<float>(m[2] * x + m[6] * y + m[10] * z + m[14]);
    const float* n = rec.normal;
    v.normal[0] = static_cast<float>(m[0] * n[0] + m[4] * n[1] + m[8] * n[2]);
    v.normal[1] = static_cast<float>(m[1] * n[0] + m[5] * n[1] + m[9] * n[2]);
    v.normal[2] = static_cast<float>(m[2] * n[0] + m[6] * n[1] + m[10] * n[2]);
    v.tex[0] = rec.tex[0];
    v.tex[1] = rec.tex[1];
    rec.primitive.push_back(v);
}

void model_vertex(const float v[3]) { model_vertex(v[0], v[1], v[2]); }

void model_normal(float x, float y, float z) {
    if (!rec.open) {
        glNormal3f(x, y, z);
        return;
    }
    rec.normal[0] = x, rec.normal[1] = y, rec.normal[2] = z;
}

void model_normal(const float n[3]) { model_normal(n[0], n[1], n[2]); }

void model_tex_coord(float s, float t) {
    if (!rec.open) {
        glTexCoord2f(s, t);
        return;
    }
    rec.tex[0] = s, rec.tex[1] = t;
}

// A push at top 31 is ignored, so nesting has to stay within 31 pushes for the pops to match.
void model_push() {
    if (!rec.open) {
        glPushMatrix();
        return;
    }
    if (rec.top + 1 >= stack_depth) return;
    rec.stack[static_cast<std::size_t>(rec.top + 1)] = current();
    ++rec.top;
}

void model_pop() {
    if (!rec.open) {
        glPopMatrix();
        return;
    }
    // The bottom matrix is never popped, which keeps current() within the stack.
    if (rec.top > 0) --rec.top;
}

void model_translate(float x, float y, float z) {
    if (!rec.open) {
        glTranslatef(x, y, z);
        return;
    }
    matrix t = identity;
    t[12] = x, t[13] = y, t[14] = z;
    multiply_into(current(), t);
}

void model_rotate(float degrees, float x, float y, float z) {
    if (!rec.open) {
        glRotatef(degrees, x, y, z);
        return;
    }
    multiply_into(current(), rotation(degrees, x, y, z));
}

void model_state(int fog, int texture_units, int lighting, int alpha_mode, int depth_test, int depth_write) {
    if (!rec.open) {
        set_gl_state(fog, texture_units, lighting, alpha_mode, depth_test, depth_write);
        return;
    }
    draw_state& s = rec.state;
    s.fog = fog, s.units = texture_units, s.lighting = lighting, s.depth_test = depth_test, s.depth_write = depth_write;
    // Outside 4..7 the blend and alpha test stay as they are.
    if (alpha_mode >= 4 && alpha_mode <= 7) s.alpha = alpha_mode;
    // A recorded state change also resets the colour to this table entry at full alpha, so
    // model_colour has to come after model_state to have an effect.
    const float* c = colour_table[43];
    s.colour = {c[0], c[1], c[2], 1};
}

void model_bind_tex(int slot) {
    if (!rec.open) {
        OGL_bind_tex(slot, 0);
        return;
    }
    rec.state.texture = slot;
}

void model_cull_face(bool on) {
    if (!rec.open) {
        if (on) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
        return;
    }
    rec.state.cull = on;
}

void model_shade(GLenum mode) {
    if (!rec.open) {
        glShadeModel(mode);
        return;
    }
    // Batches are always stored as smooth; the mode kept here tells model_end whether to copy
    // normals, and goes into the marks and the end state.
    rec.state.shade = mode;
}

void model_colour(float r, float g, float b, float a) {
    if (!rec.open) {
        glColor4f(r, g, b, a);
        return;
    }
    // Colour is part of the batch state, so a change between primitives starts a new batch;
    // order-free batches of equal colour are gathered again when compiled.
    rec.state.colour = {r, g, b, a};
}
