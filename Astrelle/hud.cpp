// The head-up display of the forward cockpit view: its frame, the 3D outlines, the gauges, lists
// and flight figures, and the order in which every layer is drawn.
#include "Astrelle/hud.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init_world.h"
#include "Astrelle/space_main.h"
#include "Astrelle/trajectory.h"
#include "Astrelle/world_render.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/Graph/hl_graph.h"
#include "Common/Graph/hl_graph_platform.h"
#include "Common/World/0_plot_utils.h"

const std::array<std::string, failure_flags> failure_texts = {
    "THRUSTER  1",          "THRUSTER  2",         "THRUSTER  3",         "THRUSTER  4",
    "THRUSTER  5",          "THRUSTER  6",         "THRUSTER  7",         "THRUSTER  8",
    "THRUSTER  9",          "THRUSTER 10",         "ENGINE    1",         "ENGINE    2",
    "ENGINE    3",          "ENGINE    4",         "ENGINE    5",         "ENGINE    6",
    "ENGINE    7",          "ENGINE    8",         "ENGINE    9",         "ENGINE   10",
    "LIFE SUPPORT",         "INERTIAL TRACKING",   "INERTIAL NAVIGATION", "AUXILIARY POWER UNIT",
    "BATTERY SYSTEM ",      "GENERATOR SYSTEM",    "ATTITUDE GYROS",      "ORBITAL COMPUTER",
    "STANDBY COMPUTER",     "RADIO COMMUNICATIONS", "PRIMARY ELEC SYSTEM", "SECONDARY ELEC SYSTEM",
};

