// Index over the static targets and asteroids: a uniform grid of cells, each listing the objects
// whose bounding box reaches into it. Moving and very large objects are kept apart and always
// returned, so every query gives a superset of what the exact tests can hit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Astrelle/init_world.h"

bool use_world_index = true;

namespace {

constexpr int cell_bias = 1 << 20;       // cell coordinates are kept within +-2^20
constexpr int max_cells_per_object = 64;  // larger objects go to the always-tested list
constexpr long max_query_cells = 4096;   // larger queries fall back to every indexed object

struct CellEntry {
    std::uint64_t key;
    int slot;
    bool operator<(const CellEntry& o) const { return key != o.key ? key < o.key : slot < o.slot; }
};

struct GridIndex {
    std::uint32_t generation = 0;
    float cell = 1;
    std::vector<CellEntry> entries;
    std::vector<int> always;   // moving or very large, ascending
    std::vector<int> indexed;  // every slot that could be hit, ascending
    std::vector<std::uint32_t> stamp;
    std::uint32_t stamp_now = 0;
    std::vector<int> result;
};
GridIndex grid;

bool hittable(int kind) { return kind == OBJ_TARGET || kind == OBJ_ASTEROID; }

int cell_of(float v) {
    const float c = std::floor(v / grid.cell);
    if (!(c > -cell_bias + 1)) return -cell_bias + 1;
    if (!(c < cell_bias - 1)) return cell_bias - 1;
    return static_cast<int>(c);
}

std::uint64_t key_of(int x, int y, int z) {
    return (static_cast<std::uint64_t>(x + cell_bias) << 42) | (static_cast<std::uint64_t>(y + cell_bias) << 21) |
           static_cast<std::uint64_t>(z + cell_bias);
}

// Half size of the box round an object's centre that holds every point its tests can pass.
float reach_of(const WorldObject& o) {
    const float h = std::sqrt(o.half_size[0] * o.half_size[0] + o.half_size[1] * o.half_size[1] +
                              o.half_size[2] * o.half_size[2]);
    const float r = std::max(std::fabs(o.radius), h);
    return r * 1.001f + 0.01f;  // room for rounding in the exact tests
}

void rebuild() {
    grid.entries.clear();
    grid.always.clear();
    grid.indexed.clear();
    const int count = std::clamp(world_object_count, 0, capacity::world_objects);
    std::vector<float> reaches;
    float lo = 1e30f, hi = -1e30f;
    for (int s = 0; s < count; ++s) {
        const WorldObject& o = world_objects[s];
        if (!hittable(o.kind)) continue;
        grid.indexed.push_back(s);
        reaches.push_back(reach_of(o));
        for (float p : o.pos) lo = std::min(lo, p), hi = std::max(hi, p);
    }
    // Cells a few typical objects wide keep both the lists and the cells visited short.
    float typical = 100;
    if (!reaches.empty()) {
        std::vector<float> sorted = reaches;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        typical = sorted[sorted.size() / 2];
    }
    const float extent = hi > lo ? hi - lo : 1.0f;
    grid.cell = std::max({4.0f * typical, extent / 512.0f, 1.0f});
    if (!std::isfinite(grid.cell)) grid.cell = 1e6f;
    for (std::size_t n = 0; n < grid.indexed.size(); ++n) {
        const int s = grid.indexed[n];
        const WorldObject& o = world_objects[s];
        const float r = reaches[n];
        bool moving = o.vel[0] != 0 || o.vel[1] != 0 || o.vel[2] != 0;
        int c0[3], c1[3];
        long cells = 1;
        for (int k = 0; k < 3; ++k) {
            c0[k] = cell_of(o.pos[k] - r);
            c1[k] = cell_of(o.pos[k] + r);
            cells *= static_cast<long>(c1[k]) - c0[k] + 1;
            if (!std::isfinite(o.pos[k]) || !std::isfinite(r)) moving = true;
        }
        if (moving || cells > max_cells_per_object) {
            grid.always.push_back(s);
            continue;
        }
        for (int x = c0[0]; x <= c1[0]; ++x)
            for (int y = c0[1]; y <= c1[1]; ++y)
                for (int z = c0[2]; z <= c1[2]; ++z) grid.entries.push_back({key_of(x, y, z), s});
    }
    std::sort(grid.entries.begin(), grid.entries.end());
    grid.stamp.assign(capacity::world_objects, 0);
    grid.stamp_now = 0;
    grid.generation = world_generation;
}

void ensure_current() {
    if (grid.generation != world_generation) rebuild();
}

void next_stamp() {
    if (++grid.stamp_now == 0) {
        std::fill(grid.stamp.begin(), grid.stamp.end(), 0);
        grid.stamp_now = 1;
    }
}

void take(int s) {
    if (grid.stamp[s] == grid.stamp_now) return;
    grid.stamp[s] = grid.stamp_now;
    grid.result.push_back(s);
}

void take_cell(int x, int y, int z) {
    const std::uint64_t key = key_of(x, y, z);
    auto it = std::lower_bound(grid.entries.begin(), grid.entries.end(), CellEntry{key, -1});
    for (; it != grid.entries.end() && it->key == key; ++it) take(it->slot);
}

// Takes every cell of the box lo..hi; false (nothing taken) when the box has too many cells.
bool take_box(const float lo[3], const float hi[3]) {
    int c0[3], c1[3];
    long cells = 1;
    for (int k = 0; k < 3; ++k) {
        c0[k] = cell_of(lo[k]);
        c1[k] = cell_of(hi[k]);
        cells *= static_cast<long>(c1[k]) - c0[k] + 1;
        if (cells > max_query_cells) return false;
    }
    for (int x = c0[0]; x <= c1[0]; ++x)
        for (int y = c0[1]; y <= c1[1]; ++y)
            for (int z = c0[2]; z <= c1[2]; ++z) take_cell(x, y, z);
    return true;
}

const std::vector<int>& everything() {
    grid.result = grid.indexed;
    return grid.result;
}

const std::vector<int>& finish_sorted() {
    for (int s : grid.always) take(s);
    std::sort(grid.result.begin(), grid.result.end());
    return grid.result;
}

bool finite3(const float v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

const std::vector<int>& world_segment_candidates(const float a[3], const float b[3]) {
    ensure_current();
    grid.result.clear();
    next_stamp();
    if (!finite3(a) || !finite3(b)) return everything();
    const float len = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                (b[2] - a[2]) * (b[2] - a[2]));
    // Stretches no longer than a cell: each stretch's box touches only a few cells.
    const double stretches_d = std::ceil(len / grid.cell);
    if (!(stretches_d <= 8192)) return everything();
    const int stretches = std::max(1, static_cast<int>(stretches_d));
    const float pad = grid.cell * 1e-3f + 0.01f;
    for (int n = 0; n < stretches; ++n) {
        const float t0 = static_cast<float>(n) / stretches, t1 = static_cast<float>(n + 1) / stretches;
        float lo[3], hi[3];
        for (int k = 0; k < 3; ++k) {
            const float p0 = a[k] + (b[k] - a[k]) * t0, p1 = a[k] + (b[k] - a[k]) * t1;
            lo[k] = std::min(p0, p1) - pad;
            hi[k] = std::max(p0, p1) + pad;
        }
        if (!take_box(lo, hi)) return everything();
    }
    return finish_sorted();
}

const std::vector<int>& world_box_candidates(const float centre[3], float half) {
    ensure_current();
    grid.result.clear();
    next_stamp();
    if (!finite3(centre) || !std::isfinite(half)) return everything();
    const float pad = grid.cell * 1e-3f + 0.01f;
    const float lo[3] = {centre[0] - half - pad, centre[1] - half - pad, centre[2] - half - pad};
    const float hi[3] = {centre[0] + half + pad, centre[1] + half + pad, centre[2] + half + pad};
    if (!take_box(lo, hi)) return everything();
    return finish_sorted();
}

const std::vector<int>& world_point_candidates(const float p[3]) {
    ensure_current();
    grid.result.clear();
    if (!finite3(p)) return grid.result;  // a point that is not anywhere is inside nothing
    next_stamp();
    take_cell(cell_of(p[0]), cell_of(p[1]), cell_of(p[2]));
    for (int s : grid.always) take(s);
    return grid.result;
}
