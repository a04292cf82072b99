// The head-up radar (the ships round the player on a tilted plane of 20 km) and the thruster
// diagram (an arrow for each direction each thruster pushes in, filled by its present force).
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "Astrelle/app_state.h"
#include "Astrelle/hud.h"
#include "Astrelle/trajectory.h"
#include "Common/Graph/hl_graph.h"
#include "Common/Graph/hl_graph_platform.h"

namespace {

constexpr int col_grid = 43, col_blip = 58, col_thrust = 50, col_failed = 51, col_outline = 43;

// The radar plane: 0.015 units per metre, seen from behind and above.
constexpr float radar_scale = 0.015f;
// Grows with e from 0.5 at -10000 to 1 at the player and 1.5 at 10000, so what lies ahead is drawn
// smaller than what lies astern.
float depth_scale(float e) { return (e + 10000.0f) * 0.00005f + 0.5f; }

// Both sides come from design 0, so the frame has to be stored there before the radar or the
// diagram is placed.
float frame_bottom() { return ship_designs[0].hud_frame[2]; }
float frame_top() { return ship_designs[0].hud_frame[3]; }

// Used for both the diagram's extent and its arrow list, so the slots that set the scale are the
// ones that get arrows.
bool is_thruster(int dir) { return dir >= 0 && dir < THRUST_MAIN_FORWARD; }

// Force 150 of thrust 200 gives 0.75, and 250 gives 1. The negated test also turns away a NaN
// thrust, not only zero.
float thrust_share(float force, float thrust) {
    if (!(thrust > 0)) return 0;
    const float f = force / thrust;
    return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
}

// Lines or boxes of one colour in one batch, placed as OGL_line and OGL_fill_rect place them.
class line_batch {
public:
    // glBegin stays open for the object's whole life, so only vertex data may be sent until it is
    // destroyed, and no second batch may be opened meanwhile. The window offset is read once, so
    // the window must not change in between.
    line_batch(int colour, float alpha) : ox_(window_x_offset() + 0.5f), oy_(window_y_offset() + 0.5f) {
        set_gl_state(1, 0, 3, alpha < 0.99f ? 5 : 4, 9, 11);
        OGL_apply_colour(colour, alpha);
        glBegin(GL_LINES);
    }
    ~line_batch() { glEnd(); }
    // A copy would run glEnd a second time for the same glBegin.
    line_batch(const line_batch&) = delete;
    line_batch& operator=(const line_batch&) = delete;
    void add(float x1, float y1, float x2, float y2) const {
        glVertex2f(x1 + ox_, y1 + oy_);
        glVertex2f(x2 + ox_, y2 + oy_);
        if (drawing_recorder != nullptr) OGL_record_line(x1 + ox_, y1 + oy_, x2 + ox_, y2 + oy_);
    }

private:
    float ox_, oy_;
};

class box_batch {
public:
    // Unlike the lines, filled boxes get no half-pixel shift.
    box_batch(int colour, float alpha) : ox_(window_x_offset()), oy_(window_y_offset()) {
        set_gl_state(1, 0, 3, 5, 9, 11);
        OGL_apply_colour(colour, alpha);
        glBegin(GL_QUADS);
    }
    ~box_batch() { glEnd(); }
    box_batch(const box_batch&) = delete;
    box_batch& operator=(const box_batch&) = delete;
    void add(float x, float y, float w, float h) const {
        x += ox_, y += oy_;
        glVertex2f(x, y);
        glVertex2f(x, y + h);
        glVertex2f(x + w, y + h);
        glVertex2f(x + w, y);
    }

private:
    float ox_, oy_;
};

struct radar_point {
    float x, y;
};
// A body-axis point on the radar, in the current window's coordinates.
radar_point on_radar(float v, float h, float e) {
    // panel_x yields logical-screen units but panel_y starts from the frame bottom in window
    // pixels, so each axis needs its own conversion.
    return {HUD_from_centred_x(panel_x(v, e)), HUD_from_window_y(panel_y(h, e))};
}
void radar_line(const line_batch& b, float v1, float h1, float e1, float v2, float h2, float e2) {
    const radar_point p = on_radar(v1, h1, e1), q = on_radar(v2, h2, e2);
    b.add(p.x, p.y, q.x, q.y);
}
void radar_box(const box_batch& b, float v, float h, float e) {
    const radar_point p = on_radar(v, h, e);
    b.add(p.x - 2, p.y - 2, 4, 4);
}

// The arrows of the diagram, turned on the CPU. Raw vertices are in panel units of the logical
// screen, where x 512 is the window's middle.
struct arrow_place {
    float x, y;   // the arrow's point
    float c, s;   // cosine and sine of its clockwise turn
};
// Needs the scale and middle written by HUD_thrust_extent. With scale 0.5 and middle 0, a thruster
// at (1, 0, 1) gets X 50 and Y -25: parts further aft sit lower, and the whole z extent spans 50
// units. False leaves out unwritten.
bool place_arrow(int kind, int slot, arrow_place& out) {
    if (slot < 0 || slot >= capacity::engine_slots) return false;
    const float S = saved_state_block.thrust_diagram_scale;
    const float* loc = ship_designs[0].engine_loc[slot];
    const float X = 100 * S * loc[0];
    const float Y = 100 * S * loc[1] - 50 * S * (loc[2] - saved_state_block.thrust_diagram_mid);
    if (!std::isfinite(X) || !std::isfinite(Y)) return false;
    const double turn = HUD_arrow_turn(kind, X) * 3.14159265358979323846 / 180;
    out = {512 + X, frame_top() - 75 + Y, static_cast<float>(std::cos(turn)), static_cast<float>(std::sin(turn))};
    return true;
}

// The diagram's arrows as two batches: HUD_thrust_arrow sends each fill into the open batch of
// triangles and keeps its outline, which the end of the batch draws as one batch of lines.
struct outline_vertex {
    float x, y;
};
// Six vertices for each arrow: three edges of two ends each.
std::array<outline_vertex, thrust_arrows_max * 6> arrow_outlines{};
std::size_t arrow_outline_count = 0;
bool arrow_batch_open = false;

void begin_arrows() {
    // Opaque: blending is off for the diagram.
    set_gl_state(1, 0, 3, 4, 9, 11);
    glBegin(GL_TRIANGLES);
    arrow_batch_open = true;
    arrow_outline_count = 0;
}

// Lines cannot go inside the triangle batch, so the kept outlines wait until it is closed. Without
// an open batch this does nothing, which keeps glEnd paired with glBegin.
void end_arrows() {
    if (!arrow_batch_open) return;
    arrow_batch_open = false;
    glEnd();
    OGL_apply_colour(col_outline, hud_alpha);
    glBegin(GL_LINES);
    for (std::size_t i = 0; i < arrow_outline_count; ++i) glVertex2f(arrow_outlines[i].x, arrow_outlines[i].y);
    glEnd();
    if (drawing_recorder != nullptr)
        for (std::size_t i = 0; i + 1 < arrow_outline_count; i += 2)
            OGL_record_line(arrow_outlines[i].x, arrow_outlines[i].y, arrow_outlines[i + 1].x, arrow_outlines[i + 1].y);
    arrow_outline_count = 0;
}

// A point of the arrow's own picture (opening towards +x), turned clockwise and moved to its place.
outline_vertex arrow_point(const arrow_place& a, float px, float py) {
    // A turn of 90 takes (20, 0) to (0, -20): the body hangs below its point, so the arrow points
    // up.
    return {a.x + px * a.c + py * a.s, a.y - px * a.s + py * a.c};
}

}  // namespace

