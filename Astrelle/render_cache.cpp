// Display-list caches and view-volume culling for the flight view.
#include "Astrelle/render_cache.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "Astrelle/init_world.h"
#include "Astrelle/model_batch.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/ship_model.h"
#include "Common/GenC/capacities.h"
#include "Common/Graph/hl_graph_state.h"

bool render_cache_enabled = true;

namespace {

// ------------------------------------------------------------------------------------------------
// View volume.

struct view_volume {
    bool known = false;
    float plane[6][4] = {};   // a x + b y + c z + d >= -r for a sphere inside
    float w_row[4] = {};      // clip w as a function of the world point
    float pixels_per_unit = 0;  // pixels per unit of size at w = 1
};
view_volume volume;

void multiply(const float a[16], const float b[16], float out[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = s;
        }
}

// ------------------------------------------------------------------------------------------------
// Ship lists.

// The design fields the model's static geometry is built from; the rest of the record (fuel,
// the head-up display's frame, figures the flight writes) may change every frame.
struct geometry_key {
    std::array<unsigned char, offsetof(ShipDesign, tank_fuel_type) - offsetof(ShipDesign, engine_type)> engines;
    std::array<unsigned char, sizeof(int) * capacity::tanks> tank_types;
    std::array<unsigned char, offsetof(ShipDesign, tank_max_fuel) - offsetof(ShipDesign, tank_length)> tanks;
    std::array<unsigned char, offsetof(ShipDesign, part_name) - offsetof(ShipDesign, part_type)> parts;
};

void take_key(const ShipDesign& d, geometry_key& k) {
    const auto* base = reinterpret_cast<const unsigned char*>(&d);
    std::memcpy(k.engines.data(), base + offsetof(ShipDesign, engine_type), k.engines.size());
    std::memcpy(k.tank_types.data(), base + offsetof(ShipDesign, tank_fuel_type), k.tank_types.size());
    std::memcpy(k.tanks.data(), base + offsetof(ShipDesign, tank_length), k.tanks.size());
    std::memcpy(k.parts.data(), base + offsetof(ShipDesign, part_type), k.parts.size());
}

bool same_key(const ShipDesign& d, const geometry_key& k) {
    const auto* base = reinterpret_cast<const unsigned char*>(&d);
    return std::memcmp(k.engines.data(), base + offsetof(ShipDesign, engine_type), k.engines.size()) == 0 &&
           std::memcmp(k.tank_types.data(), base + offsetof(ShipDesign, tank_fuel_type), k.tank_types.size()) == 0 &&
           std::memcmp(k.tanks.data(), base + offsetof(ShipDesign, tank_length), k.tanks.size()) == 0 &&
           std::memcmp(k.parts.data(), base + offsetof(ShipDesign, part_type), k.parts.size()) == 0;
}

// The compiled batches of a run of items (or of one section): the static items recorded, the
// order-free moving ones among them marked and drawn live where they belong.
struct list_run {
    model_section section;
    int first = 0;  // first plan item of the run
    int last = 0;   // one past the last
    std::vector<int> moving;  // the plan items of its marks, in order
};

constexpr int levels = ship_detail_levels;
constexpr int sections_per_part = 4;

struct level_lists {
    bool built = false;
    int item_count = 0;
    std::vector<list_run> runs;
    std::vector<list_run> sections;  // by part * sections_per_part + section; list 0 = not compiled yet
};

struct ship_entry {
    bool valid = false;
    GLXContext context = nullptr;
    geometry_key key{};
    std::array<level_lists, levels> level;
};
// Entries are shared by every slot that holds the same geometry (a fleet of one design is
// compiled once); there are as many as slots, so a slot always finds one that no other slot uses.
std::array<ship_entry, capacity::ships> ship_cache;
std::array<int, capacity::ships> slot_entry = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// The entry checked at the start of the ship being drawn: its moving parts' sections use it without
// checking the design again.
int drawing_slot = -1;
ship_entry* drawing_entry = nullptr;

void drop_lists(ship_entry& e) {
    const bool ours = e.valid && e.context == glXGetCurrentContext();
    for (level_lists& l : e.level) {
        if (ours) {
            for (list_run& r : l.runs) model_section_release(r.section);
            for (list_run& r : l.sections) model_section_release(r.section);
        }
        l = level_lists{};
    }
    e.valid = false;
}

// A list made in another context (a test's, or before the window was made again) is not there.
bool context_holds(const ship_entry& e) {
    if (!e.valid || e.context != glXGetCurrentContext()) return false;
    for (const level_lists& l : e.level) {
        for (const list_run& r : l.runs)
            if (!r.section.batches.empty()) return model_section_alive(r.section);
        for (const list_run& r : l.sections)
            if (!r.section.batches.empty()) return model_section_alive(r.section);
    }
    return true;
}

bool entry_fits(const ship_entry& e, const ShipDesign& d) { return context_holds(e) && same_key(d, e.key); }

ship_entry& checked_entry(int slot) {
    const ShipDesign& d = ship_designs[slot];
    int& mine = slot_entry[static_cast<std::size_t>(slot)];
    if (mine >= 0 && entry_fits(ship_cache[static_cast<std::size_t>(mine)], d))
        return ship_cache[static_cast<std::size_t>(mine)];
    for (std::size_t i = 0; i < ship_cache.size(); ++i) {
        if (entry_fits(ship_cache[i], d)) {
            mine = static_cast<int>(i);
            return ship_cache[i];
        }
    }
    // A new geometry: an entry no other slot draws from, preferring one that holds nothing.
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(ship_cache.size()); ++i) {
        bool used = false;
        for (int s = 0; s < capacity::ships; ++s) used = used || (s != slot && slot_entry[static_cast<std::size_t>(s)] == i);
        if (used) continue;
        if (chosen < 0 || !ship_cache[static_cast<std::size_t>(i)].valid) chosen = i;
        if (!ship_cache[static_cast<std::size_t>(i)].valid) break;
    }
    ship_entry& e = ship_cache[static_cast<std::size_t>(chosen)];
    drop_lists(e);
    e.context = glXGetCurrentContext();
    take_key(d, e.key);
    e.valid = true;
    mine = chosen;
    return e;
}

