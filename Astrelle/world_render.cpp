// The world renderer: one complete frame of the flight screen, immediate-mode OpenGL 1.x.
#include "Astrelle/world_render.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/half_res_effects.h"
#include "Astrelle/hud.h"
#include "Astrelle/init_resources.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/init_world.h"
#include "Astrelle/overlays.h"
#include "Astrelle/render_cache.h"
#include "Astrelle/space_main.h"
#include "Astrelle/still_screens.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/ship_model.h"
#include "Astrelle/tail_impostor.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/Graph/hl_graph.h"
#include "Common/Graph/hl_graph_platform.h"

namespace {

// Draws a complete frame of the flight screen in a fixed order of passes. draw_world sets the
// camera, projection and view rotation, draws the stars, then shifts the world by the eye position
// and keeps that matrix in scene_matrix for the camera-facing sprites. Bodies, comet tails,
// planets, ships, lasers, torpedoes and effects follow in world coordinates, then the cockpit with
// its own depth range, and last the flat displays. The order matters, because some passes rely on
// a matrix, texture or setting left by an earlier step.
constexpr double pi = 3.14159265358979323846;
constexpr float deg = static_cast<float>(pi / 180);

struct help_line {
    float y;
    const char* text;
};
// The key-help panel: the title line, then the flight keys.
constexpr help_line key_help_lines[13] = {
    {540, "tab    toggle instruction (keys) onscreen"},
    {520, "p      toggle pause"},
    {510, "t      toggle targeting info on/off"},
    {500, "s      stability augmentation on/off"},
    {490, ".      throttle controls reverse engines yes/no"},
    {470, "arrows select weapon"},
    {460, "space  fire selected weapon"},
    {440, "enter  target closest line of sight"},
    {430, "[ ]    target previous/next"},
    {410, "i k    thrusters up/down"},
    {400, "j l    thrusters left/right"},
    {390, "r f    thrusters fore/aft"},
    {380, "1..0   throttle"},
};

// The angle is the table index itself, with no wrapping, so it must not be negative. The comet
// tail asks for 0 to 360 inclusive.
float sin_deg(int a) { return sin_table[static_cast<std::size_t>(a)]; }
float cos_deg(int a) { return cos_table[static_cast<std::size_t>(a)]; }

int ships_drawn() { return std::clamp(ship_count, 0, capacity::ships_in_flight_max); }

float distance_to_eye(const float p[3]) {
    const float dx = p[0] - eye_pos[0], dy = p[1] - eye_pos[1], dz = p[2] - eye_pos[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The modelview matrix of the scene after the eye translation: billboards use it to face the
// camera by the whole view rotation, so that they show in every cockpit direction.
float scene_matrix[16];

// Starts a camera-facing frame at world position p: the rotation is undone, only the position
// (in view space) remains.
void begin_facing(const float p[3]) {
    // OpenGL stores matrices by column, so m[12] to m[14] hold the translation. With no view
    // rotation and the eye at (0, 0, 100), a sprite at the origin lands at (0, 0, -100).
    const float* m = scene_matrix;
    const float vx = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    const float vy = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    const float vz = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
    // The pushed matrix stays on the stack, so each caller must end its sprite with glPopMatrix.
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(vx, vy, vz);
}

// Must run before draw_world applies the eye translation: under the view rotation alone the stars
// turn with the camera but never come closer, however far the ship flies.
void draw_stars() {
    set_gl_state(0, 0, 3, 5, 9, 11);
    glColor4f(1, 1, 1, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, stars);
    glDrawArrays(GL_POINTS, 0, capacity::stars);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void set_light() {
    const float a = sun_angles[0] * deg;
    const float e = sun_angles[1] * deg;
    const float ambient[4] = {0.1f, 0.1f, 0.1f, 1};
    const float diffuse[4] = {0.9f, 0.9f, 0.9f, 1};
    // The fourth component 0 makes this a direction towards the light. OpenGL transforms it by the
    // model-view matrix current at the call, so the view rotation must already be in place. Both
    // angles at 0 give (0, 0, 1).
    const float position[4] = {-std::sin(a) * std::cos(e), -std::sin(e), std::cos(a) * std::cos(e), 0};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
}

void draw_bodies() {
    set_gl_state(1, 1, 2, 4, 8, 10);
    OGL_bind_tex(TEX_ASTEROID, 0);
    const int count = std::clamp(world_object_count, 0, capacity::world_objects);
    for (int i = 0; i < count; ++i) {
        const WorldObject& o = world_objects[i];
        if (o.kind != OBJ_ASTEROID && o.kind != OBJ_COMET) continue;
        // A body of radius 500 is drawn only within 100,000 units of the eye. The negated
        // comparison also drops a body whose distance is not a number.
        if (!(distance_to_eye(o.pos) < body_draw_radii * o.radius)) continue;
        if (!render_cache_enabled) {
            glPushMatrix();
            place_object(o.pos, o.angle[0], o.angle[1], o.angle[2]);
            draw_object_mesh(i);
            glPopMatrix();
            continue;
        }
        // The mesh's bumps stay within 1.25 half sizes of its centre.
        const float bound = 1.3f * std::max({o.radius, o.half_size[0], o.half_size[1], o.half_size[2]});
        if (!sphere_visible(o.pos, bound)) continue;
        glPushMatrix();
        place_object(o.pos, o.angle[0], o.angle[1], o.angle[2]);
        draw_object_mesh_arrays(i, projected_radius_pixels(o.pos, o.radius));
        glPopMatrix();
    }
}

// Segments first..end-1 of the tail of comet `object`, in world axes at the current model-view.
void draw_tail_of(int object, int first, int end) {
    const WorldObject& o = world_objects[object];
    glPushMatrix();
    glTranslatef(o.pos[0], o.pos[1], o.pos[2]);
    glRotatef(-sun_angles[0], 0, 1, 0);
    glRotatef(sun_angles[1], 1, 0, 0);
    draw_comet_tail(o.radius, first, end);
    glPopMatrix();
}

void draw_comet_tails() {
    const int count = std::clamp(world_object_count, 0, capacity::world_objects);
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const WorldObject& o = world_objects[i];
        if (o.kind != OBJ_COMET) continue;
        if (!any) {
            set_gl_state(1, 1, 3, 5, 8, 11);
            OGL_bind_tex(TEX_COMET_TAIL, 0);
            glDisable(GL_CULL_FACE);
            any = true;
        }
        // The tail streams up to 1,000 radii from the head, 100 radii wide.
        if (!sphere_visible(o.pos, 1010 * o.radius)) continue;
        if (render_cache_enabled && draw_tail_from_image(i, draw_tail_of)) continue;
        draw_tail_of(i, 0, comet_tail_segments);
    }
    if (any) glEnable(GL_CULL_FACE);
}

// Walks the sphere in steps of 2 degrees: 90 strips, each with 181 pairs of points. L = 360 has
// its own column with texture coordinate 1, so the image closes without running backwards across
// the seam.
void draw_planet_mesh() {
    for (int A = 0; A <= 178; A += 2) {
        glBegin(GL_QUAD_STRIP);
        for (int L = 0; L <= 360; L += 2) {
            glNormal3fv(planet_normals[L][A + 2]);
            glTexCoord2f(L / 360.0f, (A + 2) / 180.0f);
            glVertex3fv(planet_mesh[L][A + 2]);
            glNormal3fv(planet_normals[L][A]);
            glTexCoord2f(L / 360.0f, A / 180.0f);
            glVertex3fv(planet_mesh[L][A]);
        }
        glEnd();
    }
}

// Only the position is taken from the planet object; the shared mesh keeps its own size and
// orientation.
void draw_planets() {
    const int count = std::clamp(world_object_count, 0, capacity::world_objects);
    for (int i = 0; i < count; ++i) {
        const WorldObject& o = world_objects[i];
        if (o.kind != OBJ_PLANET) continue;
        set_gl_state(1, 1, 2, 4, 8, 10);
        OGL_bind_tex(TEX_PLANET, 0);
        glPushMatrix();
        glTranslatef(o.pos[0], o.pos[1], o.pos[2]);
        if (render_cache_enabled) draw_planet_cached(draw_planet_mesh);
        else draw_planet_mesh();
        glPopMatrix();
    }
}

// Vector v in ship axes turned as place_object turns the ship (heading, then pitch, then roll).
void turn_like_object(float pitch, float heading, float roll, const float v[3], float out[3]) {
    constexpr float rad = 3.14159265358979f / 180;
    const float sr = std::sin(-roll * rad), cr = std::cos(-roll * rad);
    const float sp = std::sin(pitch * rad), cp = std::cos(pitch * rad);
    const float sh = std::sin(-heading * rad), ch = std::cos(-heading * rad);
    const float x1 = cr * v[0] - sr * v[1], y1 = sr * v[0] + cr * v[1], z1 = v[2];  // about z
    const float y2 = cp * y1 - sp * z1, z2 = sp * y1 + cp * z1;                     // about x
    out[0] = ch * x1 + sh * z2;                                                     // about y
    out[1] = y2;
    out[2] = -sh * x1 + ch * z2;
}

// Whether any of a ship's bounding spheres shows, and the most pixels per metre at the nearest
// point of those that do (the level of detail its nearest shown part allows).
struct ship_view {
    bool shown = false;
    float pixels_per_metre = 0;
};
ship_view view_of_ship(int slot, const float p[3]) {
    const ShipState& s = ships[slot];
    std::array<ship_bound_sphere, max_ship_bounds> spheres, geometry;
    const int n = ship_bound_spheres(slot, true, spheres);
    const int m = ship_bound_spheres(slot, false, geometry);
    ship_view v;
    for (int k = 0; k < n; ++k) {
        float c[3];
        const ship_bound_sphere& b = spheres[static_cast<std::size_t>(k)];
        turn_like_object(s.euler[EU_PITCH], s.euler[EU_HEADING], s.euler[EU_ROLL], b.centre, c);
        for (int j = 0; j < 3; ++j) c[j] += p[j];
        // A little more than the sphere: the turn here and the one the renderer makes round apart.
        if (!sphere_visible(c, 1.001f * b.radius + 0.01f)) continue;
        v.shown = true;
        if (n != m) {  // a design of sizes out of range: its whole sphere
            v.pixels_per_metre = std::max(v.pixels_per_metre, nearest_pixels_per_metre(p, ship_model_radius(slot)));
        } else {
            const ship_bound_sphere& g = geometry[static_cast<std::size_t>(k)];
            turn_like_object(s.euler[EU_PITCH], s.euler[EU_HEADING], s.euler[EU_ROLL], g.centre, c);
            for (int j = 0; j < 3; ++j) c[j] += p[j];
            v.pixels_per_metre = std::max(v.pixels_per_metre, nearest_pixels_per_metre(c, 1.001f * g.radius + 0.01f));
        }
    }
    return v;
}

void draw_ships_in_scene() {
    const int first = ((current_view >= 900 && current_view <= 907) || current_view == VIEW_POINT) ? 1 : 0;
    for (int i = first; i < ships_drawn(); ++i) {
        const ShipState& s = ships[i];
        if (!s.present) continue;
        const float p[3] = {static_cast<float>(s.pos[0]), static_cast<float>(s.pos[1]), static_cast<float>(s.pos[2])};
        const float radius = ship_draw_radius(i);
        if (!sphere_visible(p, radius)) continue;
        // Every part of it off screen: nothing to draw (culling is the cached path's).
        const ship_view seen = render_cache_enabled ? view_of_ship(i, p) : ship_view{true, 0};
        if (!seen.shown) continue;
        // The level its nearest part allows: every outline within half a pixel there.
        ship_detail_level = render_cache_enabled ? ship_detail_level_for(seen.pixels_per_metre) : 0;
        glPushMatrix();
        place_object(p, s.euler[EU_PITCH], s.euler[EU_HEADING], s.euler[EU_ROLL]);
        draw_ship(i);
        glPopMatrix();
    }
    ship_detail_level = 0;
}

void draw_lasers() {
    bool any = false;
    for (int i = 0; i < ships_drawn(); ++i) {
        const ShipState& s = ships[i];
        for (int w = 0; w < capacity::weapons; ++w) {
            if (!s.laser_on[w] || ship_designs[i].weapon_type[w] != WEAPON_LASER) continue;
            if (!any) {
                set_gl_state(1, 0, 3, 5, 8, 10);
                glBegin(GL_LINES);
                any = true;
            }
            float alpha = 0.5f + 0.5f * flicker_random();
            if (alpha > 0.99f) alpha = 1;
            const auto& c = colour_table[51];
            glColor4f(c[0], c[1], c[2], alpha);
            glVertex3fv(s.beam_start[w]);
            glColor4f(c[0], c[1], c[2], 0);
            glVertex3fv(s.beam_end[w]);
        }
    }
    if (any) glEnd();
}

void draw_torpedoes() {
    set_gl_state(1, 1, 3, 5, 8, 11);
    OGL_bind_tex(TEX_FIRE_ATLAS, 0);
    for (int i = 0; i < ships_drawn(); ++i) {
        const ShipState& s = ships[i];
        for (int k = 0; k < capacity::torpedoes; ++k) {
            if (s.torp_state[k] != TORP_LAUNCHED && s.torp_state[k] != TORP_ARMED) continue;
            const double life = s.torp_life[k];
            // The product of the two waves stays within -1 and 1, so alpha lies between 0.5 and 1.
            // Adding k shifts the phase, so one ship's torpedoes do not pulse in step.
            float alpha = static_cast<float>(0.5 + 0.5 * std::fabs(std::sin(10.45 * life + k) * std::cos(50.23 * life + k)));
            if (alpha > 0.99f) alpha = 1;
            OGL_apply_colour(49, alpha);
            const float size = torpedo_half_size(distance_to_eye(s.torp_pos[k]));
            begin_facing(s.torp_pos[k]);
            glRotatef(s.torp_spin_angle[k], 0, 0, 1);
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0);
            glVertex3f(-size, -size, 0);
            glTexCoord2f(0, 0.5f);
            glVertex3f(-size, size, 0);
            glTexCoord2f(0.5f, 0.5f);
            glVertex3f(size, size, 0);
            glTexCoord2f(0.5f, 0);
            glVertex3f(size, -size, 0);
            glEnd();
            glPopMatrix();
        }
    }
}

// Torpedoes use the atlas quarter that starts at (0, 0); this hands out the other three. Kinds
// other than 1 and 5 share the last one.
void effect_quarter(int kind, float& s0, float& t0, float& s1, float& t1) {
    switch (kind) {
        case 1: s0 = 0.5f, t0 = 0, s1 = 1, t1 = 0.5f; break;
        case 5: s0 = 0, t0 = 0.5f, s1 = 0.5f, t1 = 1; break;
        default: s0 = 0.5f, t0 = 0.5f, s1 = 1, t1 = 1; break;
    }
}

// The cached path's puffs: fragments of no alpha are dropped before blending (blending them
// leaves the pixel as it was), and a puff whose texels are larger than the pixels samples only the
// atlas's first level, so for it a plain linear filter gives what the mipmapped one does without
// choosing a level per pixel. Both spare a software renderer work on the scene's costliest layers.
struct puff_filter {
    bool on = false;
    float texels_per_metre_pixel = 0;  // texels a pixel spans at depth z: this * z / R
    GLint min_filter = GL_LINEAR_MIPMAP_LINEAR;
    GLfloat alpha_ref = 0.5f;
    bool linear = false;  // the plain filter is set now

    void begin(float quarter_texels) {
        on = render_cache_enabled;
        if (!on) return;
        GLfloat P[16];
        GLint vp[4];
        glGetFloatv(GL_PROJECTION_MATRIX, P);
        glGetIntegerv(GL_VIEWPORT, vp);
        // Pixels per metre at unit depth, the smaller of the two axes.
        const float f_px = std::min(std::fabs(P[0]) * static_cast<float>(vp[2]), std::fabs(P[5]) * static_cast<float>(vp[3])) / 2;
        // A quad of half-diagonal R is sqrt(2) R wide and holds a quarter of the atlas.
        texels_per_metre_pixel = f_px > 0 ? quarter_texels / (1.4142f * f_px) : 1e30f;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
        glGetFloatv(GL_ALPHA_TEST_REF, &alpha_ref);
        set_gl_state(1, 1, 3, 7, 8, 11);
        glAlphaFunc(GL_GREATER, 0);
        linear = false;
    }
    // Before puff of half-diagonal R at depth z, inside glBegin(GL_QUADS).
    void choose(float R, float z) {
        if (!on) return;
        // Well under a texel a pixel, so that no pixel's level can come out above the first.
        const bool magnified = R > 0 && texels_per_metre_pixel * z / R <= 0.8f;
        if (magnified == linear) return;
        glEnd();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, magnified ? GL_LINEAR : min_filter);
        linear = magnified;
        glBegin(GL_QUADS);
    }
    void end() {
        if (!on) return;
        if (linear) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
        glAlphaFunc(GL_GREATER, alpha_ref);
        set_gl_state(1, 1, 3, 5, 8, 11);
    }
};

// Effect i of the ring: its puffs, in the torpedoes' state.
void draw_effect(int i) {
    const VisualEffect& fx = effects[i];
    if (fx.kind <= 0 || fx.kind >= effect_kind_count) return;
    const float life = effect_lifetime[fx.kind];
    const float size = effect_size[fx.kind];
    const int n = static_cast<int>(10 * life);
    float s0, t0, s1, t1;
    effect_quarter(fx.kind, s0, t0, s1, t1);
    puff_filter filter;
    GLint atlas_width = 0;
    if (render_cache_enabled) glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &atlas_width);
    filter.begin((s1 - s0) * static_cast<float>(atlas_width));
    begin_facing(fx.pos);
    GLfloat facing[16] = {};  // read only when the filter is on
    if (filter.on) glGetFloatv(GL_MODELVIEW_MATRIX, facing);
    glBegin(GL_QUADS);
    for (int j = 0; j < n; ++j) {
        const float t = (fx.age - puff_birth(j, n, life)) / 0.5f;
        if (!(t >= 0 && t <= 1)) continue;
        const float R = std::sqrt(t) * size;
        filter.choose(R, -facing[14]);
        const float phi = static_cast<float>(2 * pi) * random_table[static_cast<std::size_t>((i + j) % capacity::random_numbers)];
        const float sp = R * std::sin(phi), cp = R * std::cos(phi);
        OGL_apply_colour(49, 0.2f * (1 - t));
        glTexCoord2f(s0, t0);
        glVertex3f(sp, cp, 0);
        glTexCoord2f(s0, t1);
        glVertex3f(cp, -sp, 0);
        glTexCoord2f(s1, t1);
        glVertex3f(-sp, -cp, 0);
        glTexCoord2f(s1, t0);
        glVertex3f(-cp, sp, 0);
    }
    glEnd();
    glPopMatrix();
    filter.end();
}

