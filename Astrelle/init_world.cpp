// World objects, effects and their builders, and the world step.
#include "Astrelle/init_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Astrelle/app_state.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"

// Keeps world objects in a fixed table and moves them as time passes. A builder checks its input,
// claims slots with claim_slots, fills the first of them with its trig values, and calls
// world_objects_appended last, when the entry is complete. Bad input or a full table ends in
// fatal, so builders report no error to their callers. world_step advances angles, positions and
// effects by time_step. clear_world frees the used slots for a new region, while
// clear_world_tables zeroes the tables themselves.
WorldObject world_objects[capacity::world_objects];
int world_object_count = 0;
int planet_present = 0;
// Means something only while planet_present is set: clear_world leaves the old index standing.
int planet_index = 0;
float planet_mesh[361][181][3];
float planet_normals[361][181][3];
float sun_angles[2] = {45.0f, -45.0f};
VisualEffect effects[capacity::effects];
int effect_next = 0;
const float effect_lifetime[effect_kind_count] = {0, 1, 1, 1, 5, 1};
const float effect_size[effect_kind_count] = {0, 2000, 1000, 250, 200, 1000};
std::uint32_t world_generation = 1;

namespace {

constexpr float rad_per_deg = 0.0174532942f;

[[noreturn]] void fatal(const char* l1, const char* l2, int line) {
    MACIBM_alert(current_window, l1, l2, "", "", ALERT_FATAL, "init", line);
    std::abort();  // a fatal alert never returns
}

void check_size(float size, int line) {
    if (!(size >= 1.0f)) fatal("Too small an object!", "Object must have size of at least 1.0!", line);
}

// Claims `slots` consecutive slots; the table never wraps round onto slot 0.
// One past the highest slot ever handed out since the table was last cleared: the table is 98 MB,
// and clearing only what was used keeps the pages nothing wrote out of memory.
int slots_used = 0;

int claim_slots(int slots, int limit, int line) {
    // Tested before the count moves: with limit 100 and 99 slots taken, a request for one passes
    // and a request for two is fatal.
    if (world_object_count + slots > limit) fatal("Too many objects!", "", line);
    const int slot = world_object_count;
    world_object_count += slots;
    slots_used = std::max(slots_used, world_object_count);
    return slot;
}

int slots_to_clear() {
    return std::clamp(std::max(slots_used, world_object_count), 0, capacity::world_objects);
}

float wrap_degrees(float a) {
    if (!std::isfinite(a)) return 0.0f;
    // Cuts large angles in one go so the loops below stay short: 4000 becomes 40, and -3700
    // becomes -100 and then 260. The result lies in 0..360, with 360 itself left as it is.
    if (a < -3600.0f || a > 3600.0f) a = std::fmod(a, 360.0f);
    while (a < 0.0f) a += 360.0f;
    while (a > 360.0f) a -= 360.0f;
    return a;
}

int clamped_trunc(float v, int lo, int hi) {
    if (!(v > lo)) return lo;
    if (!(v < hi)) return hi;
    return std::clamp(static_cast<int>(v), lo, hi);
}

void cross_normal(const float a[3], const float b[3], float out[3]) {
    const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len > 0.0f)) {
        out[0] = 0, out[1] = 1, out[2] = 0;
        return;
    }
    for (int k = 0; k < 3; ++k) out[k] = n[k] / len;
}