// Every recording starts from one state, so that what is drawn before the first state call
// looks the same whenever the section is compiled.
void canonical_state() { set_gl_state(0, 1, 2, 4, 8, 10); }


// Records `draw` into the run's batches and draws them with `replay`. Without list names to
// compile into it draws directly (and will try again next time).
template <typename F, typename R>
void compile(list_run& run, F&& draw, R&& replay) {
    canonical_state();
    model_record_start();
    draw();
    model_record_compile(run.section);
    if (run.section.built) {
        replay(run);
        return;
    }
    canonical_state();
    draw();
}

// ------------------------------------------------------------------------------------------------
// Planet list.

struct planet_entry {
    bool valid = false;
    GLXContext context = nullptr;
    unsigned long generation = 0;
    GLuint list = 0;
};
planet_entry planet_cache;

// ------------------------------------------------------------------------------------------------
// Object meshes: index lists by mesh shape and level of detail, built on first use.

constexpr int detail_levels = 3;  // column and ring strides 1, 2, 4
// The fewest columns and rings a mesh is thinned to.
constexpr int min_lod_columns = 8, min_lod_rings = 4;
struct shape_index_table {
    std::array<std::vector<GLushort>, mesh_ring_max * mesh_col_max * detail_levels> indices;
};
shape_index_table shape_indices;

// (col, ring) texture coordinates: a ring's t is its index, which the repeating texture wraps to
// the 0..1 that each strip spans.
struct mesh_texcoords {
    float tc[mesh_ring_max][mesh_col_max][2];
    mesh_texcoords() {
        for (int i = 0; i < mesh_ring_max; ++i)
            for (int j = 0; j < mesh_col_max; ++j) {
                tc[i][j][0] = static_cast<float>(j);
                tc[i][j][1] = static_cast<float>(i);
            }
    }
};
const mesh_texcoords& strip_texcoords() {
    static const mesh_texcoords t;
    return t;
}

