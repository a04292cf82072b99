// Explosion puffs at half resolution. Every puff of an effect lies in one plane facing the eye,
// so an effect's puffs are drawn into an empty image that keeps their coverage, and the image is
// laid over the scene on that plane, depth-tested at full resolution: the puffs stay hidden
// exactly where the scene hides them. Effects in a row of the ring at one depth share an image.
#include "Astrelle/half_res_effects.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "Astrelle/app_state.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/init_world.h"
#include "Astrelle/render_cache.h"
#include "Astrelle/tail_impostor.h"
#include "Astrelle/world_render.h"
#include "Common/GenC/capacities.h"
#include "Common/Graph/hl_graph_offscreen.h"
#include "Common/Graph/hl_graph_state.h"

bool half_res_effects_enabled = true;
half_res_counts half_res_stats;

namespace {

constexpr int buffer_texture = OGL_first_offscreen_texture + tail_image_textures;
// Effects whose planes lie this close (a share of their depth) are laid over as one.
constexpr float same_depth = 0.002f;
// More groups than this cost more switches than they save.
constexpr int max_groups = 4;

struct view_of_effects {
    float P[16], M[16];
    int vp[4];
    float f_px;
};

view_of_effects current_view_of_effects() {
    view_of_effects v{};
    glGetFloatv(GL_PROJECTION_MATRIX, v.P);
    glGetFloatv(GL_MODELVIEW_MATRIX, v.M);
    glGetIntegerv(GL_VIEWPORT, v.vp);
    v.f_px = std::fabs(v.P[5]) * 0.5f * static_cast<float>(v.vp[3]);
    return v;
}

// Depth of effect i's plane in front of the eye.
float plane_depth(const view_of_effects& v, const VisualEffect& fx) {
    return -(v.M[2] * fx.pos[0] + v.M[6] * fx.pos[1] + v.M[10] * fx.pos[2] + v.M[14]);
}

// The largest half-diagonal of effect i's puffs shown now (0 when none shows).
float largest_puff(const VisualEffect& fx) {
    if (fx.kind <= 0 || fx.kind >= effect_kind_count) return 0;
    const float life = effect_lifetime[fx.kind];
    const int n = static_cast<int>(10 * life);
    float R = 0;
    for (int j = 0; j < n; ++j) {
        const float t = (fx.age - puff_birth(j, n, life)) / 0.5f;
        if (t >= 0 && t <= 1) R = std::max(R, std::sqrt(t) * effect_size[fx.kind]);
    }
    return R;
}

struct group {
    int first = 0, last = 0;  // ring slots first..last-1 (effects without puffs among them draw nothing)
    float depth = 0;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;  // window pixels the puffs can reach
    bool shown = false;
    std::array<int, 4> clip{};  // where its image is laid over: x, y, width, height
};
// One image a group: drawn early in the frame (while the renderer has little queued, which
// switching to an image waits for), laid over where the effects are drawn.
std::array<OGL_offscreen, max_groups> buffers;
struct prepared_effects {
    bool ready = false;
    int count = 0;
    std::array<group, max_groups> groups;
    view_of_effects view{};
    // Window pixels where the puffs are drawn one by one at full resolution (over torpedoes).
    bool excluded = false;
    int exclude[4] = {};  // x0, y0, x1, y1
    void (*draw_effect)(int slot) = nullptr;
};
prepared_effects prepared;

// Where effect fx's puffs of half-diagonal R can show, added to g's rectangle.
void add_reach(const view_of_effects& v, const VisualEffect& fx, float R, group& g) {
    const float* P = v.P;
    const float* M = v.M;
    float e[4];
    for (int r = 0; r < 4; ++r) e[r] = M[r] * fx.pos[0] + M[4 + r] * fx.pos[1] + M[8 + r] * fx.pos[2] + M[12 + r];
    const float depth = -e[2];
    const float vw = static_cast<float>(v.vp[2]), vh = static_cast<float>(v.vp[3]);
    if (!(depth > 0)) return;
    const float cw = P[3] * e[0] + P[7] * e[1] + P[11] * e[2] + P[15] * e[3];
    const float cx = P[0] * e[0] + P[4] * e[1] + P[8] * e[2] + P[12] * e[3];
    const float cy = P[1] * e[0] + P[5] * e[1] + P[9] * e[2] + P[13] * e[3];
    const float wx = static_cast<float>(v.vp[0]) + (cx / cw + 1) * 0.5f * vw;
    const float wy = static_cast<float>(v.vp[1]) + (cy / cw + 1) * 0.5f * vh;
    const float r = R * v.f_px / depth + 2;
    g.x0 = std::min(g.x0, wx - r);
    g.y0 = std::min(g.y0, wy - r);
    g.x1 = std::max(g.x1, wx + r);
    g.y1 = std::max(g.y1, wy + r);
}

// Explosions of one kind, age and place are the same puffs on top of each other: one by one, their
// 8-bit steps fall on the same rings and add up, sharp edges a half-resolution picture cannot
// place to the pixel (22/255 off seen with twenty of them). True when more than two coincide.
bool identical_pile() {
    for (int i = 0; i < capacity::effects; ++i) {
        const VisualEffect& a = effects[i];
        if (a.kind <= 0 || a.kind >= effect_kind_count) continue;
        int same = 0;
        for (int j = i + 1; j < capacity::effects; ++j) {
            const VisualEffect& b = effects[j];
            if (b.kind != a.kind || std::fabs(b.age - a.age) > 1e-3f) continue;
            const float d[3] = {b.pos[0] - a.pos[0], b.pos[1] - a.pos[1], b.pos[2] - a.pos[2]};
            if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < 1) ++same;
            if (same >= 2) return true;
        }
    }
    return false;
}