void build_asteroid_mesh(WorldObject& o, float R) {
    const float D = asteroid_ratios[2];
    // With D = 1, a radius of 10 gives 1 row and 3 columns, and a radius of 500 reaches the caps
    // of 9 and 29.
    o.mesh_rows = clamped_trunc(D * ((R - 10.0f) * 0.018367346f + 1.0f), 1, 9);
    o.mesh_cols = clamped_trunc(D * ((R - 10.0f) * 0.05510204f + 3.0f), 3, 29);
    // Coarse meshes are roughened more: vertices vary by 25 percent at 3 columns and by about 6
    // percent at 29.
    const float V = std::clamp(0.25f - 0.0074074077f * (o.mesh_cols - 3), 0.05f, 0.25f);
    const int rows = o.mesh_rows, cols = o.mesh_cols;
    for (int i = 0; i <= cols; ++i) {
        const float phi = 360.0f * i / cols * rad_per_deg;
        for (int j = 0; j <= rows; ++j) {
            const float theta = 180.0f * (j + 1) / (rows + 2) * rad_per_deg;
            const float j1 = static_cast<float>(1 - V + 2 * V * sim_random());
            const float j2 = static_cast<float>(1 - V + 2 * V * sim_random());
            const float j3 = static_cast<float>(1 - V + 2 * V * sim_random());
            float* v = o.mesh_vertex[j][i];
            v[0] = j1 * o.half_size[0] * std::sin(theta) * std::sin(phi);
            v[1] = j2 * o.half_size[1] * std::sin(theta) * std::cos(phi);
            v[2] = -j3 * o.half_size[2] * std::cos(theta);
            if (i == cols) std::memcpy(v, o.mesh_vertex[j][0], sizeof(float) * 3);  // close the seam
        }
    }
    o.pole_vertex[0][0] = 0, o.pole_vertex[0][1] = 0, o.pole_vertex[0][2] = -o.half_size[2];
    o.pole_vertex[1][0] = 0, o.pole_vertex[1][1] = 0, o.pole_vertex[1][2] = o.half_size[2];
    o.pole_normal[0][0] = 0, o.pole_normal[0][1] = 0, o.pole_normal[0][2] = -1;
    o.pole_normal[1][0] = 0, o.pole_normal[1][1] = 0, o.pole_normal[1][2] = 1;
    std::memset(o.pole_texcoord, 0, sizeof o.pole_texcoord);
    for (int i = 0; i <= cols; ++i) {
        for (int j = 0; j <= rows; ++j) {
            // Needs all vertices in place, hence the second pass. The poles stand in beyond the
            // first and last ring, and the columns wrap, so column cols gets the same neighbours
            // as column 0, cols - 1 and 1, and the normals match at the seam.
            const float* prev = j == 0 ? o.pole_vertex[0] : o.mesh_vertex[j - 1][i];
            const float* next = j == rows ? o.pole_vertex[1] : o.mesh_vertex[j + 1][i];
            const float* left = o.mesh_vertex[j][(i - 1 + cols) % cols];
            const float* right = o.mesh_vertex[j][(i + 1) % cols];
            const float a[3] = {next[0] - prev[0], next[1] - prev[1], next[2] - prev[2]};
            const float b[3] = {right[0] - left[0], right[1] - left[1], right[2] - left[2]};
            cross_normal(a, b, o.mesh_normal[j][i]);
        }
    }
    for (int i = 0; i <= cols; ++i) {
        const float phi = 360.0f * i / cols * rad_per_deg;
        for (int j : {0, rows}) {
            o.mesh_texcoord[j][i][0] = std::sin(phi);
            o.mesh_texcoord[j][i][1] = std::cos(phi);
        }
    }
}

}  // namespace

// Holds sines and cosines of the negated angles, in the order angle[1], angle[0], angle[2]. Call
// it after any change to angle, as the builders and world_step do, or the stored values go stale.
void set_object_trig(WorldObject& o) {
    o.angle_trig[0] = std::sin(-o.angle[1] * rad_per_deg);
    o.angle_trig[1] = std::cos(-o.angle[1] * rad_per_deg);
    o.angle_trig[2] = std::sin(-o.angle[0] * rad_per_deg);
    o.angle_trig[3] = std::cos(-o.angle[0] * rad_per_deg);
    o.angle_trig[4] = std::sin(-o.angle[2] * rad_per_deg);
    o.angle_trig[5] = std::cos(-o.angle[2] * rad_per_deg);
}