// Rings or columns kept at a stride: 0, s, 2s, ... and always the last.
int kept(int last, int stride, std::array<int, mesh_col_max>& out) {
    int n = 0;
    for (int v = 0; v < last; v += stride) out[static_cast<std::size_t>(n++)] = v;
    out[static_cast<std::size_t>(n++)] = last;
    return n;
}

const std::vector<GLushort>& strip_indices(int rows, int cols, int level) {
    std::vector<GLushort>& v =
        shape_indices.indices[static_cast<std::size_t>((rows * mesh_col_max + cols) * detail_levels + level)];
    if (!v.empty()) return v;
    const int stride = 1 << level;
    std::array<int, mesh_col_max> ring{}, col{};
    const int nr = kept(rows, stride, ring);
    const int nc = kept(cols, stride, col);
    auto at = [](int i, int j) { return static_cast<GLushort>(i * mesh_col_max + j); };
    // The strip of ring pair (lo, hi) lists hi, lo for each column; as triangles with the
    // strip's own alternating winding.
    for (int r = 0; r + 1 < nr; ++r) {
        const int lo = ring[static_cast<std::size_t>(r)], hi = ring[static_cast<std::size_t>(r + 1)];
        for (int c = 0; c + 1 < nc; ++c) {
            const int j0 = col[static_cast<std::size_t>(c)], j1 = col[static_cast<std::size_t>(c + 1)];
            // strip vertices k..k+3: hi j0, lo j0, hi j1, lo j1
            const GLushort a = at(hi, j0), b = at(lo, j0), cc = at(hi, j1), d = at(lo, j1);
            v.insert(v.end(), {a, b, cc});
            v.insert(v.end(), {cc, b, d});
        }
    }
    return v;
}

// The cap at one pole: the pole point, then the kept columns of its ring, in the order that
// makes the cap face outwards (descending at the first pole, ascending at the second).
void pole_fan(const WorldObject& o, int pole, int ring, const int* col, int nc, bool descending) {
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2fv(o.pole_texcoord[pole]);
    glNormal3fv(o.pole_normal[pole]);
    glVertex3fv(o.pole_vertex[pole]);
    for (int k = 0; k < nc; ++k) {
        const int j = col[descending ? nc - 1 - k : k];
        glTexCoord2fv(o.mesh_texcoord[ring][j]);
        glNormal3fv(o.mesh_normal[ring][j]);
        glVertex3fv(o.mesh_vertex[ring][j]);
    }
    glEnd();
}

}  // namespace

// ------------------------------------------------------------------------------------------------

void capture_view_volume() {
    float p[16], m[16], pm[16];
    GLint vp[4];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glGetIntegerv(GL_VIEWPORT, vp);
    multiply(p, m, pm);
    auto row = [&](int r, float out[4]) {
        for (int c = 0; c < 4; ++c) out[c] = pm[c * 4 + r];
    };
    float r0[4], r1[4], r2[4], r3[4];
    row(0, r0);
    row(1, r1);
    row(2, r2);
    row(3, r3);
    for (int c = 0; c < 4; ++c) {
        volume.plane[0][c] = r3[c] + r0[c];
        volume.plane[1][c] = r3[c] - r0[c];
        volume.plane[2][c] = r3[c] + r1[c];
        volume.plane[3][c] = r3[c] - r1[c];
        volume.plane[4][c] = r3[c] + r2[c];
        volume.plane[5][c] = r3[c] - r2[c];
        volume.w_row[c] = r3[c];
    }
    for (auto& pl : volume.plane) {
        const float len = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
        if (len > 0)
            for (float& x : pl) x /= len;
    }
    // Clip-space y per unit at w = 1 is p[5] (perspective); half the viewport maps y from 0 to 1.
    volume.pixels_per_unit = std::fabs(p[5]) * static_cast<float>(std::max(vp[3], 1)) * 0.5f;
    volume.known = std::isfinite(volume.pixels_per_unit) && volume.pixels_per_unit > 0;
}

