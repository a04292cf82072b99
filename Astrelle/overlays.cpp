// The last 2D overlays of the flight screen.
#include "Astrelle/overlays.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Astrelle/app_state.h"
#include "Astrelle/init_ships.h"
#include "Common/GenC/hl_dataout.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/Graph/hl_graph.h"
#include "Common/Graph/hl_graph_platform.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "Common/JoyNetSoundHard/hl_net.h"

// Paints the flat layers over the flight picture, back to front: tint, steering cue, replay time
// line, data rows, noise and finally the G-load wash. draw_overlays measures the window once per
// frame and hands that area to the layers that stretch over it or centre on it. The wash levels
// live in g_effects from frame to frame: update_g_wash moves them on and returns the opacity, and
// draw_wash then reads the same levels for its colour, so the update has to run first.
// tint_sky_colors draws nothing; it only shifts the stored colour tables.
int overlay_tint_on = 0;
int overlay_noise_on = 0;
float overlay_flash_level = 0;
std::array<float, 4> g_effects{};
int replay_mode = 0;
float sky_tint_colours[sky_tint_triples][3] = {};
float light_tint_colour[3] = {};
std::array<unsigned char, 16 * 64 * 3> tint_table{};
float tint_visibility = 0;

namespace {

constexpr int noise_texture_slot = 223;

// The whole X window in coordinates of the current window (left, bottom, right, top), so a
// full-window layer covers a wide or tall window as it covers 1024 x 768.
struct window_area {
    float left, bottom, right, top;
};
// Taking off the current window's offset makes left and bottom negative where the X window reaches
// beyond the current window's origin.
window_area full_window() {
    const PanelRect r = centred_on_window(static_cast<float>(xwin_size[0]), static_cast<float>(xwin_size[1]));
    const float x = r.x - window_x_offset(), y = r.y - window_y_offset();
    return {x, y, x + r.width, y + r.height};
}

float random_unit() { return static_cast<float>(std::rand() * (1.0 / 2147483648.0)); }

// The yoke's full travel, 200 x 200 about the centre, shown by its corners: the sides stay open
// where the targeting block of a target ahead stands, so that no line runs through its texts.
constexpr float yoke_half = 100, yoke_corner = 30;

// With cx = 512 the box runs from 412 to 611, and its horontal strokes cover 412 to 442 and 581 to
// 611.
void draw_yoke_box(float cx, float cy) {
    // The pixels OGL_frame_rect would light for the box, its corners alone.
    const float x0 = cx - yoke_half, y0 = cy - yoke_half, x1 = cx + yoke_half - 1, y1 = cy + yoke_half - 1;
    for (const float y : {y0, y1}) {
        OGL_line(0, 0.5f, x0, y, x0 + yoke_corner, y);
        OGL_line(0, 0.5f, x1 - yoke_corner, y, x1, y);
    }
    for (const float x : {x0, x1}) {
        OGL_line(0, 0.5f, x, y0, x, y0 + yoke_corner);
        OGL_line(0, 0.5f, x, y1 - yoke_corner, x, y1);
    }
}

// The box shows only while the mouse is the yoke; the small cross also shows when neither a
// joystick nor a master peer steers.
void draw_steering_cue(const window_area& w) {
    if (replay_mode != 0) return;
    const float cx = (w.left + w.right) / 2, cy = (w.bottom + w.top) / 2;
    const bool master_peer = std::any_of(use_ip.begin() + net_slot_master_first,
                                         use_ip.begin() + net_slot_master_last + 1, [](int on) { return on != 0; });
    if (!mouse_yoke && (joystick_active || master_peer)) return;
    if (mouse_yoke) draw_yoke_box(cx, cy);
    OGL_line(0, 0.5f, cx, cy - 5, cx, cy + 5);
    OGL_line(0, 0.5f, cx - 5, cy, cx + 5, cy);
}

void draw_screen_rows() {
    // Counts only the rows drawn, so chosen rows stack without gaps: rows 3 and 7 alone take slots
    // 0 and 1.
    int slot = 0;
    for (int j = 0; j < out_dat_rows && slot < screen_slots; ++j) {
        if (!out_dat_screen[j]) continue;
        out_dat(OUT_SCREEN_BOX, j, slot);
        out_dat(OUT_SCREEN, j, slot);
        ++slot;
    }
}

void draw_noise(const window_area& w) {
    const float r1 = random_unit(), r2 = random_unit(), r3 = random_unit(), r4 = random_unit();
    // A fresh random offset and a span of 2 to 4 texture widths each frame keep the pattern from
    // standing still.
    const float s0 = r1, s1 = r1 + 2 + 2 * r2, t0 = r3, t1 = r3 + 2 + 2 * r4;
    OGL_tex_quad(noise_texture_slot, 44, 0.1f, w.left, w.bottom, s0, t0, w.left, w.top, s0, t1, w.right, w.top, s1, t1,
                 w.right, w.bottom, s1, t0, 1, 5);
}

// Needs a > 0, since the levels are divided by it. Black and the third level add opacity but no
// colour, so they darken: red 0.3 with black 0.1 gives a = 0.4 and a red share of 0.75.
void draw_wash(const window_area& w, float a) {
    const float red = g_effects[0], flash = g_effects[3];
    const float r = std::clamp(red / a + flash / a, 0.0f, 1.0f) * colour_tint[0];
    const float g = std::clamp(flash / a, 0.0f, 1.0f) * colour_tint[1];
    const float b = std::clamp(flash / a, 0.0f, 1.0f) * colour_tint[2];
    set_gl_state(1, 0, 3, 5, 9, 11);
    glColor4f(r, g, b, a);
    // glVertex2f gets these coordinates directly, so the offset full_window took off is added
    // back.
    const float ox = window_x_offset(), oy = window_y_offset();
    glBegin(GL_QUADS);
    glVertex2f(w.left + ox, w.bottom + oy);
    glVertex2f(w.left + ox, w.top + oy);
    glVertex2f(w.right + ox, w.top + oy);
    glVertex2f(w.right + ox, w.bottom + oy);
    glEnd();
}

}  // namespace