// Runs of the ring with puffs at one depth; false when there are too many to be worth it, or a
// plane stands at the eye.
bool group_effects(const view_of_effects& v, std::array<group, max_groups>& groups, int& count) {
    count = 0;
    for (int i = 0; i < capacity::effects; ++i) {
        const VisualEffect& fx = effects[i];
        const float R = largest_puff(fx);
        if (R <= 0) continue;
        const float depth = plane_depth(v, fx);
        if (depth + R <= 0) continue;  // wholly behind the eye
        if (!(depth > scene_near)) return false;
        group* g = count > 0 ? &groups[static_cast<std::size_t>(count - 1)] : nullptr;
        if (!g || std::fabs(depth - g->depth) > same_depth * g->depth) {
            if (count == max_groups) return false;
            g = &groups[static_cast<std::size_t>(count++)];
            *g = group{};
            g->first = i;
            g->depth = depth;
        }
        g->last = i + 1;
        add_reach(v, fx, R, *g);
    }
    return true;
}

// Lays the image over the view on the plane at `depth`, within window pixels (x, y, w, h).
void lay_over(const view_of_effects& v, const OGL_offscreen& image, float depth, const int clip[4]) {
    const float* P = v.P;
    glScissor(clip[0], clip[1], clip[2], clip[3]);
    set_gl_state(1, 1, 3, 5, 8, 11);
    OGL_bind_tex(image.texture, 0);
    OGL_blend_premultiplied();
    glColor4f(1, 1, 1, 1);
    glLoadIdentity();
    // Eye-space corners of the view at that depth (the frustum may be off centre).
    auto x_at = [&](float ndc) { return (ndc + P[8]) / P[0] * depth; };
    auto y_at = [&](float ndc) { return (ndc + P[9]) / P[5] * depth; };
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(x_at(-1), y_at(-1), -depth);
    glTexCoord2f(0, 1);
    glVertex3f(x_at(-1), y_at(1), -depth);
    glTexCoord2f(1, 1);
    glVertex3f(x_at(1), y_at(1), -depth);
    glTexCoord2f(1, 0);
    glVertex3f(x_at(1), y_at(-1), -depth);
    glEnd();
    OGL_blend_default();
}