namespace {

constexpr int font = FONT_MONO_SMALL;
// Colours of the display.
constexpr int col_frame = 0, col_white = 43, col_green = 50, col_red = 51, col_g_meter = 92;
// The failure rule draws among the first 31 flags; the last is never set by damage.
constexpr int failure_draw_flags = 31;
// The right column's texts run to 22 characters of 6 units (the torpedo time line): it stands
// far enough in from the frame for the longest to end clear of a marker held at the frame's
// corner (10 units in, 10 wide).
constexpr float right_column_inset = 150;
// The weapon list hangs from the frame's top, as at 1024 x 768 (its first row 193 units below
// the top), whatever the window's height.
constexpr float weapon_list_drop = 193;
// The G meter's column stands from 105 units above the frame's foot to 143 below its top, as at
// 1024 x 768 (500 units for 10 G there); a taller window stretches the column and its scale.
constexpr float g_meter_foot = 105, g_meter_head = 143;

void text(int colour, float x, float y, const std::string& s) { OGL_draw_string(colour, x, y, s, NO_WRAP, font); }
void number(int colour, float x, float y, float value, int cells, int decimals) {
    OGL_draw_number(colour, x, y, value, cells, decimals, font);
}

// Every text is made once: the display draws each frame without touching the heap.
const std::string txt_laser = " LASER ";
const std::string txt_torpedo = "TORPEDO";
const std::string txt_torpedos = "TORPEDOS:";
const std::string txt_torp_distance = "torp dis =          m";
const std::string txt_torp_time = "torp time=         sec";
const std::string txt_light_ratio = "LIGHT-RATIO:            (v/c)";
const std::string txt_mass_ratio = " MASS-RATIO:            (rel)";
const std::string txt_altitude = "   ALTITUDE:             m";
const std::string txt_vertical_speed = " VERTICAL V:            m/s";
const std::string txt_orbital_speed = "  ORBITAL V:            m/s";
const std::string txt_throttle = "   THROTTLE:";
const std::string txt_reverse = "(REVERSE)";
const std::string txt_stability_on = "ARTIFICIAL STABILITY ON";
const std::string txt_stability_off = "ARTIFICIAL STABILITY OFF!";
// The G scale's labels: the two-cell number and its unit.
const std::array<std::string, 11> g_labels = {"00G", "01G", "02G", "03G", "04G", "05G", "06G", "07G", "08G", "09G", "10G"};

bool any_gain(const ShipDesign& d) {
    return d.sas_gain_roll > 0 || d.sas_gain_pitch > 0 || d.sas_gain_yaw > 0 || d.drift_arrest_lat > 0 ||
           d.drift_arrest_vert > 0 || d.drift_arrest_long > 0;
}

// Hoops as a rectangle at their own z = 0, targets as a box: the scene has no other picture of
// them. The corners are turned on the CPU, so that each kind is one batch of lines.
void draw_outlines(const hud_layout& f) {
    scene_projection(scene_near, scene_far);
    apply_view_rotation(true);
    glTranslatef(-eye_pos[0], -eye_pos[1], -eye_pos[2]);
    OGL_clip_rect(f.L, f.B, f.W - 20, f.H - 20);
    set_gl_state(1, 0, 3, 5, 9, 11);
    const int count = std::clamp(world_object_count, 0, capacity::world_objects);
    for (const int kind : {OBJ_HOOP, OBJ_TARGET}) {
        if (kind == OBJ_HOOP) glColor4f(0, 1, 0, 0.5f);
        else glColor4f(1, 0, 0, 1);
        glBegin(GL_LINES);
        for (int i = 0; i < count; ++i) {
            const WorldObject& o = world_objects[i];
            if (o.kind != kind) continue;
            float m[9];
            HUD_object_turn(o, m);
            const float hx = o.half_size[0], hy = o.half_size[1], hz = o.half_size[2];
            // Corners round the rectangle, at z = 0 (hoop) or at +hz and -hz (target).
            const float rx[4] = {-hx, -hx, hx, hx}, ry[4] = {-hy, hy, hy, -hy};
            float c[2][4][3];
            const int faces = kind == OBJ_HOOP ? 1 : 2;
            for (int side = 0; side < faces; ++side) {
                const float z = kind == OBJ_HOOP ? 0.0f : (side == 0 ? hz : -hz);
                for (int k = 0; k < 4; ++k) {
                    const float v[3] = {rx[k], ry[k], z};
                    for (int a = 0; a < 3; ++a) c[side][k][a] = o.pos[a] + m[3 * a] * v[0] + m[3 * a + 1] * v[1] + m[3 * a + 2] * v[2];
                }
                for (int k = 0; k < 4; ++k) {
                    glVertex3fv(c[side][k]);
                    glVertex3fv(c[side][(k + 1) % 4]);
                }
            }
            if (faces == 2) {
                for (int k = 0; k < 4; ++k) {
                    glVertex3fv(c[0][k]);
                    glVertex3fv(c[1][k]);
                }
            }
        }
        glEnd();
    }
    if (!external_view) draw_space_dust(ships[0].vel, sim_paused ? 0.0f : time_step);
    OGL_clip_off();
}

void draw_fuel_gauges(const hud_layout& f, const ShipDesign& d) {
    const float y0 = f.B + 5;
    for (int l = 0; l < capacity::tanks; ++l) {
        if (d.tank_fuel_type[l] == 0) continue;
        const float x = HUD_from_centred_x(285.0f + 15.0f * static_cast<float>(l));
        OGL_fill_rect(col_green, hud_alpha, x, y0, 10, HUD_fuel_gauge_height(d.tank_fuel[l], d.tank_max_fuel[l]));
        OGL_frame_rect(col_white, hud_alpha, x, y0, 10, 35);
    }
}

float weapon_row_y(float top, int m) { return top - weapon_list_drop - 10 * static_cast<float>(m); }

// Around the chosen weapon's text, on the rows between its ink and its neighbours' (the rows are
// 10 units apart, the ink 9 high).
void draw_weapon_frame(float x1, float top, const ShipState& s, const ShipDesign& d) {
    const int m = s.weapon_slot;
    if (m < 0 || m >= capacity::weapons || d.weapon_type[m] == WEAPON_NONE) return;
    OGL_frame_rect(col_green, 1, x1 + 25, weapon_row_y(top, m) - 3, 52, 11);
}

void draw_weapon_list(float x1, float top, const ShipState& s, const ShipDesign& d) {
    for (int m = 0; m < capacity::weapons; ++m) {
        const int type = d.weapon_type[m];
        const float y = weapon_row_y(top, m);
        if (type == WEAPON_LASER) text(col_green, x1 + 30, y, txt_laser);
        if (type == WEAPON_TORPEDO) text(col_green, x1 + 30, y, txt_torpedo);
    }
    text(col_green, x1 + 30, weapon_row_y(top, -1), txt_torpedos);
    number(col_green, x1 + 90, weapon_row_y(top, -1), static_cast<float>(s.torpedoes_left), 2, 0);
}

// The most recently launched torpedo still flying: torpedoes take their slots from the top down.
void draw_torpedo_data(float x1, float y0, const ShipState& s) {
    for (int k = 0; k < capacity::torpedoes; ++k) {
        if (s.torp_state[k] != TORP_LAUNCHED && s.torp_state[k] != TORP_ARMED) continue;
        const float* p = s.torp_rel_pos[k];
        // The numbers stand one blank after the '=' of their labels.
        text(col_green, x1, y0 + 10, txt_torp_distance);
        number(col_green, x1 + 66, y0 + 10, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 5, 0);
        text(col_green, x1, y0, txt_torp_time);
        number(col_green, x1 + 66, y0, s.torp_life[k], 5, 2);
        return;
    }
}

void draw_failure_list(float x1, float y0, const ShipState& s) {
    for (int i = 0; i < failure_flags; ++i) {
        if (s.failure[i]) text(col_red, x1, y0 + 350 - 10 * static_cast<float>(i), failure_texts[static_cast<std::size_t>(i)]);
    }
}

float g_reading(const ShipState& s) {
    const float a = std::sqrt(s.accel[0] * s.accel[0] + s.accel[1] * s.accel[1] + s.accel[2] * s.accel[2]);
    const float g = a / gravity_accel;
    return std::isfinite(g) ? g : 0.0f;
}
// The meter's column: its foot and its height, 10 G.
struct g_column {
    float foot, height;
};
g_column g_meter(const hud_layout& f) { return {f.B + g_meter_foot, (f.T - g_meter_head) - (f.B + g_meter_foot)}; }
float g_bar_height(float g, const g_column& c) { return std::clamp(c.height * g / 10, 0.0f, c.height); }

void draw_g_bar(float x0, const g_column& c, const ShipState& s) {
    const float g = g_reading(s);
    OGL_set_colour(col_g_meter, std::clamp(0.1f * g, 0.0f, 1.0f), std::clamp(1 - 0.1f * g, 0.0f, 1.0f), 0);
    OGL_fill_rect(col_g_meter, hud_alpha, x0, c.foot, 20, g_bar_height(g, c));
    OGL_frame_rect(col_white, hud_alpha, x0, c.foot, 20, c.height);
}

void draw_g_texts(float x0, const g_column& c, const ShipState& s) {
    const float g = g_reading(s);
    number(col_g_meter, x0 + 2, c.foot + g_bar_height(g, c) + 2, g, 3, 1);
    for (int k = 0; k <= 10; ++k) {
        text(col_white, x0 + 25, c.foot + c.height * static_cast<float>(k) / 10 - 3,
             g_labels[static_cast<std::size_t>(k)]);
    }
}

void draw_flight_figures(float x0, float y0, const ShipState& s, const ShipDesign& d) {
    const float xn = x0 + 78;
    text(col_green, x0, y0 + 70, txt_light_ratio);
    number(col_green, xn, y0 + 70, s.light_ratio, 6, 5);
    text(col_green, x0, y0 + 60, txt_mass_ratio);
    number(col_green, xn, y0 + 60, s.mass_ratio, 6, 5);
    if (planet_present) {
        text(col_green, x0, y0 + 50, txt_altitude);
        number(col_green, xn, y0 + 50, s.altitude, 6, 0);
        text(col_green, x0, y0 + 40, txt_vertical_speed);
        number(col_green, xn, y0 + 40, s.vertical_speed, 5, 0);
        text(col_green, x0, y0 + 30, txt_orbital_speed);
        number(col_green, xn, y0 + 30, s.orbital_speed, 5, 0);
    }
    if (any_gain(d)) text(col_green, x0, y0 + 20, s.stab_aug_on ? txt_stability_on : txt_stability_off);
    text(col_green, x0, y0 + 10, txt_throttle);
    number(col_green, xn, y0 + 10, s.command[IN_THROTTLE], 3, 2);
    // A blank after the throttle's three cells.
    if (s.reverse_mode) text(col_green, x0 + 102, y0 + 10, txt_reverse);
}

}  // namespace

