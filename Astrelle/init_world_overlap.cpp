// The overlap test of the random walk that places asteroid-field members: does a member of radius R
// at its slot's position come within 1.1 x (R + radius) on all three axes of any lower slot (whatever
// its kind: a free slot keeps the position and radius it last had)? A plain scan of every lower slot
// made a crowded field take minutes; this index gives the same answers independently of the count.
//
// The index is a stack of hash grids whose cells double in size from level to level. Each slot goes
// to the lowest level whose cells are at least as wide as its box (so it lies in at most 2 x 2 x 2
// cells), a query looks into the few cells its own box touches on every level in use, and only the
// slots found there get the exact test. Both boxes are a little wider than the exact test's, so no
// slot that the test would find is missed. Slots are added lazily, in slot order, as the table
// grows; any change other than a builder appending new slots starts the index afresh.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Astrelle/init_world.h"

namespace {

// The exact test's factor 1.1, with room for its single-precision rounding.
constexpr double box_factor = 1.2;
// Level 0 cells: wider than the box of any field member (radius at most 200 m), so that a query
// touches at most two cells per axis on every level.
constexpr double base_cell = 512.0;
constexpr int level_count = 128;  // 512 m x 2^127 is beyond any float
// Cell coordinates are held within this range; far cells merge, which only adds candidates.
constexpr double cell_limit = 4.0e18;
// A query box wider than this many cells on a level looks at that level's whole list instead.
constexpr long max_query_cells = 64;

struct CellKey {
    std::int64_t x, y, z;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct CellHash {
    std::size_t operator()(const CellKey& k) const {
        std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
        h ^= static_cast<std::uint64_t>(k.z) * 0x165667B19E3779F9ull + (h >> 32);
        return static_cast<std::size_t>(h ^ (h >> 31));
    }
};

// A slot's part in the test: its position and radius. Slots that agree in both give the same
// answers, so only the first is kept (the free slots of a fresh table all sit at the origin).
struct RecordKey {
    float pos[3];
    float radius;
    bool operator==(const RecordKey& o) const {
        return pos[0] == o.pos[0] && pos[1] == o.pos[1] && pos[2] == o.pos[2] && radius == o.radius;
    }
};
struct RecordHash {
    std::size_t operator()(const RecordKey& k) const {
        // +0 and -0 compare equal, so both hash as +0.
        std::uint32_t w[4];
        const float v[4] = {k.pos[0] + 0.0f, k.pos[1] + 0.0f, k.pos[2] + 0.0f, k.radius + 0.0f};
        std::memcpy(w, v, sizeof w);
        std::uint64_t h = 0x84222325CBF29CE4ull;
        for (std::uint32_t x : w) h = (h ^ x) * 0x100000001B3ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

struct Level {
    double cell = base_cell;
    std::unordered_map<CellKey, std::vector<int>, CellHash> cells;
    std::vector<int> slots;  // every slot on this level
};

struct OverlapIndex {
    bool current = false;
    std::uint32_t generation = 0;  // world_generation the index is current for
    int indexed = 0;               // slots below this one are in the index
    std::vector<Level> levels;
    std::vector<int> used;    // levels holding slots, ascending
    std::vector<int> always;  // finite positions with boxes of unbounded size
    std::unordered_set<RecordKey, RecordHash> seen;
};
OverlapIndex placement_index;

std::int64_t cell_coordinate(double v, double cell) {
    const double c = std::floor(v / cell);
    if (!(c > -cell_limit)) return static_cast<std::int64_t>(-cell_limit);
    if (!(c < cell_limit)) return static_cast<std::int64_t>(cell_limit);
    return static_cast<std::int64_t>(c);
}

void reset() {
    if (placement_index.levels.empty()) {
        placement_index.levels.resize(level_count);
        for (int k = 0; k < level_count; ++k) placement_index.levels[k].cell = std::ldexp(base_cell, k);
    }
    for (int k : placement_index.used) {
        placement_index.levels[k].cells.clear();
        placement_index.levels[k].slots.clear();
    }
    placement_index.used.clear();
    placement_index.always.clear();
    placement_index.seen.clear();
    placement_index.indexed = 0;
    placement_index.current = true;
    placement_index.generation = world_generation;
}

bool finite_position(const WorldObject& o) {
    return std::isfinite(o.pos[0]) && std::isfinite(o.pos[1]) && std::isfinite(o.pos[2]);
}

void insert(int slot) {
    const WorldObject& o = world_objects[slot];
    // Away from everything: the exact test fails for a position or radius that is not a number.
    if (!finite_position(o) || std::isnan(o.radius)) return;
    if (!placement_index.seen.insert(RecordKey{{o.pos[0], o.pos[1], o.pos[2]}, o.radius}).second) return;
    const double half = box_factor * std::max(static_cast<double>(o.radius), 0.0);
    if (!std::isfinite(half)) {
        placement_index.always.push_back(slot);
        return;
    }
    int k = 0;
    while (k < level_count - 1 && placement_index.levels[k].cell < 2.0 * half) ++k;
    Level& level = placement_index.levels[k];
    if (level.slots.empty()) placement_index.used.insert(std::upper_bound(placement_index.used.begin(), placement_index.used.end(), k), k);
    level.slots.push_back(slot);
    std::int64_t lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = cell_coordinate(o.pos[a] - half, level.cell);
        hi[a] = cell_coordinate(o.pos[a] + half, level.cell);
    }
    for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
        for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
            for (std::int64_t z = lo[2]; z <= hi[2]; ++z) level.cells[CellKey{x, y, z}].push_back(slot);
}

// The exact test of the placement rule, unchanged.
bool overlaps(const WorldObject& o, float R, const WorldObject& e) {
    const float lim = 1.1f * (R + e.radius);
    return std::fabs(o.pos[0] - e.pos[0]) < lim && std::fabs(o.pos[1] - e.pos[1]) < lim &&
           std::fabs(o.pos[2] - e.pos[2]) < lim;
}

bool any_overlaps(const WorldObject& o, float R, const std::vector<int>& slots) {
    for (int s : slots)
        if (overlaps(o, R, world_objects[s])) return true;
    return false;
}

bool scan_overlaps(int slot, float R) {
    const WorldObject& o = world_objects[slot];
    for (int s = 0; s < slot; ++s)
        if (overlaps(o, R, world_objects[s])) return true;
    return false;
}

}  // namespace

void world_objects_appended() {
    const bool still_current = placement_index.current && placement_index.generation == world_generation;
    world_objects_changed();
    if (still_current) placement_index.generation = world_generation;
}

void field_overlap_forget() { placement_index.current = false; }

bool field_member_overlaps(int slot, float R) {
    if (slot <= 0) return false;
    if (slot >= capacity::world_objects) slot = capacity::world_objects - 1;
    if (!use_world_index) return scan_overlaps(slot, R);
    const WorldObject& o = world_objects[slot];
    // A member that is not anywhere overlaps nothing.
    if (!finite_position(o)) return false;
    if (!placement_index.current || placement_index.generation != world_generation || slot < placement_index.indexed) reset();
    while (placement_index.indexed < slot) insert(placement_index.indexed++);

    if (any_overlaps(o, R, placement_index.always)) return true;
    const double half = box_factor * std::max(static_cast<double>(R), 0.0);
    if (!std::isfinite(half)) return scan_overlaps(slot, R);
    for (int k : placement_index.used) {
        const Level& level = placement_index.levels[k];
        std::int64_t lo[3], hi[3];
        long cells = 1;
        for (int a = 0; a < 3; ++a) {
            lo[a] = cell_coordinate(o.pos[a] - half, level.cell);
            hi[a] = cell_coordinate(o.pos[a] + half, level.cell);
            cells *= static_cast<long>(std::min<std::int64_t>(hi[a] - lo[a] + 1, max_query_cells + 1));
        }
        if (cells > max_query_cells) {
            if (any_overlaps(o, R, level.slots)) return true;
            continue;
        }
        for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
            for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
                for (std::int64_t z = lo[2]; z <= hi[2]; ++z) {
                    const auto it = level.cells.find(CellKey{x, y, z});
                    if (it != level.cells.end() && any_overlaps(o, R, it->second)) return true;
                }
    }
    return false;
}