void build_hoop(int kind, float x, float y, float z, float angle0, float angle1, float angle2, float size) {
    check_size(size, 8);
    // Hoops stop one short of the table's end, as they always have.
    const int slot = claim_slots(1, capacity::world_objects - 1, 11);
    WorldObject& o = world_objects[slot];
    o.kind = kind;
    o.radius = size;
    o.half_size[0] = o.half_size[1] = o.half_size[2] = size;
    o.pos[0] = x, o.pos[1] = y, o.pos[2] = z;
    o.angle[0] = angle0, o.angle[1] = angle1, o.angle[2] = angle2;
    // A reused slot still holds its old motion, because clear_world resets only the kind.
    std::memset(o.vel, 0, sizeof o.vel);
    std::memset(o.rot_rate, 0, sizeof o.rot_rate);
    set_object_trig(o);
    world_objects_appended();
}

void build_planet(float x, float y, float z, float radius) {
    check_size(radius, 31);
    // The slot after the planet stays free.
    const int slot = claim_slots(2, capacity::world_objects, 33);
    planet_present = 1;
    planet_index = slot;
    WorldObject& o = world_objects[slot];
    o.kind = OBJ_PLANET;
    o.radius = radius;
    o.pos[0] = x, o.pos[1] = y, o.pos[2] = z;
    std::memset(o.vel, 0, sizeof o.vel);
    std::memset(o.rot_rate, 0, sizeof o.rot_rate);
    std::memset(o.angle, 0, sizeof o.angle);
    set_object_trig(o);
    for (int L = 0; L <= 360; L += 2) {
        const float sl = std::sin(L * rad_per_deg), cl = std::cos(L * rad_per_deg);
        // Fills even degrees only, so a reader of planet_mesh and planet_normals must step by 2 as
        // well. L runs round the planet and k is the latitude plus 90: k = 0 is -90, taken as 270.
        for (int k = 0; k <= 180; k += 2) {
            int B = k - 90;
            if (B < 0) B += 360;
            const float sb = std::sin(B * rad_per_deg), cb = std::cos(B * rad_per_deg);
            float* v = planet_mesh[L][k];
            float* n = planet_normals[L][k];
            n[0] = cb * sl, n[1] = sb, n[2] = -cb * cl;
            v[0] = radius * n[0], v[1] = radius * n[1], v[2] = radius * n[2];
        }
    }
    world_objects_appended();
}

void build_asteroid(int type, float x, float y, float z, float vx, float vy, float vz, float size) {
    check_size(size, 80);
    if (type != OBJ_ASTEROID && type != OBJ_COMET && type != OBJ_FIELD) fatal("Bad build_asteroid type!", "", 95);
    // The slot after the asteroid stays free.
    const int slot = claim_slots(2, capacity::world_objects, 82);
    WorldObject& o = world_objects[slot];
    float R;
    if (type == OBJ_FIELD) {
        // For a field member `size` is the reach of the walk below, not the rock's own size. The
        // fifth power favours small rocks: draws of 0, 0.5 and 1 give radii of 0.064, about 15.6
        // and 200.
        R = static_cast<float>(200.0 * std::pow(0.2 + 0.8 * sim_random(), 5.0));
    } else {
        R = size * asteroid_ratios[1];
    }
    // Half sizes vary by up to 50 percent for small bodies and 25 percent from R = 2500 up; at R =
    // 1000 they fall between 0.6 R and 1.4 R.
    const float S = std::clamp(0.5f - 0.0001f * R, 0.25f, 0.5f);
    o.radius = R;
    for (int k = 0; k < 3; ++k) o.half_size[k] = static_cast<float>(R * (1 - S + 2 * S * sim_random()));
    o.kind = type == OBJ_COMET ? OBJ_COMET : OBJ_ASTEROID;
    o.pos[0] = x, o.pos[1] = y, o.pos[2] = z;
    o.vel[0] = vx, o.vel[1] = vy, o.vel[2] = vz;
    for (float& a : o.angle) a = static_cast<float>(360.0 * sim_random());
    // Small bodies spin faster: up to 10 degrees a second at R = 100; the floor of 1 bounds the
    // rate at 1000.
    for (float& r : o.rot_rate) r = static_cast<float>((2000.0 * sim_random() - 1000.0) / std::max(R, 1.0f));
    set_object_trig(o);
    if (type == OBJ_FIELD) {
        // Bounded: a crowded field takes the last position tried rather than walking for ever.
        for (int attempt = 0; attempt < field_walk_attempts; ++attempt) {
            // Steps from the last position tried, not from the centre, so a member can end up
            // farther than `size` from where it began.
            for (float& p : o.pos) p += static_cast<float>(-size + 2.0 * size * sim_random());
            // Even a free place is turned down about half the time, so the walk often goes on; the
            // overlap test runs only when the draw allows it.
            if (sim_random() < 0.5 && !field_member_overlaps(slot, R)) break;
        }
    }
    build_asteroid_mesh(o, R);
    world_objects_appended();
}