// The frame is an item as large as the X window; the centred instruments keep the 1024-wide
// layout's x about the window's middle and stand on the frame's foot or hang from its top.
float HUD_from_window_x(float window_px) {
    return centred_on_window(static_cast<float>(xwin_width()), static_cast<float>(xwin_height())).x + window_px -
           window_x_offset();
}
float HUD_from_window_y(float window_py) {
    return centred_on_window(static_cast<float>(xwin_width()), static_cast<float>(xwin_height())).y + window_py -
           window_y_offset();
}
float HUD_from_centred_x(float logical_x) {
    return centred_on_window(1024, 768).x + logical_x - window_x_offset();
}

void HUD_object_turn(const WorldObject& o, float m[9]) {
    // place_object's turns: -heading about y, then pitch about x, then -roll about z.
    const double r = 3.14159265358979323846 / 180;
    const double ch = std::cos(-o.angle[1] * r), sh = std::sin(-o.angle[1] * r);
    const double cp = std::cos(o.angle[0] * r), sp = std::sin(o.angle[0] * r);
    const double cr = std::cos(-o.angle[2] * r), sr = std::sin(-o.angle[2] * r);
    const double y[9] = {ch, 0, sh, 0, 1, 0, -sh, 0, ch};
    const double x[9] = {1, 0, 0, 0, cp, -sp, 0, sp, cp};
    const double z[9] = {cr, -sr, 0, sr, cr, 0, 0, 0, 1};
    double yx[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            yx[3 * i + j] = y[3 * i] * x[j] + y[3 * i + 1] * x[3 + j] + y[3 * i + 2] * x[6 + j];
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            m[3 * i + j] =
                static_cast<float>(yx[3 * i] * z[j] + yx[3 * i + 1] * z[3 + j] + yx[3 * i + 2] * z[6 + j]);
        }
}

