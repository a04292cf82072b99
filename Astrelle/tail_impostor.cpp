// Comet tails from off-screen images: the bounds of a tail, the image drawn from the eye and laid
// over later frames as a quad fixed in the world, and the tests that say when it must be redrawn.
#include "Astrelle/tail_impostor.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Astrelle/init_resources.h"
#include "Astrelle/init_world.h"
#include "Astrelle/render_cache.h"
#include "Astrelle/world_render.h"
#include "Common/GenC/capacities.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/Graph/hl_graph_offscreen.h"
#include "Common/Graph/hl_graph_state.h"

bool tail_impostors_enabled = true;
tail_impostor_counts tail_impostor_stats;
tail_impostor_limits tail_impostor_limit;

namespace {

// Margin the image covers beyond the view on each side, as a share of the view's size: room for
// the view to turn before the image has to be drawn again.
constexpr float cover_margin = 0.25f;
// The segments of the tail drawn afresh every frame, the image holding the rest: the first three
// fortieths, where the nine shells start together from a point at full strength (their edges there
// are steps the size of the whole tail, which a sub-pixel change of view moves; laid over from the
// image after one, its largest difference reached 9/255 within a few metres of travel).
constexpr int fresh_segments = 3;
// Those segments have an image of their own, laid over only while the view and the tail hold
// still against the view it was drawn from (a paused flight, a view at rest): a move of a
// hundredth of a pixel there already flips whole steps of several shells at once. Within these
// the largest difference stayed at 6/255, the quantisation of the image itself.
constexpr float head_still_pixels = 0.005f;  // picture shift plus twice the points' standing off
constexpr double head_still_flow = 2e-5;    // tail lengths
// Room round the head's image for its picture to shift (pixels): it holds for no turn.
constexpr float head_cover_pixels = 8;
// A tail nearer than this is drawn afresh (its parallax would need an image every frame).
constexpr float min_tail_distance = 2000;
// An image that has to be drawn again within a few frames costs more than it saves: then draw
// afresh for a while, twice as long after each such image (the eye is moving on), back to the
// start once one holds.
constexpr int frames_worth_an_image = 2;
constexpr int rest_frames = 4, longest_rest = 16;

constexpr int image_count = 4;
static_assert(2 * image_count == tail_image_textures, "a tail and its head each take a texture name");
constexpr int max_outline = 64;
constexpr int tail_rings = 40;  // rings 0.025 of the tail apart, the last at its end
// Points that follow how the tail's picture moves: the centre and four points of the rim of each
// imaged ring.
constexpr int drift_samples = 5 * tail_rings;

struct rect {
    float x0, y0, x1, y1;
    bool empty() const { return !(x1 > x0 && y1 > y0); }
    float area() const { return empty() ? 0 : (x1 - x0) * (y1 - y0); }
};
rect intersect(const rect& a, const rect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

struct tail_image {
    OGL_offscreen target;
    int object = -1;
    bool valid = false;
    // The segments it holds: first..last-1 (the last ring is `last`).
    int first = fresh_segments, last = tail_rings;
    // What it was drawn from.
    std::array<float, 16> projection{};
    std::array<int, 4> viewport{};
    float rotation[9] = {};  // world to eye (rows)
    float eye_from_comet[3] = {};
    float radius = 0;
    float sun[2] = {};
    int texture_option = 0;
    std::uint32_t generation = 0;
    double time = 0;
    float near_distance = 0, far_distance = 0, plane_distance = 0;
    // The image's rectangle: window pixels and the view's tangents at its edges.
    int x0 = 0, y0 = 0, w = 0, h = 0;
    float tan_x0 = 0, tan_x1 = 0, tan_y0 = 0, tan_y1 = 0;
    float s1 = 1, t1 = 1;  // texture coordinates of its far corner (it fills part of the texture)
    // The part of it the tail can cover: a convex outline, each corner's view tangents and
    // texture coordinates (none: the whole rectangle).
    std::array<std::array<float, 4>, max_outline> outline{};
    int outline_count = 0;
    // Points of the tail (relative to the comet) where its image was drawn, the points of the
    // image's plane in front of them seen from that eye, and the window pixels of both then.
    std::array<std::array<float, 3>, drift_samples> tail_point{}, plane_point{};
    std::array<std::array<float, 2>, drift_samples> window_point{};
    int sample_count = 0;
    float coverage = 1;  // share of the view its outline covers
    tail_image_drift drift{};  // this frame's, against the view it was drawn from
    int frames_used = 0;
    int rest = 0;       // frames left to draw afresh
    int rest_span = 0;  // how long the next rest lasts
    long last_frame = -1;
    // This frame's plan, made by prepare_tail_images.
    long planned_frame = -1;
    bool use = false;        // laid over from the image
    bool built_now = false;  // drawn into it this frame
    float corners[4][3] = {};
    rect mixed{};  // where the rest is drawn afresh (round bodies among its depths)
    std::array<bool, tail_rings> crosses_mixed{};  // the segments (between two rings) that reach it
};
std::array<tail_image, image_count> images;
// The heads' images: the first segments of the tail of the comet of the same slot in `images`.
std::array<tail_image, image_count> heads;
long frame_counter = 0;


void transform(const float m[16], const float p[3], float out[4]) {
    for (int r = 0; r < 4; ++r) out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}

// What the current frame knows of a tail: where it shows and how far it lies.
struct tail_bounds {
    bool usable = false;  // every bound point in front of the eye, far enough
    rect screen{};        // window pixels
    std::array<rect, tail_rings + 1> ring{};  // where each ring shows
    // The points that bound it on the screen (window pixels): its outline is within their hull.
    std::array<std::array<float, 2>, (tail_rings + 1) * 24> points{};
    int point_count = 0;
    float near_distance = 0, far_distance = 0;
};

float length3(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The imaged part of the tail of radius r as the renderer draws it: rings every 0.025 of its
// length from ring `first` to ring `last`, each within a circle of 90 r u + 0.1 r about the axis (the
// outer shell plus the wobble of its centre) and 0.1 r of its plane. `tail_mv` maps the tail's
// frame to the eye's.
tail_bounds bound_tail(float r, const float tail_mv[16], const float P[16], const int vp[4], int first, int last) {
    tail_bounds b;
    const float L = 1000 * r;
    b.screen = {1e30f, 1e30f, -1e30f, -1e30f};
    b.near_distance = 1e30f;
    b.far_distance = 0;
    const int rings = last;
    constexpr float chord = 1.0353f;  // 1 / cos 15 degrees: the circle through 12 samples' edges
    auto ring_radius = [&](float u) { return (90 * r * u + 0.15f * r) * chord; };
    auto ring_z = [&](float u) { return 10 * r - L * u * u; };
    for (int j = first; j <= rings; ++j) {
        const float u = 0.025f * static_cast<float>(j);
        const float rho = ring_radius(u);
        rect& ring = b.ring[static_cast<std::size_t>(j)];
        ring = {1e30f, 1e30f, -1e30f, -1e30f};
        for (int side = -1; side <= 1; side += 2) {
            const float z = ring_z(u) + 0.12f * r * static_cast<float>(side);
            for (int a = 0; a < 360; a += 30) {
                const float rad = static_cast<float>(a) * 3.14159265f / 180;
                const float p[3] = {rho * std::sin(rad), rho * std::cos(rad), z};
                float e[4], c[4];
                transform(tail_mv, p, e);
                const float* pr = P;
                for (int k = 0; k < 4; ++k) c[k] = pr[k] * e[0] + pr[4 + k] * e[1] + pr[8 + k] * e[2] + pr[12 + k] * e[3];
                if (!(c[3] > 1)) return b;  // behind or at the eye: no planar image holds it
                const float wx = static_cast<float>(vp[0]) + (c[0] / c[3] + 1) * 0.5f * static_cast<float>(vp[2]);
                const float wy = static_cast<float>(vp[1]) + (c[1] / c[3] + 1) * 0.5f * static_cast<float>(vp[3]);
                b.screen.x0 = std::min(b.screen.x0, wx);
                b.screen.x1 = std::max(b.screen.x1, wx);
                b.screen.y0 = std::min(b.screen.y0, wy);
                b.screen.y1 = std::max(b.screen.y1, wy);
                ring = {std::min(ring.x0, wx), std::min(ring.y0, wy), std::max(ring.x1, wx), std::max(ring.y1, wy)};
                if (b.point_count < static_cast<int>(b.points.size())) b.points[static_cast<std::size_t>(b.point_count++)] = {wx, wy};
                b.far_distance = std::max(b.far_distance, length3(e));
            }
        }
        // The nearest point of the segment to the next ring lies within the sphere round both.
        if (j < rings) {
            const float u1 = u + 0.025f;
            const float z0 = ring_z(u), z1 = ring_z(u1);
            const float half = 0.5f * std::fabs(z0 - z1) + 0.12f * r;
            const float rho_max = std::max(rho, ring_radius(u1));
            const float c[3] = {0, 0, 0.5f * (z0 + z1)};
            float e[4];
            transform(tail_mv, c, e);
            b.near_distance = std::min(b.near_distance, length3(e) - std::sqrt(half * half + rho_max * rho_max));
        }
    }
    b.usable = std::isfinite(b.near_distance) && b.near_distance > min_tail_distance && std::isfinite(b.far_distance);
    return b;
}

// Tangents of the view at window pixel column x and row y, from the projection (a frustum).
float tangent_x(float x, const float P[16], const int vp[4]) {
    const float ndc = 2 * (x - static_cast<float>(vp[0])) / static_cast<float>(vp[2]) - 1;
    return (ndc + P[8]) / P[0];
}
float tangent_y(float y, const float P[16], const int vp[4]) {
    const float ndc = 2 * (y - static_cast<float>(vp[1])) / static_cast<float>(vp[3]) - 1;
    return (ndc + P[9]) / P[5];
}

void eye_of(const float M[16], float out[3]) {
    // M = R T(-E): E = -R^T t.
    for (int i = 0; i < 3; ++i) out[i] = -(M[i * 4 + 0] * M[12] + M[i * 4 + 1] * M[13] + M[i * 4 + 2] * M[14]);
}

// The image's quad in world axes, corners in the order (x0, y0), (x1, y0), (x1, y1), (x0, y1).
void quad_corners(const tail_image& im, const float comet[3], float out[4][3]) {
    const float tx[4] = {im.tan_x0, im.tan_x1, im.tan_x1, im.tan_x0};
    const float ty[4] = {im.tan_y0, im.tan_y0, im.tan_y1, im.tan_y1};
    const float D = im.plane_distance;
    for (int k = 0; k < 4; ++k) {
        const float c[3] = {tx[k] * D, ty[k] * D, -D};
        for (int i = 0; i < 3; ++i) {
            // Eye axes to world: the transpose of the rows.
            const float v = im.rotation[i] * c[0] + im.rotation[3 + i] * c[1] + im.rotation[6 + i] * c[2];
            out[k][i] = comet[i] + im.eye_from_comet[i] + v;
        }
    }
}

bool project(const float P[16], const float M[16], const int vp[4], const float p[3], float& wx, float& wy) {
    float e[4], c[4];
    transform(M, p, e);
    for (int k = 0; k < 4; ++k) c[k] = P[k] * e[0] + P[4 + k] * e[1] + P[8 + k] * e[2] + P[12 + k] * e[3];
    if (!(c[3] > 0)) return false;
    wx = static_cast<float>(vp[0]) + (c[0] / c[3] + 1) * 0.5f * static_cast<float>(vp[2]);
    wy = static_cast<float>(vp[1]) + (c[1] / c[3] + 1) * 0.5f * static_cast<float>(vp[3]);
    return true;
}

// Whether the convex quadrilateral q (counter-clockwise or clockwise) holds point (x, y).
bool inside(const float q[4][2], float x, float y) {
    float sign = 0;
    for (int k = 0; k < 4; ++k) {
        const float* a = q[k];
        const float* b = q[(k + 1) % 4];
        const float c = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
        if (c == 0) continue;
        if (sign == 0) sign = c;
        else if ((c > 0) != (sign > 0)) return false;
    }
    return true;
}

// The bodies drawn before the tail that lie among its depths: there the tail shows partly in front
// of them and partly behind, which one image cannot hold. The rectangle (window pixels) that holds
// every such body where it overlaps the tail; empty when none does.
rect mixed_depth_region(const float M[16], const float P[16], const int vp[4], const float eye[3], const rect& tail,
                        float front_limit, float back_limit) {
    rect region{1e30f, 1e30f, -1e30f, -1e30f};
    const float f_px = std::fabs(P[5]) * 0.5f * static_cast<float>(vp[3]);
    const int count = std::clamp(world_object_count, 0, capacity::world_objects);
    for (int i = 0; i < count; ++i) {
        const WorldObject& o = world_objects[i];
        if (o.kind != OBJ_ASTEROID && o.kind != OBJ_COMET) continue;
        const float d[3] = {o.pos[0] - eye[0], o.pos[1] - eye[1], o.pos[2] - eye[2]};
        const float dist = length3(d);
        if (!(dist < body_draw_radii * o.radius)) continue;
        const float bound = 1.3f * std::max({o.radius, o.half_size[0], o.half_size[1], o.half_size[2]});
        if (dist + bound < front_limit || dist - bound > back_limit) continue;
        float e[4];
        transform(M, o.pos, e);
        const float depth = -e[2];
        if (!(depth > bound)) {  // around the eye: it may cover anything
            region = tail;
            continue;
        }
        float wx, wy;
        if (!project(P, M, vp, o.pos, wx, wy)) continue;
        const float rad = 1.2f * bound * f_px / (depth - bound) + 2;
        const rect body = intersect({wx - rad, wy - rad, wx + rad, wy + rad}, tail);
        if (body.empty()) continue;
        region = {std::min(region.x0, body.x0), std::min(region.y0, body.y0), std::max(region.x1, body.x1),
                  std::max(region.y1, body.y1)};
    }
    return region;
}

tail_image* image_for(int object) {
    for (tail_image& im : images)
        if (im.object == object) return &im;
    // A free one, else the one least recently drawn.
    tail_image* taken = &images[0];
    for (tail_image& im : images) {
        if (im.object < 0) {
            taken = &im;
            break;
        }
        if (im.last_frame < taken->last_frame) taken = &im;
    }
    taken->valid = false;
    taken->object = object;
    taken->rest = taken->rest_span = 0;
    tail_image& head = heads[static_cast<std::size_t>(taken - images.data())];
    head.valid = false;
    head.object = object;
    head.first = 0;
    head.last = fresh_segments;
    return taken;
}

// The convex hull of the points grown by `grow` pixels each way and cut to `clip`, in window
// pixels and counter-clockwise; empty when it has more corners than `out` holds.
int outline_of(const tail_bounds& b, float grow, const rect& clip, std::array<std::array<float, 2>, max_outline>& out) {
    std::vector<std::array<float, 2>> pts;
    pts.reserve(static_cast<std::size_t>(b.point_count) * 4);
    for (int i = 0; i < b.point_count; ++i) {
        const auto& p = b.points[static_cast<std::size_t>(i)];
        for (const float dx : {-grow, grow})
            for (const float dy : {-grow, grow}) pts.push_back({p[0] + dx, p[1] + dy});
    }
    std::sort(pts.begin(), pts.end());
    auto cross = [](const std::array<float, 2>& o, const std::array<float, 2>& a, const std::array<float, 2>& c) {
        return (a[0] - o[0]) * (c[1] - o[1]) - (a[1] - o[1]) * (c[0] - o[0]);
    };
    std::vector<std::array<float, 2>> hull(2 * pts.size() + 1);
    std::size_t k = 0;
    for (const auto& p : pts) {  // lower chain, then upper
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    for (std::size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    hull.resize(k > 0 ? k - 1 : 0);
    // Cut to the rectangle, one edge at a time.
    auto cut = [](std::vector<std::array<float, 2>>& poly, int axis, float limit, bool keep_above) {
        std::vector<std::array<float, 2>> kept;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const auto& a = poly[i];
            const auto& c = poly[(i + 1) % poly.size()];
            const bool a_in = keep_above ? a[static_cast<std::size_t>(axis)] >= limit : a[static_cast<std::size_t>(axis)] <= limit;
            const bool c_in = keep_above ? c[static_cast<std::size_t>(axis)] >= limit : c[static_cast<std::size_t>(axis)] <= limit;
            if (a_in) kept.push_back(a);
            if (a_in != c_in) {
                const float t = (limit - a[static_cast<std::size_t>(axis)]) /
                                (c[static_cast<std::size_t>(axis)] - a[static_cast<std::size_t>(axis)]);
                kept.push_back({a[0] + t * (c[0] - a[0]), a[1] + t * (c[1] - a[1])});
            }
        }
        poly = std::move(kept);
    };
    cut(hull, 0, clip.x0, true);
    cut(hull, 0, clip.x1, false);
    cut(hull, 1, clip.y0, true);
    cut(hull, 1, clip.y1, false);
    if (hull.size() < 3 || hull.size() > out.size()) return 0;
    std::copy(hull.begin(), hull.end(), out.begin());
    return static_cast<int>(hull.size());
}

// A point of the tail's own frame turned into world axes (relative to the comet), as the tail is
// drawn: heading by the sun's first angle, then pitch by its second.
void tail_to_world(const float v[3], float out[3]) {
    constexpr float rad = 3.14159265f / 180;
    const float sh = std::sin(-sun_angles[0] * rad), ch = std::cos(-sun_angles[0] * rad);
    const float sp = std::sin(sun_angles[1] * rad), cp = std::cos(sun_angles[1] * rad);
    const float y = cp * v[1] - sp * v[2], z = sp * v[1] + cp * v[2];
    out[0] = ch * v[0] + sh * z;
    out[1] = y;
    out[2] = -sh * v[0] + ch * z;
}

// The drift samples of a new image: the imaged rings' centres and rims, where the plane holds
// them, and where both were drawn (the image's eye and axes must be set).
void sample_drift_points(tail_image& im, const WorldObject& comet, const float P[16], const int vp[4]) {
    const float r = comet.radius, L = 1000 * r;
    const float* axis = &im.rotation[6];  // the view's backward axis in world axes
    float M[16];  // the image's model-view
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) M[k * 4 + i] = im.rotation[i * 3 + k];
    M[3] = M[7] = M[11] = 0, M[15] = 1;
    // M = R T(-E): the rows of R times -E.
    for (int i = 0; i < 3; ++i) {
        float t = 0;
        for (int k = 0; k < 3; ++k) t -= im.rotation[i * 3 + k] * (comet.pos[k] + im.eye_from_comet[k]);
        M[12 + i] = t;
    }
    int n = 0;
    for (int j = im.first; j <= im.last && n + 5 <= drift_samples; ++j) {
        const float u = 0.025f * static_cast<float>(j);
        const float rho = 90 * r * u;
        const float z = 10 * r - L * u * u;
        const float local[5][3] = {{0, 0, z}, {rho, 0, z}, {-rho, 0, z}, {0, rho, z}, {0, -rho, z}};
        for (const auto& v : local) {
            float rel[3];
            tail_to_world(v, rel);
            // Depth along the view axis from the image's eye, and the plane's point on that ray.
            float from_eye[3];
            for (int k = 0; k < 3; ++k) from_eye[k] = rel[k] - im.eye_from_comet[k];
            const float depth = -(from_eye[0] * axis[0] + from_eye[1] * axis[1] + from_eye[2] * axis[2]);
            if (!(depth > 1)) continue;
            auto& tp = im.tail_point[static_cast<std::size_t>(n)];
            auto& pp = im.plane_point[static_cast<std::size_t>(n)];
            for (int k = 0; k < 3; ++k) {
                tp[static_cast<std::size_t>(k)] = rel[k];
                pp[static_cast<std::size_t>(k)] = im.eye_from_comet[k] + from_eye[k] * im.plane_distance / depth;
            }
            float world[3], wx, wy;
            for (int k = 0; k < 3; ++k) world[k] = comet.pos[k] + rel[k];
            if (!project(P, M, vp, world, wx, wy)) continue;
            im.window_point[static_cast<std::size_t>(n)] = {wx, wy};
            ++n;
        }
    }
    im.sample_count = n;
}

// Draws the tail into the image from the current eye, over window pixels `area`.
// The image covers `cover_x` and `cover_y` pixels beyond the view on each side.
bool build(tail_image& im, int object, const rect& area, float cover_x, float cover_y, const float M[16],
           const float P[16], const int vp[4], const tail_bounds& b, const WorldObject& comet,
           void (*draw_tail)(int, int, int)) {
    const bool head = &im >= heads.data() && &im < heads.data() + heads.size();
    const int slot = head ? image_count + static_cast<int>(&im - heads.data()) : static_cast<int>(&im - images.data());
    const int full_w = static_cast<int>(std::ceil(static_cast<float>(vp[2]) + 2 * cover_x)) + 4;
    const int full_h = static_cast<int>(std::ceil(static_cast<float>(vp[3]) + 2 * cover_y)) + 4;
    if (!OGL_offscreen_prepare(im.target, OGL_first_offscreen_texture + slot, full_w, full_h)) return false;
    im.x0 = static_cast<int>(std::floor(area.x0));
    im.y0 = static_cast<int>(std::floor(area.y0));
    im.w = std::min(static_cast<int>(std::ceil(area.x1)) - im.x0, full_w);
    im.h = std::min(static_cast<int>(std::ceil(area.y1)) - im.y0, full_h);
    if (im.w < 1 || im.h < 1) return false;

    // The scene's projection narrowed to the image's pixels: pixel (i, j) of the image is window
    // pixel (x0 + i, y0 + j), drawn exactly as the window would draw it.
    const float sx = static_cast<float>(vp[2]) / static_cast<float>(im.w);
    const float sy = static_cast<float>(vp[3]) / static_cast<float>(im.h);
    const float tx = (2 * static_cast<float>(vp[0] - im.x0) + static_cast<float>(vp[2])) / static_cast<float>(im.w) - 1;
    const float ty = (2 * static_cast<float>(vp[1] - im.y0) + static_cast<float>(vp[3])) / static_cast<float>(im.h) - 1;
    float narrowed[16];
    for (int c = 0; c < 4; ++c) {
        narrowed[c * 4 + 0] = sx * P[c * 4 + 0] + tx * P[c * 4 + 3];
        narrowed[c * 4 + 1] = sy * P[c * 4 + 1] + ty * P[c * 4 + 3];
        narrowed[c * 4 + 2] = P[c * 4 + 2];
        narrowed[c * 4 + 3] = P[c * 4 + 3];
    }
    GLfloat clear_colour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_colour);
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);

    OGL_offscreen_begin(im.target);
    glViewport(0, 0, im.w, im.h);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(narrowed);
    glMatrixMode(GL_MODELVIEW);
    // Clear what the quad samples: the image and a texel round it.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, std::min(im.w + 1, full_w), std::min(im.h + 1, full_h));
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, im.w, im.h);
    // The tail's state: textured, blended, two-sided; depth does not matter (the image has none).
    set_gl_state(1, 1, 3, 5, 8, 11);
    OGL_bind_tex(TEX_COMET_TAIL, 0);
    const bool culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    OGL_blend_accumulate();
    glLoadMatrixf(M);
    draw_tail(object, im.first, im.last == tail_rings ? comet_tail_segments : im.last);
    OGL_blend_default();
    if (culling) glEnable(GL_CULL_FACE);
    if (!scissor) glDisable(GL_SCISSOR_TEST);
    OGL_offscreen_end();
    glClearColor(clear_colour[0], clear_colour[1], clear_colour[2], clear_colour[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(P);
    glMatrixMode(GL_MODELVIEW);
    glViewport(vp[0], vp[1], vp[2], vp[3]);

    std::copy(P, P + 16, im.projection.begin());
    std::copy(vp, vp + 4, im.viewport.begin());
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) im.rotation[i * 3 + k] = M[k * 4 + i];
    float eye[3];
    eye_of(M, eye);
    for (int i = 0; i < 3; ++i) im.eye_from_comet[i] = eye[i] - comet.pos[i];
    im.radius = comet.radius;
    im.sun[0] = sun_angles[0];
    im.sun[1] = sun_angles[1];
    im.texture_option = last_texture_option;
    im.generation = world_generation;
    im.time = sim_time;
    im.near_distance = b.near_distance;
    im.far_distance = b.far_distance;
    // The plane through the tail that parallax moves least: at the harmonic mean of its depths.
    im.plane_distance = 2 / (1 / b.near_distance + 1 / b.far_distance);
    sample_drift_points(im, comet, P, vp);
    im.tan_x0 = tangent_x(static_cast<float>(im.x0), P, vp);
    im.tan_x1 = tangent_x(static_cast<float>(im.x0 + im.w), P, vp);
    im.tan_y0 = tangent_y(static_cast<float>(im.y0), P, vp);
    im.tan_y1 = tangent_y(static_cast<float>(im.y0 + im.h), P, vp);
    im.s1 = static_cast<float>(im.w) / static_cast<float>(full_w);
    // Laid over only where the tail can be (the rest of the image is empty): a tail crossing the
    // view covers half of its rectangle.
    std::array<std::array<float, 2>, max_outline> hull;
    const rect image_rect = {static_cast<float>(im.x0), static_cast<float>(im.y0), static_cast<float>(im.x0 + im.w),
                             static_cast<float>(im.y0 + im.h)};
    im.outline_count = outline_of(b, 2, image_rect, hull);
    {
        // The share of the view the tail can cover: the hull cut to the view.
        std::array<std::array<float, 2>, max_outline> shown;
        const rect view = {static_cast<float>(vp[0]), static_cast<float>(vp[1]), static_cast<float>(vp[0] + vp[2]),
                           static_cast<float>(vp[1] + vp[3])};
        const int n = outline_of(b, 0, view, shown);
        float area = 0;
        for (int k = 0; k < n; ++k) {
            const auto& a = shown[static_cast<std::size_t>(k)];
            const auto& c = shown[static_cast<std::size_t>((k + 1) % n)];
            area += a[0] * c[1] - c[0] * a[1];
        }
        im.coverage = n >= 3 ? std::clamp(0.5f * std::fabs(area) / view.area(), 0.0f, 1.0f) : 1.0f;
    }
    for (int k = 0; k < im.outline_count; ++k) {
        const auto& p = hull[static_cast<std::size_t>(k)];
        im.outline[static_cast<std::size_t>(k)] = {tangent_x(p[0], P, vp), tangent_y(p[1], P, vp),
                                                   (p[0] - image_rect.x0) / static_cast<float>(full_w),
                                                   (p[1] - image_rect.y0) / static_cast<float>(full_h)};
    }
    im.t1 = static_cast<float>(im.h) / static_cast<float>(full_h);
    im.valid = true;
    im.frames_used = 0;
    return true;
}

// Whether a drift leaves the picture where the head's image holds it.
bool held_still(const tail_image_drift& d) {
    return d.shift_pixels + 2 * d.parallax_pixels <= head_still_pixels && d.flow <= head_still_flow;
}

// A point of the image's plane, from its view tangents at the image's eye, in world axes.
void on_plane(const tail_image& im, const float comet[3], float tx, float ty, float out[3]) {
    const float D = im.plane_distance;
    const float c[3] = {tx * D, ty * D, -D};
    for (int i = 0; i < 3; ++i)
        out[i] = comet[i] + im.eye_from_comet[i] + im.rotation[i] * c[0] + im.rotation[3 + i] * c[1] +
                 im.rotation[6 + i] * c[2];
}

// Whether the image still gives the tail as drawing it afresh would, seen from this frame's
// camera; fills the quad's window corners when it does.
bool still_matches(tail_image& im, const WorldObject& comet, const float M[16], const float P[16],
                   const int vp[4], const tail_bounds& b, float corners[4][3]) {
    // An image of another context (a test's, or before the window was made again) is not there.
    if (!im.valid || !im.target.framebuffer || im.target.context != glXGetCurrentContext()) return false;
    if (!std::equal(P, P + 16, im.projection.begin()) || !std::equal(vp, vp + 4, im.viewport.begin())) return false;
    if (im.radius != comet.radius || im.sun[0] != sun_angles[0] || im.sun[1] != sun_angles[1] ||
        im.texture_option != last_texture_option || im.generation != world_generation)
        return false;
    tail_image_drift& drift = im.drift;
    drift = {};
    drift.flow = std::fabs(sim_time - im.time) * 500 / (1000 * static_cast<double>(comet.radius));
    drift.coverage = im.coverage;
    // How far the image's picture has moved on the screen since it was drawn (the plane's points),
    // and how far the tail's own points now stand from where the image shows them, on average
    // over the points that showed.
    int counted = 0;
    for (int k = 0; k < im.sample_count; ++k) {
        const auto& was = im.window_point[static_cast<std::size_t>(k)];
        if (!(was[0] >= static_cast<float>(vp[0]) && was[0] <= static_cast<float>(vp[0] + vp[2]) &&
              was[1] >= static_cast<float>(vp[1]) && was[1] <= static_cast<float>(vp[1] + vp[3])))
            continue;
        float plane[3], tail[3], px, py, tx, ty;
        for (int i = 0; i < 3; ++i) {
            plane[i] = comet.pos[i] + im.plane_point[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
            tail[i] = comet.pos[i] + im.tail_point[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
        }
        if (!project(P, M, vp, plane, px, py) || !project(P, M, vp, tail, tx, ty)) return false;
        drift.shift_pixels += std::hypot(px - was[0], py - was[1]);
        drift.parallax_pixels += std::hypot(tx - px, ty - py);
        ++counted;
    }
    if (counted > 0) {
        drift.shift_pixels /= static_cast<float>(counted);
        drift.parallax_pixels /= static_cast<float>(counted);
    }
    drift.expected_percent = tail_image_expected_percent(drift);
    if (im.first == 0 ? !held_still(drift) : !(drift.expected_percent <= tail_impostor_limit.expected_percent))
        return false;
    // What shows of the tail must lie inside the quad, a pixel in from its edges.
    quad_corners(im, comet.pos, corners);
    float q[4][2];
    for (int k = 0; k < 4; ++k)
        if (!project(P, M, vp, corners[k], q[k][0], q[k][1])) return false;
    const rect view = {static_cast<float>(vp[0]), static_cast<float>(vp[1]), static_cast<float>(vp[0] + vp[2]),
                       static_cast<float>(vp[1] + vp[3])};
    const rect shown = intersect(b.screen, view);
    if (shown.empty()) return true;
    float cx = 0, cy = 0;
    for (auto& p : q) cx += p[0] / 4, cy += p[1] / 4;
    float shrunk[4][2];
    for (int k = 0; k < 4; ++k) {
        const float dx = q[k][0] - cx, dy = q[k][1] - cy;
        const float len = std::sqrt(dx * dx + dy * dy);
        const float keep = len > 2 ? (len - 1.5f) / len : 0;
        shrunk[k][0] = cx + dx * keep;
        shrunk[k][1] = cy + dy * keep;
    }
    return inside(shrunk, shown.x0, shown.y0) && inside(shrunk, shown.x1, shown.y0) &&
           inside(shrunk, shown.x1, shown.y1) && inside(shrunk, shown.x0, shown.y1);
}

void lay_over(const tail_image& im, const float corners[4][3], const float comet[3]) {
    set_gl_state(1, 1, 3, 5, 8, 11);
    OGL_bind_tex(im.target.texture, 0);
    OGL_blend_premultiplied();
    glColor4f(1, 1, 1, 1);
    if (im.outline_count >= 3) {
        glBegin(GL_POLYGON);
        for (int k = 0; k < im.outline_count; ++k) {
            const auto& o = im.outline[static_cast<std::size_t>(k)];
            float p[3];
            on_plane(im, comet, o[0], o[1], p);
            glTexCoord2f(o[2], o[3]);
            glVertex3fv(p);
        }
        glEnd();
    } else {
        const float st[4][2] = {{0, 0}, {im.s1, 0}, {im.s1, im.t1}, {0, im.t1}};
        glBegin(GL_QUADS);
        for (int k = 0; k < 4; ++k) {
            glTexCoord2fv(st[k]);
            glVertex3fv(corners[k]);
        }
        glEnd();
    }
    OGL_blend_default();
}

// The tail's frame of comet `object` in the eye's axes, as draw_tail places it.
void tail_frame(const WorldObject& comet, const float M[16], float tail_mv[16]) {
    glPushMatrix();
    glLoadMatrixf(M);
    glTranslatef(comet.pos[0], comet.pos[1], comet.pos[2]);
    glRotatef(-sun_angles[0], 0, 1, 0);
    glRotatef(sun_angles[1], 1, 0, 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, tail_mv);
    glPopMatrix();
}

// Decides whether image `im` of comet `object`'s tail is laid over this frame, drawing it now
// when it needs drawing and `may_build` allows.
void plan_part(tail_image& im, int object, const float M[16], const float P[16], const int vp[4],
               const float tail_mv[16], bool may_build, void (*draw_tail)(int object, int first, int end)) {
    const WorldObject& comet = world_objects[object];
    const bool head = im.first == 0;
    const tail_bounds b = bound_tail(comet.radius, tail_mv, P, vp, im.first, im.last);
    im.last_frame = frame_counter;
    im.planned_frame = frame_counter;
    im.use = false;
    im.built_now = false;
    if (!b.usable) {
        im.valid = false;
        return;
    }
    const rect view = {static_cast<float>(vp[0]), static_cast<float>(vp[1]), static_cast<float>(vp[0] + vp[2]),
                       static_cast<float>(vp[1] + vp[3])};
    const rect shown = intersect(b.screen, view);
    if (shown.empty()) return;
    float eye[3];
    eye_of(M, eye);

    if (!still_matches(im, comet, M, P, vp, b, im.corners)) {
        if (!head && im.valid && im.frames_used < frames_worth_an_image) {  // the eye is moving on
            im.rest_span = std::clamp(2 * im.rest_span, rest_frames, longest_rest);
            im.rest = im.rest_span;
        }
        im.valid = false;
        if (im.rest > 0) {
            --im.rest;
            return;
        }
        if (!may_build) return;
        const float mx = head ? head_cover_pixels : cover_margin * static_cast<float>(vp[2]);
        const float my = head ? head_cover_pixels : cover_margin * static_cast<float>(vp[3]);
        const rect cover = {view.x0 - mx, view.y0 - my, view.x1 + mx, view.y1 + my};
        const rect area = intersect({b.screen.x0 - 2, b.screen.y0 - 2, b.screen.x1 + 2, b.screen.y1 + 2}, cover);
        if (!build(im, object, area, mx, my, M, P, vp, b, comet, draw_tail)) return;
        quad_corners(im, comet.pos, im.corners);
        im.built_now = true;
    }
    // Bodies among the tail's depths: the quad's own depths reach from the nearer of the tail and
    // the plane to the farther of the tail and the quad's far corners.
    float quad_far = 0;
    for (auto& c : im.corners) {
        const float d[3] = {c[0] - eye[0], c[1] - eye[1], c[2] - eye[2]};
        quad_far = std::max(quad_far, length3(d));
    }
    const float margin = 0.02f * im.near_distance;
    const float front = std::min(im.near_distance, im.plane_distance) - margin;
    const float back = std::max(im.far_distance, quad_far) + margin;
    im.mixed = mixed_depth_region(M, P, vp, eye, shown, front, back);
    if (im.mixed.area() > 0.25f * shown.area()) return;
    // A segment lies within the hull of its two rings.
    for (int k = im.first; k < im.last; ++k) {
        const rect& a = b.ring[static_cast<std::size_t>(k)];
        const rect& c = b.ring[static_cast<std::size_t>(k + 1)];
        const rect hull = {std::min(a.x0, c.x0) - 1, std::min(a.y0, c.y0) - 1, std::max(a.x1, c.x1) + 1,
                           std::max(a.y1, c.y1) + 1};
        im.crosses_mixed[static_cast<std::size_t>(k)] = !intersect(hull, im.mixed).empty();
    }
    if (++im.frames_used >= frames_worth_an_image) im.rest_span = 0;
    im.use = true;
}

// Decides how comet `object`'s tail is drawn this frame, drawing its images now when they need it.
void plan_tail(int object, const float M[16], const float P[16], const int vp[4],
               void (*draw_tail)(int object, int first, int end)) {
    GLfloat tail_mv[16];
    tail_frame(world_objects[object], M, tail_mv);
    tail_image& body = *image_for(object);
    tail_image& head = heads[static_cast<std::size_t>(&body - images.data())];
    plan_part(body, object, M, P, vp, tail_mv, true, draw_tail);
    // The head's image is drawn only once the view has held still since the rest's image was
    // drawn: in flight it would hardly ever be laid over.
    const bool still = body.use && !body.built_now && held_still(body.drift);
    if (body.use) plan_part(head, object, M, P, vp, tail_mv, still, draw_tail);
    else head.use = false;
}

}  // namespace

void prepare_tail_images(const float scene_matrix[16], void (*draw_tail)(int object, int first, int end)) {
    ++frame_counter;
    if (!tail_impostors_enabled || !rendering_to_pixels() || !OGL_offscreen_available()) return;
    GLfloat P[16];
    GLint vp[4];
    glGetFloatv(GL_PROJECTION_MATRIX, P);
    glGetIntegerv(GL_VIEWPORT, vp);
    if (!(P[11] < 0) || vp[2] < 1 || vp[3] < 1) return;  // not a perspective view
    const int count = std::clamp(world_object_count, 0, capacity::world_objects);
    for (int i = 0; i < count; ++i) {
        const WorldObject& o = world_objects[i];
        if (o.kind == OBJ_COMET && sphere_visible(o.pos, 1010 * o.radius)) plan_tail(i, scene_matrix, P, vp, draw_tail);
    }
}

namespace {

// Lays image `im` over the tail of comet `object`, drawing its segments afresh round the bodies
// among their depths.
void lay_over_part(const tail_image& im, int object, void (*draw_tail)(int object, int first, int end)) {
    const int* vp = im.viewport.data();
    const rect& mixed = im.mixed;
    if (mixed.empty()) {
        lay_over(im, im.corners, world_objects[object].pos);
        return;
    }
    // The image everywhere but round those bodies, and the rest drawn afresh there.
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
    glEnable(GL_SCISSOR_TEST);
    const int ex0 = static_cast<int>(std::floor(mixed.x0)), ey0 = static_cast<int>(std::floor(mixed.y0));
    const int ex1 = static_cast<int>(std::ceil(mixed.x1)), ey1 = static_cast<int>(std::ceil(mixed.y1));
    const int bands[4][4] = {{vp[0], vp[1], vp[2], ey0 - vp[1]},
                             {vp[0], ey1, vp[2], vp[1] + vp[3] - ey1},
                             {vp[0], ey0, ex0 - vp[0], ey1 - ey0},
                             {ex1, ey0, vp[0] + vp[2] - ex1, ey1 - ey0}};
    for (const auto& s : bands) {
        if (s[2] <= 0 || s[3] <= 0) continue;
        glScissor(s[0], s[1], s[2], s[3]);
        lay_over(im, im.corners, world_objects[object].pos);
    }
    set_gl_state(1, 1, 3, 5, 8, 11);
    OGL_bind_tex(TEX_COMET_TAIL, 0);
    glScissor(ex0, ey0, ex1 - ex0, ey1 - ey0);
    // Only the segments that reach the region, in their order (the others leave it as it is).
    for (int k = im.first; k < im.last;) {
        if (!im.crosses_mixed[static_cast<std::size_t>(k)]) {
            ++k;
            continue;
        }
        int end = k;
        while (end < im.last && im.crosses_mixed[static_cast<std::size_t>(end)]) ++end;
        draw_tail(object, k, end == tail_rings ? comet_tail_segments : end);
        k = end;
    }
    if (!scissor) glDisable(GL_SCISSOR_TEST);
}

}  // namespace

bool draw_tail_from_image(int object, void (*draw_tail)(int object, int first, int end)) {
    tail_image* found = nullptr;
    for (tail_image& im : images)
        if (im.object == object && im.planned_frame == frame_counter && im.use) found = &im;
    if (!found) {
        ++tail_impostor_stats.direct;
        return false;
    }
    tail_image& im = *found;
    tail_image& head = heads[static_cast<std::size_t>(found - images.data())];
    im.use = false;
    if (im.built_now) ++tail_impostor_stats.built;
    else ++tail_impostor_stats.reused;
    // The tip of the tail first, afresh or from its own image, the rest from the image over it:
    // the order it is drawn in.
    if (head.use && head.object == object && head.planned_frame == frame_counter) {
        ++tail_impostor_stats.head_laid_over;
        lay_over_part(head, object, draw_tail);
    } else {
        draw_tail(object, 0, fresh_segments);
    }
    head.use = false;
    lay_over_part(im, object, draw_tail);
    set_gl_state(1, 1, 3, 5, 8, 11);
    OGL_bind_tex(TEX_COMET_TAIL, 0);
    return true;
}

tail_image_drift tail_image_drift_of(int object) {
    for (const tail_image& im : images)
        if (im.object == object && im.planned_frame == frame_counter) return im.drift;
    return {};
}

float tail_image_expected_percent(const tail_image_drift& d) {
    // Fitted to the sweep over the three authored ships, views 900 and 909, with some to spare:
    // per pixel of movement (a tail's point standing off counts twice, the picture blurring where
    // it stood) 19 % of the tail's share, and per square tail length of flow 9e6 % of it.
    const double flow = d.flow;
    return d.coverage * (19 * (d.shift_pixels + 2 * d.parallax_pixels) + static_cast<float>(9e6 * flow * flow));
}

void reset_tail_impostors() {
    for (auto* set : {&images, &heads})
        for (tail_image& im : *set) {
            im.valid = false;
            im.object = -1;
            im.rest = im.rest_span = 0;
        }
}
