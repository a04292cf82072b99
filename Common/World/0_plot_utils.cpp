// Space dust: a still field of faint points round the ship, so that the pilot sees the ship's own
// motion far from any object. The pattern repeats every 2000 m, so only the cells the view reaches
// are drawn.
#include "Common/World/0_plot_utils.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/Graph/hl_graph.h"
#include "Common/Graph/hl_graph_3d.h"
#include "Common/World/view_state.h"

// Draws a drifting point field around the eye, sets colour 42 from shared light levels, and draws
// a small box figure. One random cell of points is built on the first draw and then reused. Each
// draw first advances a wrapped offset by the given velocity, then picks neighbouring cells from
// the view box and submits the points lying ahead. Positions are relative to the eye, so the
// offset alone carries the motion.
float space_dust[space_dust_points][3] = {};
int space_dust_ready = 0;
std::array<float, 3> space_dust_offset{};
float plot_light_level = 0;
float plot_shade_level = 0;
int space_dust_drawn = 0;

namespace {

constexpr float dust_near = 4.0f;
constexpr float dust_far = 4000.0f;

void make_space_dust() {
    for (auto& p : space_dust) {
        // Where rand() reaches 2^31 - 1, as in glibc, this spreads each coordinate over about
        // -1000 to 1000, one full cell centred on zero. A smaller RAND_MAX would bunch the points
        // near -1000.
        for (float& c : p) c = static_cast<float>(std::rand() * (1.0 / 2147483648.0) * 2000.0 - 1000.0);
    }
    space_dust_ready = 1;
}

}  // namespace

void advance_space_dust(const float velocity[3], float dt) {
    for (int k = 0; k < 3; ++k) {
        float o = space_dust_offset[k] + velocity[k] * dt;
        // fmod keeps the offset in its cell at any speed; a plain add-or-subtract would not.
        if (!std::isfinite(o)) o = 0;
        // For example, 5300 leaves 1300 here, and the next step makes it -700, the same place in
        // the repeating pattern.
        o = std::fmod(o, space_dust_cell);
        if (o > 1000.0f) o -= space_dust_cell;
        if (o < -1000.0f) o += space_dust_cell;
        space_dust_offset[k] = o;
    }
}

void space_dust_cells(int first[3], int last[3]) {
    for (int k = 0; k < 3; ++k) {
        // An axis gains a neighbour only on a side where the box extends past the eye, so between
        // 1 and 27 cells are drawn.
        first[k] = view_box[k] < eye_pos[k] ? -1 : 0;
        last[k] = view_box[k + 3] > eye_pos[k] ? 1 : 0;
    }
}

void draw_space_dust(const float velocity[3], float dt) {
    if (!space_dust_ready) make_space_dust();
    OGL_projection(3, view_frustum[0], view_frustum[1], view_frustum[2], view_frustum[3], screen_setup[8],
                   screen_setup[9], screen_setup[10], screen_setup[11], dust_near, dust_far, view_zoom[1]);
    // The look pitch and heading only: the dust turns with the eye, not with the display offsets.
    glRotatef(cockpit_look[0], -1, 0, 0);
    glRotatef(cockpit_look[1], 0, 1, 0);
    if (screen_rotated[0]) glRotatef(-90, 0, 0, 1);
    if (screen_rotated[1]) glRotatef(90, 0, 0, 1);
    // OpenGL applies the last rotation issued to the vertices first: heading, then pitch, then
    // roll, and the look angles after those.
    glRotatef(eye_angles[2], 0, 0, 1);
    glRotatef(eye_angles[0], -1, 0, 0);
    glRotatef(eye_angles[1], 0, 1, 0);

    // Drawing also moves the field, so a second call in the same frame with the same dt would
    // double the apparent speed.
    advance_space_dust(velocity, dt);
    int first[3];
    int last[3];
    space_dust_cells(first, last);

    set_gl_state(1, 0, 3, 5, 9, 11);
    const float sh = view_attitude.heading.sine;
    const float ch = view_attitude.heading.cosine;
    const float sp = view_attitude.pitch.sine;
    const float cp = view_attitude.pitch.cosine;
    int drawn = 0;
    glBegin(GL_POINTS);
    for (int i = first[0]; i <= last[0]; ++i) {
        for (int j = first[1]; j <= last[1]; ++j) {
            for (int k = first[2]; k <= last[2]; ++k) {
                const float cx = space_dust_cell * i - space_dust_offset[0];
                const float cy = space_dust_cell * j - space_dust_offset[1];
                const float cz = space_dust_cell * k - space_dust_offset[2];
                for (const auto& p : space_dust) {
                    const float qx = cx + p[0];
                    const float qy = cy + p[1];
                    const float qz = cz + p[2];
                    // Signed depth along the view, negative ahead: with heading and pitch zero it
                    // is simply qz.
                    const float d = (ch * qz - sh * qx) * cp - qy * sp;
                    if (d > -2000.0f && d < 0.0f) {
                        // Alpha falls with depth, 0.75 at d = -500 and 0 at -2000, so points fade
                        // out at the cut-off instead of popping.
                        glColor4f(0, 1, 0, 1 + 0.0005f * d);
                        glVertex3f(qx, qy, qz);
                        ++drawn;
                    }
                }
            }
        }
    }
    glEnd();
    // Counts points that passed the depth test, including ones outside the sides of the view.
    space_dust_drawn = drawn;
}

void set_plot_colour(int col_type) {
    switch (col_type) {
        case 0:
            // The light level acts as a floor per channel: tint 0.2 with light 0.5 gives 0.5,
            // while tint 0.8 stays.
            OGL_set_colour(42, std::max(colour_tint[0], plot_light_level), std::max(colour_tint[1], plot_light_level),
                           std::max(colour_tint[2], plot_light_level));
            break;
        case 1: OGL_set_colour(42, plot_light_level, plot_light_level, plot_light_level); break;
        case 2: OGL_set_colour(42, plot_shade_level, plot_shade_level, plot_shade_level); break;
        default:
            MACIBM_alert(0, "bad col_type!", "", "", "", ALERT_FATAL, "Common/World/0_plot_utils", __LINE__);
            break;
    }
}

void plot_utils_stub() {}

void draw_marker_figure(float x, float y, float z, float heading, float phase) {
    OGL_bind_tex(195, 0);
    glPushMatrix();
    glTranslatef(x, y, z);
    glRotatef(heading, 0, -1, 0);
    // Body, head, two arms (one swinging) and two legs: seven small boxes.
    const float swing = 45 + 30 * std::sin(8 * (2 * x * phase + static_cast<float>(sim_time)));
    OGL_tex_box(0, 0.9f, 0, 0.4f, 0.6f, 0.25f, 0, 1, 0, 1, 0);
    OGL_tex_box(0, 1.55f, 0, 0.2f, 0.2f, 0.2f, 0, 1, 0, 1, 0);
    OGL_tex_box(-0.3f, 1.0f, 0, 0.1f, 0.5f, 0.1f, 0, 1, 0, 1, 0);
    OGL_tex_box(0.3f, 1.0f, 0, 0.1f, 0.5f, 0.1f, 0, 1, 0, 1, swing);
    OGL_tex_box(-0.12f, 0, 0, 0.12f, 0.9f, 0.12f, 0, 1, 0, 1, 0);
    OGL_tex_box(0.12f, 0, 0, 0.12f, 0.9f, 0.12f, 0, 1, 0, 1, 0);
    OGL_tex_box(0, 1.4f, 0, 0.1f, 0.1f, 0.1f, 0, 1, 0, 1, 0);
    glPopMatrix();
}