void draw_effects() {
    for (int i = 0; i < capacity::effects; ++i) draw_effect(i);
}

void draw_cockpit_pass() {
    set_gl_state(1, 1, 2, 4, 8, 10);
    // Scene depths were made with other near and far planes and cannot be compared with the
    // cockpit's. Clearing them also puts the cockpit in front of everything drawn so far.
    glClear(GL_DEPTH_BUFFER_BIT);
    scene_projection(cockpit_near, cockpit_far);
    glRotatef(cockpit_look[0], -1, 0, 0);
    glRotatef(cockpit_look[1], 0, 1, 0);
    const float* vp = ship_designs[0].view_point;
    glTranslatef(-vp[0], -vp[1], -vp[2]);
    draw_ship(0);
}

// The key help stands in the display's upper right, beside the weapon list, where no instrument
// and no marker of a target ahead comes: its place follows the frame's top and right side at any
// window size. The box holds the lines with a margin of 10 and 12.
constexpr float key_help_right = 135, key_help_top = 14, key_help_width = 300, key_help_height = 190;

void draw_key_help() {
    const hud_layout f = HUD_layout();
    const float left = f.R - key_help_right - key_help_width, top = f.T - key_help_top;
    OGL_fill_rect(43, 0.5f, left, top - key_help_height, key_help_width, key_help_height);
    OGL_fill_rect(66, 0.5f, left, top - key_help_height, key_help_width, key_help_height);
    // The title pulses while the flight runs; a paused flight stands as one picture, so there it
    // holds the bright green the pulse rises to.
    const int title_colour = sim_paused ? 44 : 72;
    // The lines as laid out for a box whose top stood at 555.
    for (int i = 0; i < 13; ++i) {
        OGL_draw_string(i == 0 ? title_colour : 50, left + 10, top - 555 + key_help_lines[i].y, key_help_lines[i].text, NO_WRAP,
                        FONT_MONO_SMALL);
    }
}

}  // namespace

