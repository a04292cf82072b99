// The head-up display's markers: flight path, target and its reciprocal, the speed tag and the
// targeting block with the braking cue.
#include <algorithm>
#include <cmath>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/hud.h"
#include "Astrelle/init_world.h"
#include "Common/Graph/hl_graph.h"
#include "Common/Graph/hl_graph_platform.h"

namespace {

// Turns the direction angles kept in the player's ship state into screen markers and hangs a speed
// tag and a targeting block on them. HUD_draw_targeting leads: it places four markers through
// HUD_marker and HUD_angle_to_pix, draws their squares, shades the boxes and last writes the texts
// in a single run. The boxes remember their place and colour in a marker_box between those two
// steps. The braking cue is worked out from speed, distance, mass and thrust only when the block
// is shown.
constexpr int font = FONT_MONO_SMALL;
constexpr int col_prograde = 50, col_retrograde = 51, col_target = 58, col_reciprocal = 48;
constexpr double rad_per_degree = 3.14159265358979323846 / 180.0;

// Half sizes of the two boxes drawn about a marker, and how far their texts reach past the box
// on the right ("FORWARDS ENGINE OVERSHOOT" ends 164 units right of the anchor).
constexpr float tag_half_w = 32, tag_half_h = 20;
constexpr float block_half_w = 145, block_half_h = 20, block_text_right = 165;

void text(int colour, float x, float y, const std::string& s) { OGL_draw_string(colour, x, y, s, NO_WRAP, font); }

// Made once: the display draws each frame without touching the heap.
const std::string txt_speed = "v=        m/s";
const std::string txt_torpedo_range = "  TORPEDO RANGE:";
const std::string txt_target_distance = "TARGET DISTANCE:";
const std::string txt_in_torp_range = "  IN TORP RANGE";
const std::string txt_in_laser_range = " IN LASER RANGE";
// cue_line holds a reference to one of these four texts, so they have to outlive the call that
// returns it.
const std::string txt_reverse_overshoot = "REVERSE  ENGINE OVERSHOOT";
const std::string txt_reverse_throttle = "REVERSE  THROTTLE:";
const std::string txt_forward_overshoot = "FORWARDS ENGINE OVERSHOOT";
const std::string txt_forward_throttle = "FORWARDS THROTTLE:";
void number(int colour, float x, float y, float value, int cells, int decimals) {
    OGL_draw_number(colour, x, y, value, cells, decimals, font);
}

void square(int colour, const hud_marker& m) { OGL_frame_rect(colour, 0.6f, m.x - 5, m.y - 5, 10, 10); }

// A box anchored on a marker near the frame's edge is moved in just far enough to show whole.
float keep_inside(float v, float lo, float hi) { return lo <= hi ? std::clamp(v, lo, hi) : v; }

// The two boxes drawn about markers, each with the place of its texts.
struct marker_box {
    // Stays false when no marker qualifies, which tells HUD_draw_targeting to leave out the texts.
    bool shown = false;
    float x = 0, y = 0;
    int colour = 0;
};

marker_box speed_tag_box(const hud_layout& f, const hud_marker& anchor, int colour) {
    marker_box b{true, keep_inside(anchor.x, f.L + tag_half_w + 1, f.R - tag_half_w - 1),
                 keep_inside(anchor.y, f.B + tag_half_h + 1, f.T - tag_half_h - 1), colour};
    OGL_shade_box(b.x - tag_half_w, b.y - tag_half_h, b.x + tag_half_w, b.y + tag_half_h, 0.25f);
    return b;
}

void speed_tag_texts(const marker_box& b, float speed) {
    text(b.colour, b.x - 30, b.y - 18, txt_speed);
    number(b.colour, b.x - 18, b.y - 18, speed, 5, 0);
}

marker_box targeting_box(const hud_layout& f, const hud_marker& anchor, int colour) {
    // The right side reserves the reach of the text, not of the box. In a frame from 0 to 1000 the
    // centre stays within 146 to 834, where the longest text ends at 998.
    marker_box b{true, keep_inside(anchor.x, f.L + block_half_w + 1, f.R - block_text_right - 1),
                 keep_inside(anchor.y, f.B + block_half_h + 1, f.T - block_half_h - 1), colour};
    OGL_shade_box(b.x - block_half_w, b.y - block_half_h, b.x + block_half_w, b.y + block_half_h, 0.25f);
    return b;
}

void targeting_texts(const marker_box& b, const ShipState& s, const braking_cue& cue) {
    const float x = b.x, y = b.y;
    const int colour = b.colour;
    text(colour, x - 144, y + 2, txt_torpedo_range);
    number(colour, x - 42, y + 2, s.torpedo_reach, 5, 0);
    text(colour, x - 144, y - 8, txt_target_distance);
    number(colour, x - 42, y - 8, s.target_distance, 5, 0);
    // The two range notes are independent and may both show; a target exactly at the reach shows
    // neither.
    if (s.target_distance < s.torpedo_reach) text(colour, x - 144, y - 18, txt_in_torp_range);
    if (s.target_distance < s.laser_reach) text(colour, x, y - 18, txt_in_laser_range);
    const cue_line reverse = HUD_reverse_line(cue);
    text(colour, x + 12, y + 2, reverse.text);
    if (reverse.shows_ratio) number(colour, x + 126, y + 2, cue.reverse_ratio, 3, 2);
    const cue_line forward = HUD_forward_line(cue);
    text(colour, x + 12, y - 8, forward.text);
    if (forward.shows_ratio) number(colour, x + 126, y - 8, cue.forward_ratio, 3, 2);
}

}  // namespace