// At v 10000 this gives 587 for e -10000, 662 for e 0 and 737 for e 10000, which makes the grid a
// trapezium.
float panel_x(float v, float e) { return 512 + radar_scale * v * depth_scale(e); }

// The plane's middle is 120 above the frame bottom. The e term tilts it, from 195 at e -10000 down
// to 45 at e 10000, while height is added at the depth's own scale.
float panel_y(float h, float e) { return frame_bottom() + 120 + radar_scale * (h * depth_scale(e) - 0.5f * e); }

bool HUD_radar_blip(int ship, radar_blip& out) {
    if (ship < 0 || ship >= ships_in_flight() || !ships[ship].present) return false;
    const ShipState& me = ships[0];
    const ShipState& other = ships[ship];
    float d[3];
    // Subtracting before the cast means that the separation is rounded, not the two positions.
    for (int k = 0; k < 3; ++k) d[k] = static_cast<float>(other.pos[k] - me.pos[k]);
    float b[3];
    world_to_body(me.attitude_trig, d, b);
    const float length = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    // Catches NaN and an overflowing sum of squares before either can reach the drawing; out is
    // left as it was.
    if (!std::isfinite(length)) return false;
    if (length > radar_range) {
        // All three components shrink together, so the bearing is kept: (12000, 16000, 0) has
        // length 20000 and becomes (6000, 8000, 0).
        for (float& c : b) c *= radar_range / length;
    }
    out = {b[0], b[1], b[2]};
    return true;
}