void scene_projection(float near_plane, float far_plane) {
    OGL_projection(3, view_frustum[0], view_frustum[1], view_frustum[2], view_frustum[3], screen_setup[8],
                   screen_setup[9], screen_setup[10], screen_setup[11], near_plane, far_plane, view_zoom[1]);
}

// Each call acts on a vertex before the ones above it, so the model is rolled, then pitched, then
// turned to its heading and last moved. A heading of 90 swings the model's -z axis to +x.
void place_object(const float pos[3], float pitch, float heading, float roll) {
    glTranslatef(pos[0], pos[1], pos[2]);
    glRotatef(-heading, 0, 1, 0);
    glRotatef(pitch, 1, 0, 0);
    glRotatef(-roll, 0, 0, 1);
}

// Up to about 316 units away the half size stays 10. Beyond that it grows with the square root of
// the distance, so far torpedoes stay easier to see: at 31,623 it is 100.
float torpedo_half_size(float d) { return 10 * std::max(1.0f, std::pow(d * d * 0.00001f, 0.25f)); }

// Spreads the births evenly from 0 to life - 0.5, so that the last puff can finish in time. A
// single puff is placed midway, which also avoids dividing by n - 1 = 0.
float puff_birth(int j, int n, float life) {
    if (n <= 1) return (life - 0.5f) / 2;
    return static_cast<float>(j) * (life - 0.5f) / static_cast<float>(n - 1);
}