// Torpedoes are the brightest things a battle's puffs pile up over: there the image's sums of
// dozens of layers round differently from the layers blended one by one (by up to 18/255 seen
// here), so over them the puffs are drawn one by one at full resolution, as always. The window
// pixels that hold every torpedo sprite within `reach`; false when none lies there.
bool torpedo_region(const view_of_effects& v, const float reach[4], int out[4]) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    const float* P = v.P;
    const float* M = v.M;
    const int count = std::clamp(ship_count, 0, capacity::ships_in_flight_max);
    for (int i = 0; i < count; ++i) {
        const ShipState& s = ships[i];
        for (int k = 0; k < capacity::torpedoes; ++k) {
            if (s.torp_state[k] != TORP_LAUNCHED && s.torp_state[k] != TORP_ARMED) continue;
            const float* p = s.torp_pos[k];
            float e[4];
            for (int r = 0; r < 4; ++r) e[r] = M[r] * p[0] + M[4 + r] * p[1] + M[8 + r] * p[2] + M[12 + r];
            const float depth = -e[2];
            const float distance = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
            const float half = 1.4142f * torpedo_half_size(distance);  // the sprite turns
            if (!(depth > half)) {
                if (depth + half > 0) return false;  // at the eye: it may cover anything
                continue;
            }
            const float cw = P[3] * e[0] + P[7] * e[1] + P[11] * e[2] + P[15] * e[3];
            const float cx = P[0] * e[0] + P[4] * e[1] + P[8] * e[2] + P[12] * e[3];
            const float cy = P[1] * e[0] + P[5] * e[1] + P[9] * e[2] + P[13] * e[3];
            const float wx = static_cast<float>(v.vp[0]) + (cx / cw + 1) * 0.5f * static_cast<float>(v.vp[2]);
            const float wy = static_cast<float>(v.vp[1]) + (cy / cw + 1) * 0.5f * static_cast<float>(v.vp[3]);
            const float r = half * v.f_px / (depth - half) + 2;
            if (wx + r < reach[0] || wx - r > reach[2] || wy + r < reach[1] || wy - r > reach[3]) continue;
            x0 = std::min(x0, wx - r), y0 = std::min(y0, wy - r);
            x1 = std::max(x1, wx + r), y1 = std::max(y1, wy + r);
        }
    }
    x0 = std::max(x0, reach[0]), y0 = std::max(y0, reach[1]);
    x1 = std::min(x1, reach[2]), y1 = std::min(y1, reach[3]);
    if (!(x1 > x0 && y1 > y0)) return false;
    out[0] = static_cast<int>(std::floor(x0)), out[1] = static_cast<int>(std::floor(y0));
    out[2] = static_cast<int>(std::ceil(x1)), out[3] = static_cast<int>(std::ceil(y1));
    return true;
}

}  // namespace

float effect_layers() {
    const view_of_effects v = current_view_of_effects();
    const float view_area = static_cast<float>(std::max(v.vp[2], 1)) * static_cast<float>(std::max(v.vp[3], 1));
    float area = 0;
    for (int i = 0; i < capacity::effects; ++i) {
        const VisualEffect& fx = effects[i];
        if (fx.kind <= 0 || fx.kind >= effect_kind_count) continue;
        const float depth = plane_depth(v, fx);
        const float life = effect_lifetime[fx.kind];
        const float size = effect_size[fx.kind];
        const int n = static_cast<int>(10 * life);
        for (int j = 0; j < n; ++j) {
            const float t = (fx.age - puff_birth(j, n, life)) / 0.5f;
            if (!(t >= 0 && t <= 1)) continue;
            const float R = std::sqrt(t) * size;  // the puff is a square of half-diagonal R
            if (depth + R <= 0) continue;         // wholly behind the eye
            // Nearer than its own size it may fill the view.
            const float side = depth > R ? 1.4142f * R * v.f_px / depth : 1e9f;
            area += std::min(side * side, view_area);
        }
    }
    return area / view_area;
}