float update_g_wash(float g, float dt) {
    float& red = g_effects[0];
    float& black = g_effects[1];
    float& third = g_effects[2];
    float& flash = g_effects[3];
    // Red starts below -2.5 and is full at -3.5; black starts above 7 and is full at 10.
    const float red_target = std::clamp(-(g + 2.5f), 0.0f, 1.0f);
    const float black_target = std::clamp((g - 7.0f) / 3.0f, 0.0f, 1.0f);
    // Moves the level the fraction dt of the way to its target: from 0 towards 0.5 with dt = 0.02
    // gives 0.01. It stays between the two while dt is within 0 to 1.
    red = (1 - dt) * red + dt * red_target;
    black = (1 - dt) * black + dt * black_target;
    flash = 0.75f * overlay_flash_level;
    // The flash is left out of this reset, so it works with the wash disabled.
    if (!saved_state_block.g_wash_enabled || first_frame) red = black = third = 0;
    // A load that is not a number must not leave the picture covered for the rest of the run.
    for (float* level : {&red, &black, &third, &flash})
        if (!std::isfinite(*level)) *level = 0;
    return std::clamp(red + black + third + flash, 0.0f, 1.0f);
}

void tint_sky_colors(float r, float g, float b, int all) {
    const float add[3] = {r, g, b};
    const int triples = all ? sky_tint_triples : 3;
    // Clamping at each call loses the excess: 0.8 plus 0.5 stops at 1, and taking 0.5 off again
    // leaves 0.5.
    for (int t = 0; t < triples; ++t)
        for (int c = 0; c < 3; ++c) sky_tint_colours[t][c] = std::clamp(sky_tint_colours[t][c] + add[c], 0.0f, 1.0f);
    // The share falls evenly from 1 at zero visibility to 0 at 12964 m, so the light colour and
    // table stay unshifted beyond that.
    const float k = std::clamp(1 - tint_visibility / (7 * 1852.0f), 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c) light_tint_colour[c] = std::clamp(light_tint_colour[c] + add[c] * k, 0.0f, 1.0f);
    for (std::size_t i = 0; i < tint_table.size(); ++i) {
        // Table bytes run red, green, blue in turn, hence i % 3, and 255 scales the tint to them:
        // 100 with 0.1 at k = 0.5 gives 112.75, stored as 112.
        const float v = tint_table[i] + 255 * add[i % 3] * k;
        tint_table[i] = static_cast<unsigned char>(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 255.0f));
    }
}

void draw_overlays() {
    const window_area w = full_window();
    if (overlay_tint_on) OGL_fill_rect(15, 0.2f, w.left, w.bottom, w.right - w.left, w.top - w.bottom);
    draw_steering_cue(w);
    if (replay_mode != 0) {
        const PanelRect layout = centred_on_window(1024, 768);
        draw_replay_timeline(layout.x - window_x_offset(), w.top);
    }
    draw_screen_rows();
    if (overlay_noise_on) draw_noise(w);
    // Runs every frame, even when no wash is drawn, so the levels keep building and fading.
    const float a = update_g_wash(ships[0].g_load, time_step);
    // The threshold also keeps draw_wash from dividing by zero.
    if (a > 0.01f) draw_wash(w, a);
}