void draw_comet_tail(float r, int first_segment, int end_segment) {
    const float L = 1000 * r;
    if (!(L > 0) || !std::isfinite(L)) return;
    const double phase_turns = sim_time * 500 / L;
    const float p = static_cast<float>(phase_turns - std::trunc(phase_turns));
    const float step = 0.025f;
    auto ring_point = [&](float u, float k, int a, float out[3]) {
        const float rho = 100 * r * u * k;
        const float theta = static_cast<float>(10 * pi) * (u - p - k);
        out[0] = rho * sin_deg(a) + 0.1f * r * std::sin(theta);
        out[1] = rho * cos_deg(a) + 0.1f * r * std::cos(theta);
        out[2] = 10 * r - L * u * u + 0.1f * r * std::cos(theta);
    };
    auto ring_alpha = [](float u) {
        const float a = std::clamp(0.25f * (1 - u * u), 0.0f, 0.25f);
        return a * a;
    };
    int segment = 0;
    for (float u = 0; u < 1 && segment < end_segment; u += step, ++segment) {
        if (segment < first_segment) continue;
        const float u1 = u + step;
        const float a0 = ring_alpha(u);
        const float a1 = ring_alpha(u1);
        // A band fainter than half a step of an 8-bit channel leaves every pixel as it was.
        if (render_cache_enabled && std::max(a0, a1) < 0.5f / 255) continue;
        for (float k = 0.1f; k <= 1; k += 0.1f) {
            float t_near, t_far;  // t at ring u and at ring u + step
            if (segment % 2 == 0) {
                t_near = -p / step - 1 + k;
                t_far = -p / step + k;
            } else {
                t_near = -p / step + k;
                t_far = 1 - p / step + k;
            }
            glBegin(GL_QUAD_STRIP);
            int i = 0;
            for (int a = 0; a <= 360; a += 20, ++i) {
                const float s = (i % 2 == 0) ? 1.0f : 0.0f;
                float v[3];
                ring_point(u1, k, a, v);
                glColor4f(1, 1, 1, a1);
                glTexCoord2f(s, t_far);
                glVertex3fv(v);
                ring_point(u, k, a, v);
                glColor4f(1, 1, 1, a0);
                glTexCoord2f(s, t_near);
                glVertex3fv(v);
            }
            glEnd();
        }
    }
}