void HUD_radar_box(int colour, float alpha, float v, float h, float e) {
    const box_batch b(colour, alpha);
    radar_box(b, v, h, e);
}

void HUD_radar_line(int colour, float alpha, float v1, float h1, float e1, float v2, float h2, float e2) {
    const line_batch b(colour, alpha);
    radar_line(b, v1, h1, e1, v2, h2, e2);
}

void HUD_draw_radar() {
    const float R = radar_range;
    {
        // The enclosing block ends this batch before the next one begins.
        const line_batch grid(col_grid, 0.15f);
        for (int i = -10; i <= 10; ++i) {
            const float v = 1000.0f * static_cast<float>(i);
            radar_line(grid, v, 0, -R, v, 0, R);
        }
        for (int i = -10; i <= 10; ++i) {
            const float e = 1000.0f * static_cast<float>(i);
            radar_line(grid, -R, 0, e, R, 0, e);
        }
    }
    std::array<radar_blip, capacity::ships> blips{};
    int n = 0;
    // A refused ship leaves n alone, so the next one reuses its entry and the list has no gaps.
    // Ship 0 is included and lands at the centre.
    for (int i = 0; i < ships_in_flight(); ++i)
        if (HUD_radar_blip(i, blips[static_cast<std::size_t>(n)])) ++n;
    {
        // Each ship gets a cross on the plane, 1000 m to each side, and a stem from there to its
        // height, which shows where over the grid it is.
        const line_batch bars(col_grid, 0.5f);
        for (int i = 0; i < n; ++i) {
            const radar_blip& p = blips[static_cast<std::size_t>(i)];
            radar_line(bars, p.v, 0, p.e - 1000, p.v, 0, p.e + 1000);
            radar_line(bars, p.v - 1000, 0, p.e, p.v + 1000, 0, p.e);
            radar_line(bars, p.v, 0, p.e, p.v, p.h, p.e);
        }
    }
    const box_batch boxes(col_blip, 0.5f);
    for (int i = 0; i < n; ++i) {
        const radar_blip& p = blips[static_cast<std::size_t>(i)];
        radar_box(boxes, p.v, p.h, p.e);
    }
}

void HUD_thrust_extent(const ShipDesign& d) {
    // Starting from -1 and 1 keeps the span at 2 or more, so the division below cannot be by zero
    // even with no thrusters. Thrusters from z -6 to 4 give middle -1 and scale 0.1.
    float zmin = -1, zmax = 1;
    for (int k = 0; k < capacity::engine_slots; ++k) {
        if (!is_thruster(d.engine_dir[k])) continue;
        const float z = d.engine_loc[k][2];
        if (!std::isfinite(z)) continue;
        zmin = std::min(zmin, z);
        zmax = std::max(zmax, z);
    }
    saved_state_block.thrust_diagram_mid = (zmax + zmin) / 2;
    saved_state_block.thrust_diagram_scale = 1 / (zmax - zmin);
}

