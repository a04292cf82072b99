// The head-up radar (the ships round the player on a tilted plane of 20 km) and the thruster
// diagram (an arrow for each direction each thruster pushes in, filled by its present force).
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "Astrelle/app_state.h"
#include "Astrelle/hud.h"
#include "Astrelle/trajectory.h"
#include "Common/Graph/hl_graph.h"

namespace {

constexpr int col_grid = 43, col_blip = 58, col_thrust = 50, col_failed = 51, col_outline = 43;

// The radar plane: 0.015 units per metre, seen from behind and above.
constexpr float radar_scale = 0.015f;
float depth_scale(float e) { return (e + 10000.0f) * 0.00005f + 0.5f; }

float frame_bottom() { return ship_designs[0].hud_frame[2]; }
float frame_top() { return ship_designs[0].hud_frame[3]; }

bool is_thruster(int dir) { return dir >= 0 && dir < THRUST_MAIN_FORWARD; }

float thrust_share(float force, float thrust) {
    if (!(thrust > 0)) return 0;
    const float f = force / thrust;
    return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

float panel_x(float v, float e) { return 512 + radar_scale * v * depth_scale(e); }

float panel_y(float h, float e) { return frame_bottom() + 120 + radar_scale * (h * depth_scale(e) - 0.5f * e); }

bool HUD_radar_blip(int ship, radar_blip& out) {
    if (ship < 0 || ship >= ships_in_flight() || !ships[ship].present) return false;
    const ShipState& me = ships[0];
    const ShipState& other = ships[ship];
    float d[3];
    for (int k = 0; k < 3; ++k) d[k] = static_cast<float>(other.pos[k] - me.pos[k]);
    float b[3];
    world_to_body(me.attitude_trig, d, b);
    const float length = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (!std::isfinite(length)) return false;
    if (length > radar_range) {
        for (float& c : b) c *= radar_range / length;
    }
    out = {b[0], b[1], b[2]};
    return true;
}

void HUD_radar_box(int colour, float alpha, float v, float h, float e) {
    OGL_fill_rect(colour, alpha, HUD_from_centred_x(panel_x(v, e)) - 2, HUD_from_window_y(panel_y(h, e)) - 2, 4, 4);
}

void HUD_radar_line(int colour, float alpha, float v1, float h1, float e1, float v2, float h2, float e2) {
    OGL_line(colour, alpha, HUD_from_centred_x(panel_x(v1, e1)), HUD_from_window_y(panel_y(h1, e1)),
             HUD_from_centred_x(panel_x(v2, e2)), HUD_from_window_y(panel_y(h2, e2)));
}

void HUD_draw_radar() {
    const float R = radar_range;
    for (int i = -10; i <= 10; ++i) {
        const float v = 1000.0f * static_cast<float>(i);
        HUD_radar_line(col_grid, 0.15f, v, 0, -R, v, 0, R);
    }
    for (int i = -10; i <= 10; ++i) {
        const float e = 1000.0f * static_cast<float>(i);
        HUD_radar_line(col_grid, 0.15f, -R, 0, e, R, 0, e);
    }
    for (int i = 0; i < ships_in_flight(); ++i) {
        radar_blip p{};
        if (!HUD_radar_blip(i, p)) continue;
        HUD_radar_line(col_grid, 0.5f, p.v, 0, p.e - 1000, p.v, 0, p.e + 1000);
        HUD_radar_line(col_grid, 0.5f, p.v - 1000, 0, p.e, p.v + 1000, 0, p.e);
        HUD_radar_line(col_grid, 0.5f, p.v, 0, p.e, p.v, p.h, p.e);
        HUD_radar_box(col_blip, 0.5f, p.v, p.h, p.e);
    }
}

void HUD_thrust_extent(const ShipDesign& d) {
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
    return {col_thrust, std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f};
}

float HUD_arrow_turn(int kind, float X) {
    switch (kind) {
        case 10: return 90;
        case 11: return -90;
        case 12: return 0;
        case 13: return 180;
        case 14: return X < 0 ? 120.0f : (X > 0 ? 60.0f : 90.0f);
        case 15: return X < 0 ? -60.0f : (X > 0 ? -120.0f : -90.0f);
        default: return 0;
    }
}

void HUD_thrust_arrow(int kind, int slot, float fraction) {
    if (slot < 0 || slot >= capacity::engine_slots) return;
    const float S = saved_state_block.thrust_diagram_scale;
    const float* loc = ship_designs[0].engine_loc[slot];
    const float X = 100 * S * loc[0];
    const float Y = 100 * S * loc[1] - 50 * S * (loc[2] - saved_state_block.thrust_diagram_mid);
    if (!std::isfinite(X) || !std::isfinite(Y)) return;
    set_gl_state(1, 0, 3, 4, 9, 11);
    glPushMatrix();
    // Raw vertices are in panel units of the logical screen, where x 512 is the window's middle.
    glTranslatef(512 + X, frame_top() - 75 + Y, 0);
    glRotatef(HUD_arrow_turn(kind, X), 0, 0, -1);
    const arrow_look look = HUD_arrow_look(ships[0], slot, fraction);
    const float f = look.fraction;
    OGL_apply_colour(look.colour, hud_alpha);
    glBegin(GL_TRIANGLES);
    glVertex2f(0, 0);
    glVertex2f(20 * f, 5 * f);
    glVertex2f(20 * f, -5 * f);
    glEnd();
    OGL_apply_colour(col_outline, hud_alpha);
    glBegin(GL_LINE_STRIP);
    glVertex2f(0, 0);
    glVertex2f(20, 5);
    glVertex2f(20, -5);
    glVertex2f(0, 0);
    glEnd();
    glPopMatrix();
}

void HUD_draw_thrust_diagram() {
    const ShipDesign& d = ship_designs[0];
    HUD_thrust_extent(d);
    std::array<thrust_arrow, thrust_arrows_max> arrows{};
    const int n = HUD_thrust_arrows(d, ships[0], arrows);
    for (int i = 0; i < n; ++i) HUD_thrust_arrow(arrows[i].kind, arrows[i].slot, arrows[i].fraction);
}