int add_effect(int kind, float x, float y, float z, float vx, float vy, float vz) {
    if (effect_next < 0 || effect_next >= capacity::effects) effect_next = 0;
    VisualEffect& e = effects[effect_next];
    e.kind = kind;
    e.age = 0;
    e.pos[0] = x, e.pos[1] = y, e.pos[2] = z;
    e.vel[0] = vx, e.vel[1] = vy, e.vel[2] = vz;
    // When the ring is full the oldest entry is overwritten next. The value returned is the slot
    // for the next effect, not the one just filled.
    effect_next = (effect_next + 1) % capacity::effects;
    return effect_next;
}

void world_step() {
    field_overlap_forget();  // moving objects change the placement test's records
    const float dt = time_step;
    const int count = std::clamp(world_object_count, 0, capacity::world_objects);
    for (int s = 0; s < count; ++s) {
        WorldObject& o = world_objects[s];
        // Rates 0, 1 and 2 turn angles 2, 0 and 1; keep this pairing.
        o.angle[2] = wrap_degrees(o.angle[2] + dt * o.rot_rate[0]);
        o.angle[0] = wrap_degrees(o.angle[0] + dt * o.rot_rate[1]);
        o.angle[1] = wrap_degrees(o.angle[1] + dt * o.rot_rate[2]);
        for (int k = 0; k < 3; ++k) o.pos[k] += dt * o.vel[k];
        set_object_trig(o);
    }
    for (VisualEffect& e : effects) {
        if (e.kind == 0) continue;
        e.age += dt;
        // A kind outside the table lives 1 second, which avoids reading past effect_lifetime.
        const float life = (e.kind > 0 && e.kind < effect_kind_count) ? effect_lifetime[e.kind] : 1.0f;
        if (e.age > life) e.kind = 0;
        for (int k = 0; k < 3; ++k) e.pos[k] += dt * e.vel[k];
    }
}

void clear_world() {
    world_object_count = 0;
    planet_present = 0;
    // The count is already 0 here, so the high mark slots_used decides how far to go; it is kept,
    // and later clears cover the same slots again.
    const int used = slots_to_clear();
    for (int i = 0; i < used; ++i) world_objects[i].kind = OBJ_FREE;
    sun_angles[0] = 45.0f;
    sun_angles[1] = -45.0f;
    world_objects_changed();
}

void clear_world_tables() {
    // Must run before slots_used and world_object_count are zeroed, as slots_to_clear reads both.
    std::memset(world_objects, 0, sizeof(WorldObject) * static_cast<std::size_t>(slots_to_clear()));
    slots_used = 0;
    std::memset(effects, 0, sizeof effects);
    std::memset(planet_mesh, 0, sizeof planet_mesh);
    std::memset(planet_normals, 0, sizeof planet_normals);
    world_object_count = 0;
    planet_present = 0;
    planet_index = 0;
    effect_next = 0;
    sun_angles[0] = sun_angles[1] = 0.0f;
    world_objects_changed();
}