// The two tests on an axis exclude each other, so a slot adds at most three arrows and out cannot
// overflow. A slanted thruster gets one for each component beyond 0.5: (0.6, 0, 0.8) gives kinds
// 13 and 15.
int HUD_thrust_arrows(const ShipDesign& d, const ShipState& s, std::array<thrust_arrow, thrust_arrows_max>& out) {
    int n = 0;
    for (int k = 0; k < capacity::engine_slots; ++k) {
        if (!is_thruster(d.engine_dir[k])) continue;
        const float* V = d.engine_vector[k];
        const float* F = s.thruster_force[k];
        const float T = d.engine_thrust[k];
        if (V[0] < -0.5f) out[n++] = {12, k, thrust_share(F[0], T)};
        if (V[0] > 0.5f) out[n++] = {13, k, thrust_share(F[0], T)};
        if (V[1] < -0.5f) out[n++] = {11, k, thrust_share(F[1], T)};
        if (V[1] > 0.5f) out[n++] = {10, k, thrust_share(F[1], T)};
        if (V[2] < -0.5f) out[n++] = {14, k, thrust_share(F[2], T)};
        if (V[2] > 0.5f) out[n++] = {15, k, thrust_share(F[2], T)};
    }
    return n;
}

arrow_look HUD_arrow_look(const ShipState& s, int slot, float fraction) {
    if (slot >= 0 && slot < capacity::engine_slots && s.failure[slot]) return {col_failed, 1};
    // std::clamp would let a NaN through, hence the test before it.
    return {col_thrust, std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f};
}

float HUD_arrow_turn(int kind, float X) {
    switch (kind) {
        case 10: return 90;
        case 11: return -90;
        case 12: return 0;
        case 13: return 180;
        // Forward arrows lean by the side they are on: at 120 the body runs down and to the left
        // of its point, at 60 down and to the right, so both point up and towards the middle. On
        // the centre line the arrow stands upright.
        case 14: return X < 0 ? 120.0f : (X > 0 ? 60.0f : 90.0f);
        case 15: return X < 0 ? -60.0f : (X > 0 ? -120.0f : -90.0f);
        default: return 0;
    }
}

void HUD_thrust_arrow(int kind, int slot, float fraction) {
    arrow_place a{};
    if (!place_arrow(kind, slot, a)) return;
    // Called alone, the arrow is a batch of its own.
    const bool alone = !arrow_batch_open;
    // Inside HUD_draw_thrust_diagram the batch is already open, and opening another would nest
    // glBegin.
    if (alone) begin_arrows();
    const arrow_look look = HUD_arrow_look(ships[0], slot, fraction);
    const float f = look.fraction;
    // This runs between glBegin and glEnd, where a colour may change but other GL state may not.
    OGL_apply_colour(look.colour, hud_alpha);
    // The fill grows from the arrow's point in both length and width: at 0.5 it reaches (10, 2.5)
    // and (10, -2.5), a quarter of the outline's area. At 0 only the outline shows.
    for (const outline_vertex v : {arrow_point(a, 0, 0), arrow_point(a, 20 * f, 5 * f), arrow_point(a, 20 * f, -5 * f)})
        glVertex2f(v.x, v.y);
    const outline_vertex corners[3] = {arrow_point(a, 0, 0), arrow_point(a, 20, 5), arrow_point(a, 20, -5)};
    // Edges are stored as corner pairs 0-1, 1-2 and 2-0. When the store is full, further edges are
    // dropped but the fill is still drawn.
    for (int k = 0; k < 3 && arrow_outline_count + 2 <= arrow_outlines.size(); ++k) {
        arrow_outlines[arrow_outline_count++] = corners[k];
        arrow_outlines[arrow_outline_count++] = corners[(k + 1) % 3];
    }
    if (alone) end_arrows();
}

void HUD_draw_thrust_diagram() {
    const ShipDesign& d = ship_designs[0];
    // Has to come before the arrows, which read the middle and scale back from the saved state.
    HUD_thrust_extent(d);
    std::array<thrust_arrow, thrust_arrows_max> arrows{};
    const int n = HUD_thrust_arrows(d, ships[0], arrows);
    begin_arrows();
    for (int i = 0; i < n; ++i) HUD_thrust_arrow(arrows[i].kind, arrows[i].slot, arrows[i].fraction);
    end_arrows();
}