void clear_view_volume() { volume.known = false; }

float projected_radius_pixels(const float c[3], float r) {
    if (!volume.known || !render_cache_enabled) return 1e9f;
    const float* w = volume.w_row;
    const float depth = w[0] * c[0] + w[1] * c[1] + w[2] * c[2] + w[3];
    if (!(depth > r)) return 1e9f;  // the eye is inside or next to it
    return r * volume.pixels_per_unit / depth;
}

float nearest_pixels_per_metre(const float c[3], float r) {
    if (!volume.known || !render_cache_enabled) return 1e9f;
    const float* w = volume.w_row;
    const float depth = w[0] * c[0] + w[1] * c[1] + w[2] * c[2] + w[3] - std::max(r, 0.0f);
    if (!(depth > 0)) return 1e9f;
    return volume.pixels_per_unit / depth;
}

bool sphere_visible(const float c[3], float r) {
    if (!volume.known || !render_cache_enabled) return true;
    if (!(r >= 0) || !std::isfinite(r)) return true;
    for (const auto& pl : volume.plane) {
        const float d = pl[0] * c[0] + pl[1] * c[1] + pl[2] * c[2] + pl[3];
        if (d < -r) return false;
    }
    // Smaller than half a pixel: nothing a player could see.
    return projected_radius_pixels(c, r) >= 0.5f;
}

// Feedback and selection passes see every vertex as it is sent; the driver does not replay lists
// reliably in them, and nothing there needs speed.
bool rendering_to_pixels() {
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    return mode == GL_RENDER;
}

void draw_ship_cached(int slot, int level, const ship_draw_plan_item* items, int count, ship_item_fn draw_item) {
    if (slot < 0 || slot >= capacity::ships) return;
    if (!rendering_to_pixels()) {
        for (int i = 0; i < count; ++i) draw_item(slot, items[i].kind, items[i].index, items[i].axis);
        return;
    }
    level = std::clamp(level, 0, levels - 1);
    ship_entry& entry = checked_entry(slot);
    drawing_slot = slot;
    drawing_entry = &entry;
    struct end_of_ship {
        ~end_of_ship() {
            drawing_slot = -1;
            drawing_entry = nullptr;
        }
    } end;
    level_lists& l = entry.level[static_cast<std::size_t>(level)];
    auto draw = [&](int k) { draw_item(slot, items[k].kind, items[k].index, items[k].axis); };
    auto draw_run = [&](const list_run& run) {
        model_section_draw_marked(run.section, [&](int mark) { draw(run.moving[static_cast<std::size_t>(mark)]); });
    };
    if (!l.built || l.item_count != count) {
        for (list_run& r : l.runs) model_section_release(r.section);
        l.runs.clear();
        l.built = true;
        l.item_count = count;
        // Compile while drawing: this frame shows the ship as the lists will.
        int i = 0;
        while (i < count) {
            // A run: items that are static or move but do not depend on the order, holding at
            // least one static item.
            int last = i;
            bool any_static = false;
            while (last < count && (!items[last].dynamic || items[last].order_free)) {
                any_static = any_static || !items[last].dynamic;
                ++last;
            }
            if (last == i || !any_static) {
                for (const int end = std::max(last, i + 1); i < end; ++i) draw(i);
                continue;
            }
            list_run run;
            run.first = i;
            run.last = last;
            for (int k = i; k < last; ++k)
                if (items[k].dynamic) run.moving.push_back(k);
            compile(run, [&] {
                for (int k = run.first; k < run.last; ++k) {
                    if (!items[k].dynamic) draw(k);
                    else if (model_recording()) model_record_mark();
                    else draw(k);  // drawn directly: the moving ones in their place
                }
            }, draw_run);
            i = run.last;
            if (run.section.built) l.runs.push_back(std::move(run));
        }
        return;
    }
    std::size_t r = 0;
    int i = 0;
    while (i < count) {
        if (r < l.runs.size() && l.runs[r].first == i) {
            const list_run& run = l.runs[r++];
            draw_run(run);
            i = run.last;
            continue;
        }
        draw(i);
        ++i;
    }
}