void draw_object_mesh(int object) {
    if (object < 0 || object >= capacity::world_objects) return;
    const WorldObject& o = world_objects[object];
    // The clamps keep i + 1 and j inside the stored arrays, since the strips also read the ring
    // and column at the upper limit.
    const int rows = std::clamp(o.mesh_rows, 1, mesh_ring_max - 1);
    const int cols = std::clamp(o.mesh_cols, 3, mesh_col_max - 1);
    for (int i = 0; i < rows; ++i) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int j = 0; j <= cols; ++j) {
            glTexCoord2f(static_cast<float>(j), 1);
            glNormal3fv(o.mesh_normal[i + 1][j]);
            glVertex3fv(o.mesh_vertex[i + 1][j]);
            glTexCoord2f(static_cast<float>(j), 0);
            glNormal3fv(o.mesh_normal[i][j]);
            glVertex3fv(o.mesh_vertex[i][j]);
        }
        glEnd();
    }
    // The two caps go round in opposite directions, so that both face outwards when back faces are
    // culled.
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2fv(o.pole_texcoord[0]);
    glNormal3fv(o.pole_normal[0]);
    glVertex3fv(o.pole_vertex[0]);
    for (int j = cols; j >= 0; --j) {
        glTexCoord2fv(o.mesh_texcoord[0][j]);
        glNormal3fv(o.mesh_normal[0][j]);
        glVertex3fv(o.mesh_vertex[0][j]);
    }
    glEnd();
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2fv(o.pole_texcoord[1]);
    glNormal3fv(o.pole_normal[1]);
    glVertex3fv(o.pole_vertex[1]);
    for (int j = 0; j <= cols; ++j) {
        glTexCoord2fv(o.mesh_texcoord[rows][j]);
        glNormal3fv(o.mesh_normal[rows][j]);
        glVertex3fv(o.mesh_vertex[rows][j]);
    }
    glEnd();
}

