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

// The speed tag: its box about the marker, and its text, which runs on past the box's right side
// ("m/s" ends 48 units right of the anchor).
constexpr float tag_half_w = 32, tag_half_h = 20, tag_text_right = 48;
// The targeting block's two columns stand clear of a gap about the anchor, wide enough for the
// marker's square, the display's centre cross and a second marker close by: the left column
// ends 24 units left of the anchor, the right one starts 24 units right of it and its longest
// text ("FORWARDS ENGINE OVERSHOOT") ends 174 units right of it. The box holds both.
constexpr float block_gap = 24, block_left = 158, block_right = 176, block_half_h = 20;
// The left column: "  TORPEDO RANGE:" and five cells, a blank apart; the right column's ratios
// stand a blank after "REVERSE  THROTTLE:".
constexpr float left_column = 132, left_number = 102, right_number = 114;
// A marker held at the frame's border stands 10 units in and is 10 wide: boxes keep clear of it.
constexpr float border_band = 16;
// Between the speed tag and the targeting block when they would meet.
constexpr float tag_spacing = 2;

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

// Where a box about an anchor stands: moved in from the frame's border just far enough.
marker_box placed(const hud_layout& f, const hud_marker& anchor, int colour, float left, float right, float half_h) {
    return {true, keep_inside(anchor.x, f.L + border_band + left, f.R - border_band - right),
            keep_inside(anchor.y, f.B + border_band + half_h, f.T - border_band - half_h), colour};
}

// The speed tag makes way for the targeting block: below it, or above it when there is no room
// below.
void clear_of_block(const hud_layout& f, marker_box& tag, const marker_box& block) {
    if (!tag.shown || !block.shown) return;
    const bool meet = tag.x - tag_half_w < block.x + block_right && block.x - block_left < tag.x + tag_text_right &&
                      tag.y - tag_half_h < block.y + block_half_h && block.y - block_half_h < tag.y + tag_half_h;
    if (!meet) return;
    const float below = block.y - block_half_h - tag_spacing - tag_half_h;
    tag.y = below - tag_half_h >= f.B + border_band ? below : block.y + block_half_h + tag_spacing + tag_half_h;
}

void speed_tag_shade(const marker_box& b) {
    OGL_shade_box(b.x - tag_half_w, b.y - tag_half_h, b.x + tag_half_w, b.y + tag_half_h, 0.25f);
}

void speed_tag_texts(const marker_box& b, float speed) {
    text(b.colour, b.x - 30, b.y - 18, txt_speed);
    number(b.colour, b.x - 18, b.y - 18, speed, 5, 0);
}

void targeting_shade(const marker_box& b) {
    OGL_shade_box(b.x - block_left, b.y - block_half_h, b.x + block_right, b.y + block_half_h, 0.25f);
}

// Three rows each side of the gap: the ranges and the torpedo reach on the left, the braking cue
// and the laser reach on the right.
void targeting_texts(const marker_box& b, const ShipState& s, const braking_cue& cue) {
    const float xl = b.x - block_gap - left_column, xr = b.x + block_gap, y = b.y;
    const int colour = b.colour;
    text(colour, xl, y + 2, txt_torpedo_range);
    number(colour, xl + left_number, y + 2, s.torpedo_reach, 5, 0);
    text(colour, xl, y - 8, txt_target_distance);
    number(colour, xl + left_number, y - 8, s.target_distance, 5, 0);
    if (s.target_distance < s.torpedo_reach) text(colour, xl, y - 18, txt_in_torp_range);
    const cue_line reverse = HUD_reverse_line(cue);
    text(colour, xr, y + 2, reverse.text);
    if (reverse.shows_ratio) number(colour, xr + right_number, y + 2, cue.reverse_ratio, 3, 2);
    const cue_line forward = HUD_forward_line(cue);
    text(colour, xr, y - 8, forward.text);
    if (forward.shows_ratio) number(colour, xr + right_number, y - 8, cue.forward_ratio, 3, 2);
    // Its leading blank stands in the gap.
    if (s.target_distance < s.laser_reach) text(colour, xr - 6, y - 18, txt_in_laser_range);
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
    if (moving && pro.in_view) tag = placed(f, pro, col_prograde, tag_half_w, tag_text_right, tag_half_h);
    else if (moving && retro.in_view) tag = placed(f, retro, col_retrograde, tag_half_w, tag_text_right, tag_half_h);
    if (valid && show_targeting && (target.in_view || reciprocal.in_view)) {
        const bool on_reciprocal = reciprocal.in_view;
        block = placed(f, on_reciprocal ? reciprocal : target, on_reciprocal ? col_reciprocal : col_target,
                       block_left, block_right, block_half_h);
    }
    clear_of_block(f, tag, block);
    if (tag.shown) speed_tag_shade(tag);
    if (block.shown) targeting_shade(block);
    if (!tag.shown && !block.shown) return;
    OGL_begin_text_run(font);
    if (tag.shown) speed_tag_texts(tag, s.speed);
    if (block.shown) targeting_texts(block, s, HUD_braking_cue(s, ship_designs[0]));
    OGL_end_text_run();
}