bool prepare_half_res_effects(const float scene_matrix[16], void (*draw_effect)(int slot)) {
    prepared.count = 0;
    prepared.ready = false;
    if (!half_res_effects_enabled || !rendering_to_pixels() || !OGL_offscreen_available()) return false;
    const float layers = effect_layers();
    if (layers < half_res_min_layers || identical_pile()) return false;
    const view_of_effects v = current_view_of_effects();
    int count = 0;
    const int w = (v.vp[2] + 1) / 2, h = (v.vp[3] + 1) / 2;
    if (!group_effects(v, prepared.groups, count)) return false;
    for (int k = 0; k < count; ++k)
        if (!OGL_offscreen_prepare(buffers[static_cast<std::size_t>(k)], buffer_texture + k, w, h)) return false;
    GLfloat clear_colour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_colour);
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
    glEnable(GL_SCISSOR_TEST);
    const float vx0 = static_cast<float>(v.vp[0]), vy0 = static_cast<float>(v.vp[1]);
    const float vx1 = vx0 + static_cast<float>(v.vp[2]), vy1 = vy0 + static_cast<float>(v.vp[3]);
    const float to_half_x = static_cast<float>(w) / static_cast<float>(v.vp[2]);
    const float to_half_y = static_cast<float>(h) / static_cast<float>(v.vp[3]);
    float reach[4] = {1e30f, 1e30f, -1e30f, -1e30f};  // every group's rectangle
    for (int k = 0; k < count; ++k) {
        group& g = prepared.groups[static_cast<std::size_t>(k)];
        const float x0 = std::max(g.x0, vx0), y0 = std::max(g.y0, vy0);
        const float x1 = std::min(g.x1, vx1), y1 = std::min(g.y1, vy1);
        g.shown = x1 > x0 && y1 > y0;
        if (!g.shown) continue;
        reach[0] = std::min(reach[0], x0), reach[1] = std::min(reach[1], y0);
        reach[2] = std::max(reach[2], x1), reach[3] = std::max(reach[3], y1);
        // The image's pixels under that rectangle, a texel more on each side for the filter.
        const int hx0 = std::max(0, static_cast<int>(std::floor((x0 - vx0) * to_half_x)) - 1);
        const int hy0 = std::max(0, static_cast<int>(std::floor((y0 - vy0) * to_half_y)) - 1);
        const int hx1 = std::min(w, static_cast<int>(std::ceil((x1 - vx0) * to_half_x)) + 1);
        const int hy1 = std::min(h, static_cast<int>(std::ceil((y1 - vy0) * to_half_y)) + 1);
        const int ix0 = static_cast<int>(std::floor(x0)), iy0 = static_cast<int>(std::floor(y0));
        g.clip = {ix0, iy0, static_cast<int>(std::ceil(x1)) - ix0, static_cast<int>(std::ceil(y1)) - iy0};

        OGL_offscreen_begin(buffers[static_cast<std::size_t>(k)]);
        glScissor(hx0, hy0, hx1 - hx0, hy1 - hy0);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // The same projection over a viewport half the size: the same view, a quarter of the
        // pixels. Nothing to hide the puffs here: the plane does that when laid over.
        set_gl_state(1, 1, 3, 5, 8, 11);
        OGL_bind_tex(TEX_FIRE_ATLAS, 0);  // making the buffer bound its own texture
        OGL_blend_accumulate();
        for (int i = g.first; i < g.last; ++i) draw_effect(i);
        OGL_blend_default();
        OGL_offscreen_end();
    }
    glViewport(v.vp[0], v.vp[1], v.vp[2], v.vp[3]);
    glClearColor(clear_colour[0], clear_colour[1], clear_colour[2], clear_colour[3]);
    if (!scissor) glDisable(GL_SCISSOR_TEST);
    glLoadMatrixf(scene_matrix);
    prepared.count = count;
    prepared.ready = true;
    prepared.view = v;
    prepared.draw_effect = draw_effect;
    prepared.excluded = torpedo_region(v, reach, prepared.exclude);
    return true;
}

bool lay_over_half_res_effects(const float scene_matrix[16]) {
    if (!prepared.ready) {
        ++half_res_stats.direct;
        return false;
    }
    prepared.ready = false;
    ++half_res_stats.buffered;
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
    glEnable(GL_SCISSOR_TEST);
    const int* e = prepared.exclude;
    for (int k = 0; k < prepared.count; ++k) {
        const group& g = prepared.groups[static_cast<std::size_t>(k)];
        if (!g.shown) continue;
        const OGL_offscreen& image = buffers[static_cast<std::size_t>(k)];
        if (!prepared.excluded) {
            lay_over(prepared.view, image, g.depth, g.clip.data());
            continue;
        }
        // The image round the torpedoes, in the bands of its rectangle about theirs...
        const int x0 = g.clip[0], y0 = g.clip[1], x1 = g.clip[0] + g.clip[2], y1 = g.clip[1] + g.clip[3];
        const int ey0 = std::clamp(e[1], y0, y1), ey1 = std::clamp(e[3], y0, y1);
        const int ex0 = std::clamp(e[0], x0, x1), ex1 = std::clamp(e[2], x0, x1);
        const int bands[4][4] = {{x0, y0, x1 - x0, ey0 - y0},
                                 {x0, ey1, x1 - x0, y1 - ey1},
                                 {x0, ey0, ex0 - x0, ey1 - ey0},
                                 {ex1, ey0, x1 - ex1, ey1 - ey0}};
        for (const auto& b : bands)
            if (b[2] > 0 && b[3] > 0) lay_over(prepared.view, image, g.depth, b);
        // ...and over them the group's puffs one by one.
        if (ex1 > ex0 && ey1 > ey0) {
            glScissor(ex0, ey0, ex1 - ex0, ey1 - ey0);
            glLoadMatrixf(scene_matrix);
            set_gl_state(1, 1, 3, 5, 8, 11);
            OGL_bind_tex(TEX_FIRE_ATLAS, 0);
            for (int i = g.first; i < g.last; ++i) prepared.draw_effect(i);
        }
    }
    if (!scissor) glDisable(GL_SCISSOR_TEST);
    glLoadMatrixf(scene_matrix);
    set_gl_state(1, 1, 3, 5, 8, 11);
    OGL_bind_tex(TEX_FIRE_ATLAS, 0);
    return true;
}