void HUD_store_frame(ShipDesign& d, float W, float H) {
    d.hud_frame[0] = 10;
    d.hud_frame[1] = W - 10;
    d.hud_frame[2] = 10;
    d.hud_frame[3] = H - 10;
    d.hud_centre[0] = W / 2;
    d.hud_centre[1] = W - 20;
    d.hud_centre[2] = H / 2;
    d.hud_centre[3] = H - 20;
}

hud_layout HUD_layout() {
    hud_layout f{};
    f.W = static_cast<float>(xwin_width());
    f.H = static_cast<float>(xwin_height());
    f.L = HUD_from_window_x(10);
    f.R = HUD_from_window_x(f.W - 10);
    f.B = HUD_from_window_y(10);
    f.T = HUD_from_window_y(f.H - 10);
    f.cx = HUD_from_window_x(f.W / 2);
    f.cy = HUD_from_window_y(f.H / 2);
    // An off-centre frustum moves the whole picture: the view axis lands that many half-widths
    // (half-heights) from the centre.
    const float sx = std::isfinite(frustum_shift[1]) ? frustum_shift[1] : 0.0f;
    const float sy = std::isfinite(frustum_shift[0]) ? frustum_shift[0] : 0.0f;
    f.axis_x = f.cx - sx * f.W / 2;
    f.axis_y = f.cy - sy * f.H / 2;
    return f;
}

float HUD_fuel_gauge_height(float fuel, float capacity) {
    if (!(capacity > 0) || !std::isfinite(capacity) || !std::isfinite(fuel)) return 0;
    return 35 * std::clamp(fuel / capacity, 0.0f, 1.0f);
}

int HUD_failures_due(float hull, float max_hull) {
    if (!(max_hull > 0) || !std::isfinite(max_hull) || !std::isfinite(hull)) return 0;
    const double n = (1.0 - static_cast<double>(hull) / max_hull) * 31.0;
    // Held within the table before rounding: a hull far below zero still asks for 31 at most.
    return static_cast<int>(std::lround(std::clamp(n, 0.0, 31.0)));
}

int HUD_failure_step(ShipState& s, float max_hull, int random_integer) {
    const int due = HUD_failures_due(s.hull, max_hull);
    int set = 0;
    for (const int flag : s.failure) set += flag != 0 ? 1 : 0;
    if (set >= due) return -1;
    const int k = ((random_integer % failure_draw_flags) + failure_draw_flags) % failure_draw_flags;
    if (s.failure[k]) return -1;
    s.failure[k] = 1;
    return k;
}

void HUD_draw() {
    ShipState& s = ships[0];
    ShipDesign& d = ship_designs[0];
    const hud_layout f = HUD_layout();
    HUD_store_frame(d, f.W, f.H);

    draw_outlines(f);

    OGL_projection(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    OGL_frame_rect(col_frame, 0.25f, f.L, f.B, f.W - 20, f.H - 20);
    OGL_clip_rect(f.L, f.B, f.W - 20, f.H - 20);

    HUD_draw_targeting(f);
    HUD_draw_radar();
    HUD_draw_thrust_diagram();
    set_gl_state(1, 0, 3, 5, 9, 11);

    const float x0 = f.L + 5, x1 = f.R - right_column_inset, y0 = f.B + 5;
    const g_column g = g_meter(f);
    HUD_failure_step(s, d.max_hull, std::rand());
    // The gauges' boxes first, then every text of the columns as one run.
    draw_fuel_gauges(f, d);
    draw_weapon_frame(x1, f.T, s, d);
    draw_g_bar(x0, g, s);
    OGL_begin_text_run(font);
    draw_weapon_list(x1, f.T, s, d);
    draw_torpedo_data(x1, y0, s);
    draw_failure_list(x1, y0, s);
    draw_g_texts(x0, g, s);
    draw_flight_figures(x0, y0, s, d);
    OGL_end_text_run();

    OGL_clip_off();
    OGL_line(col_white, 0.5f, f.cx - 10, f.cy, f.cx + 10, f.cy);
    OGL_line(col_white, 0.5f, f.cx, f.cy - 10, f.cx, f.cy + 10);
}