// Undoes eye_angles only, unlike begin_facing, which cancels the whole stored view rotation. With
// a non-zero hz the quad is tilted: its left edge lies at -hz and its right edge at +hz.
void draw_billboard_quad(float hx, float hy, float hz, float s0, float t0, float s1, float t1,
                         const float position[3], float spin) {
    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    glRotatef(-eye_angles[1], 0, 1, 0);
    glRotatef(eye_angles[0], 1, 0, 0);
    glRotatef(spin - eye_angles[2], 0, 0, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex3f(-hx, -hy, -hz);
    glTexCoord2f(s0, t1);
    glVertex3f(-hx, hy, -hz);
    glTexCoord2f(s1, t1);
    glVertex3f(hx, hy, hz);
    glTexCoord2f(s1, t0);
    glVertex3f(hx, -hy, hz);
    glEnd();
    glPopMatrix();
}

void draw_world() {
    set_camera();
    scene_projection(scene_near, scene_far);
    apply_view_rotation(true);

    const float fog_colour[4] = {0, 0, 0, 1};
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogfv(GL_FOG_COLOR, fog_colour);
    glFogf(GL_FOG_START, star_fog_start);
    glFogf(GL_FOG_END, star_fog_end);
    set_gl_state(1, 0, 3, 4, 8, 10);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    draw_stars();

    glTranslatef(-eye_pos[0], -eye_pos[1], -eye_pos[2]);
    glGetFloatv(GL_MODELVIEW_MATRIX, scene_matrix);
    capture_view_volume();
    set_light();
    // The off-screen images first, while the renderer has little queued.
    if (render_cache_enabled) prepare_tail_images(scene_matrix, draw_tail_of);
    if (render_cache_enabled) prepare_half_res_effects(scene_matrix, draw_effect);

    draw_bodies();
    draw_comet_tails();
    // What is drawn so far goes to the renderer now: a software renderer fills the sky, the rocks
    // and the tails (most of its pixels) while the ships are still being sent.
    glFlush();
    draw_planets();
    draw_ships_in_scene();
    draw_lasers();
    draw_torpedoes();
    if (!(render_cache_enabled && lay_over_half_res_effects(scene_matrix))) draw_effects();
    glFlush();  // the same for the ships and effects, while the displays are sent

    clear_view_volume();
    if (current_view >= 900 && current_view <= 907) draw_cockpit_pass();
    if (current_view == VIEW_FORWARD) HUD_draw();

    OGL_projection(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    if (key_help_on) draw_key_help();
    draw_overlays();
}