const model_section* cached_section(int slot, int level, int part, int section, section_fn draw, bool keep_corners) {
    if (slot < 0 || slot >= capacity::ships || part < 0 || part >= capacity::parts || section < 0 ||
        section >= sections_per_part || !rendering_to_pixels())
        return nullptr;
    level = std::clamp(level, 0, levels - 1);
    ship_entry& entry = (drawing_slot == slot && drawing_entry) ? *drawing_entry : checked_entry(slot);
    level_lists& l = entry.level[static_cast<std::size_t>(level)];
    if (l.sections.empty()) l.sections.resize(static_cast<std::size_t>(capacity::parts * sections_per_part));
    list_run& run = l.sections[static_cast<std::size_t>(part * sections_per_part + section)];
    if (!run.section.built) {
        canonical_state();
        model_record_start();
        draw(slot, part);
        model_record_compile(run.section, keep_corners);
    }
    return run.section.built ? &run.section : nullptr;
}

void draw_section_cached(int slot, int level, int part, int section, section_fn draw) {
    if (const model_section* p = cached_section(slot, level, part, section, draw)) {
        model_section_draw(*p);
        return;
    }
    draw(slot, part);
}

void invalidate_ship_cache() {
    for (ship_entry& e : ship_cache) drop_lists(e);
}

void draw_planet_cached(void (*draw_mesh)()) {
    if (!rendering_to_pixels()) {
        draw_mesh();
        return;
    }
    planet_entry& p = planet_cache;
    const bool alive = p.valid && p.context == glXGetCurrentContext() && p.generation == world_generation &&
                       glIsList(p.list);
    if (alive) {
        glCallList(p.list);
        return;
    }
    if (p.valid && p.context == glXGetCurrentContext() && glIsList(p.list)) glDeleteLists(p.list, 1);
    p.valid = false;
    p.list = glGenLists(1);
    if (!p.list) {
        draw_mesh();
        return;
    }
    glNewList(p.list, GL_COMPILE_AND_EXECUTE);
    draw_mesh();
    glEndList();
    p.valid = true;
    p.context = glXGetCurrentContext();
    p.generation = world_generation;
}

void draw_object_mesh_arrays(int object, float pixels) {
    if (object < 0 || object >= capacity::world_objects) return;
    const WorldObject& o = world_objects[object];
    const int rows = std::clamp(o.mesh_rows, 1, mesh_ring_max - 1);
    const int cols = std::clamp(o.mesh_cols, 3, mesh_col_max - 1);
    // Segments a distant mesh can lose without a visible change: about one per 6 pixels of outline.
    int level = 0;
    if (pixels < 6) level = 2;
    else if (pixels < 16) level = 1;
    // A coarse rock (a small one has three columns) keeps its outline: thinned further it would
    // fold into a sliver.
    while (level > 0 && ((cols >> level) < min_lod_columns || (rows >> level) < min_lod_rings)) --level;
    const int stride = 1 << level;

    const std::vector<GLushort>& idx = strip_indices(rows, cols, level);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, o.mesh_vertex);
    glNormalPointer(GL_FLOAT, 0, o.mesh_normal);
    glTexCoordPointer(2, GL_FLOAT, 0, strip_texcoords().tc);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(idx.size()), GL_UNSIGNED_SHORT, idx.data());
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);

    // The pole caps keep their own texture coordinates.
    std::array<int, mesh_col_max> col{};
    const int nc = kept(cols, stride, col);
    pole_fan(o, 0, 0, col.data(), nc, true);
    pole_fan(o, 1, rows, col.data(), nc, false);
}

void keep_draw_buffers_in_heap() {
    // Blocks up to 32 MB come from the heap, and up to 64 MB of freed heap stays with the process.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

void reset_render_cache() {
    for (ship_entry& e : ship_cache) {
        for (level_lists& l : e.level) l = level_lists{};
        e.valid = false;
    }
    slot_entry.fill(-1);
    planet_cache.valid = false;
}