float HUD_angle_to_pix(float angle) {
    // std::clamp would let a NaN through, so an angle that is not finite counts as straight ahead.
    if (!std::isfinite(angle)) angle = 0;
    // The tangent grows without bound at 90 degrees and changes sign beyond it. A direction behind
    // the view, such as 150, becomes 89 and keeps its side.
    const float a = std::clamp(angle, -89.0f, 89.0f);
    const float fov = field_of_view > 0 && std::isfinite(field_of_view) ? field_of_view : 45.0f;
    const float half_width = panel_geometry().x_offset + 512;
    // The scene's frustum is fov / 90 near-distances wide on each side of the axis.
    return static_cast<float>(std::tan(a * rad_per_degree)) * half_width * view_zoom[1] * (90.0f / fov);
}

hud_marker HUD_marker(const hud_layout& f, float horizontal, float vertical) {
    hud_marker m{};
    // Subtracted because positive angles mean left and down, while x and y grow right and up.
    m.x = std::clamp(f.axis_x - HUD_angle_to_pix(horizontal), f.L + 10, f.R - 10);
    m.y = std::clamp(f.axis_y - HUD_angle_to_pix(vertical), f.B + 10, f.T - 10);
    // A clamped marker sits exactly 10 inside the frame, so testing at 11 tells it from one truly
    // in view.
    m.in_view = m.x >= f.L + 11 && m.x <= f.R - 11 && m.y >= f.B + 11 && m.y <= f.T - 11;
    return m;
}

bool HUD_target_valid(const ShipState& s) {
    const int i = s.target_index;
    if (s.target_kind == TARGET_OBJECT) {
        // The count is limited to the array's capacity, and the index is checked against it before
        // the object is read.
        const int count = std::clamp(world_object_count, 0, capacity::world_objects);
        return i >= 0 && i < count && world_objects[i].kind != OBJ_FREE;
    }
    if (s.target_kind == TARGET_SHIP) return i >= 0 && i < ships_in_flight() && ships[i].present != 0;
    return false;
}

braking_cue HUD_braking_cue(const ShipState& s, const ShipDesign& d) {
    float forward = 0, reverse = 0;
    for (int k = 0; k < capacity::engine_slots; ++k) {
        // Sums every slot that pushes mainly along the axis, thrusters as well as main engines.
        if (d.engine_vector[k][2] < -0.5f) forward += d.engine_thrust[k];
        if (d.engine_vector[k][2] > 0.5f) reverse += d.engine_thrust[k];
    }
    const float vz = s.body_vel[2];
    // Stopping force m v^2 / (2 d): 2000 kg at 100 m/s with 5000 m left needs 2000 N, a ratio of
    // 0.5 for 4000 N of thrust. Squaring drops the direction of travel, and the floor of 0.01
    // avoids dividing by zero at the target.
    const float force = vz * vz / (2 * std::fmax(s.target_distance, 0.01f)) * d.mass;
    // Without thrust on one side the floor makes the ratio huge for a moving ship, which normally
    // brings up the overshoot text.
    return {force / std::fmax(reverse, 0.01f), force / std::fmax(forward, 0.01f)};
}

cue_line HUD_reverse_line(const braking_cue& c) {
    // A ratio of exactly 1 still counts as reachable and shows as full throttle.
    if (c.reverse_ratio > 1) return {txt_reverse_overshoot, false};
    return {txt_reverse_throttle, true};
}

cue_line HUD_forward_line(const braking_cue& c) {
    if (c.forward_ratio > 1) return {txt_forward_overshoot, false};
    return {txt_forward_throttle, true};
}

void HUD_draw_targeting(const hud_layout& f) {
    const ShipState& s = ships[0];
    // The angle pairs hold the vertical angle first, so index 1 goes in as the horizontal one.
    const hud_marker pro = HUD_marker(f, s.prograde_angles[1], s.prograde_angles[0]);
    const hud_marker retro = HUD_marker(f, s.retrograde_angles[1], s.retrograde_angles[0]);
    const hud_marker target = HUD_marker(f, s.target_azimuth, s.target_elevation);
    const hud_marker reciprocal = HUD_marker(f, s.target_reverse[1], s.target_reverse[0]);
    const bool moving = s.speed > 1;
    const bool valid = HUD_target_valid(s);
    if (moving) {
        square(col_prograde, pro);
        square(col_retrograde, retro);
    }
    if (valid) {
        square(col_target, target);
        square(col_reciprocal, reciprocal);
    }
    // The boxes first, then their texts as one run.
    marker_box tag, block;
    // The tag prefers the prograde marker and falls back to the retrograde one, so at most one tag
    // is drawn.
    if (moving && pro.in_view) tag = speed_tag_box(f, pro, col_prograde);
    else if (moving && retro.in_view) tag = speed_tag_box(f, retro, col_retrograde);
    if (valid && show_targeting && (target.in_view || reciprocal.in_view)) {
        // With both markers in view the block goes to the reciprocal, and its colour follows the
        // marker it hangs on.
        const bool on_reciprocal = reciprocal.in_view;
        block = targeting_box(f, on_reciprocal ? reciprocal : target, on_reciprocal ? col_reciprocal : col_target);
    }
    // Returning here avoids opening a text run with nothing to write.
    if (!tag.shown && !block.shown) return;
    OGL_begin_text_run(font);
    if (tag.shown) speed_tag_texts(tag, s.speed);
    if (block.shown) targeting_texts(block, s, HUD_braking_cue(s, ship_designs[0]));
    OGL_end_text_run();
}
