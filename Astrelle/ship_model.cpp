// Primitives of the ship model. The program runs with clockwise front faces and back faces culled:
// every strip and cap below lists its vertices so that its outside is the front.
#include "Astrelle/model_batch.h"
#include "Astrelle/ship_model.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Common/GenC/constants.h"
#include "Common/Graph/hl_graph_state.h"

namespace {

// Texture repeat used where a girder's size would make it zero (the texture then only crowds).
constexpr float small_repeat = 0.1f;
// Most cross-brace frames a girder draws, however long it is: a performance guard of ours, not part
// of the drawing rule, so that one very long, finely braced girder cannot stall every frame.
constexpr int max_girder_intervals = 1000;
constexpr float tunnel_radius = 1.5f;
// The rib and ring loops in draw_biodome step by a literal 30, so this value has to agree with
// them.
constexpr float rib_step = 30.0f;

// The table is indexed by whole degrees. Callers here stay within 0 to 360 inclusive, so entry 360
// must exist; a negative angle would turn into a huge index.
float sin_deg(int a) { return sin_table[static_cast<std::size_t>(a)]; }
float cos_deg(int a) { return cos_table[static_cast<std::size_t>(a)]; }

void opaque_state() { model_state(0, 1, 2, 4, 8, 10); }
// Callers go back to opaque_state when their blended part is done, since the next primitive does
// not set the state itself.
void blend_state() { model_state(0, 1, 2, 5, 8, 10); }

// Half a pixel: how far a coarser outline may stray from the full one.
constexpr float outline_tolerance_pixels = 0.5f;

// A radius in pixels at the level being drawn (0 size at full detail counts as infinite).
float radius_pixels(float radius) { return std::fabs(radius) * model_detail_pixels_per_metre; }

// A square-section bar running along axis `a` from `start` to `end` (coordinates on that axis),
// centred on (cb, cc) on axes b and c; b x c must point against the bar's direction so that the
// faces come out clockwise seen from outside.
void square_bar(int a, int b, int c, float start, float end, float cb, float cc, float h, float s_end) {
    // The fifth corner repeats the first to close the strip round the bar. The two ends stay open.
    static constexpr float corner[5][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    model_begin(GL_QUAD_STRIP);
    for (int i = 0; i < 5; ++i) {
        float n[3] = {0, 0, 0};
        // 0.707 is about 1/sqrt(2), so the normal is a unit vector pointing diagonally out of the
        // edge. Adjoining faces share it and are shaded smoothly into each other.
        n[b] = 0.707f * corner[i][0];
        n[c] = 0.707f * corner[i][1];
        model_normal(n);
        float v[3];
        v[b] = cb + h * corner[i][0];
        v[c] = cc + h * corner[i][1];
        v[a] = start;
        model_tex_coord(0, static_cast<float>(i));
        model_vertex(v);
        v[a] = end;
        model_tex_coord(s_end, static_cast<float>(i));
        model_vertex(v);
    }
    model_end();
}

// Maps the unit circle onto the texture square from 0 to 1: 0 degrees gives (0.5, 1) and 90
// degrees gives (1, 0.5).
void cap_texcoord(int a) { model_tex_coord(0.5f * sin_deg(a) + 0.5f, 0.5f * cos_deg(a) + 0.5f); }

// A flat polygon of radius rho at z, its angles ascending or descending, a corner every `step`
// degrees.
void cap_polygon(float rho, float z, bool ascending, int step) {
    model_begin(GL_POLYGON);
    for (int i = 0; i * step <= 360; ++i) {
        const int a = ascending ? i * step : 360 - i * step;
        cap_texcoord(a);
        model_vertex(rho * sin_deg(a), -rho * cos_deg(a), z);
    }
    model_end();
}

// One tapered end section of a taper cylinder: from (z0, rho0) to (z1, rho1).
void taper_section(float z0, float rho0, float t0, float z1, float rho1, float t1, int step) {
    const float dz = z1 - z0;
    const float dr = rho0 - rho1;
    const float d = std::sqrt(dz * dz + dr * dr);
    model_begin(GL_QUAD_STRIP);
    for (int a = 0; a <= 360; a += step) {
        const float s = sin_deg(a);
        const float c = cos_deg(a);
        // A section of no length and no radius change has no slope: take the radial normal.
        if (d > 0 && std::isfinite(d)) model_normal(dz / d * s, -dz / d * c, dr / d);
        else model_normal(s, -c, 0);
        model_tex_coord(a / 30.0f, t0);
        model_vertex(rho0 * s, -rho0 * c, z0);
        model_tex_coord(a / 30.0f, t1);
        model_vertex(rho1 * s, -rho1 * c, z1);
    }
    model_end();
}

// Polar angles of the dome bands: 18, 36, 54, 72, 90 degrees.
int dome_angle(int j) { return 90 * (j + 1) / 5; }

// The dome's latitudes kept at the level being drawn, from the top ring (18) to the rim (90): a
// latitude left out puts the outline at most R (1 - cos(half the band angle)) inside.
int dome_latitudes(float R, int out[5]) {
    const float px = radius_pixels(R);
    int stride = 1;
    if (px * (1 - std::cos(36.0f * 3.14159265f / 180)) <= outline_tolerance_pixels) stride = 4;
    else if (px * (1 - std::cos(18.0f * 3.14159265f / 180)) <= outline_tolerance_pixels) stride = 2;
    int n = 0;
    for (int j = 0; j <= 4; j += stride) out[n++] = dome_angle(j);
    return n;
}

}  // namespace

// Both arguments are half sizes. For example, 50 and 4 give 12.5, cut to 12 intervals, while a
// separation of 0.5 counts as 1.
int girder_frame_intervals(float semi_length, float separation) {
    // max(1, L / max(1, S)) intervals, held to max_girder_intervals (the performance guard above).
    const float ratio = semi_length / std::max(1.0f, separation);
    // Written as a negation so that a NaN ratio also gives one interval. The upper limit is tested
    // before the cast, because converting a float too large for an int is undefined.
    if (!(ratio >= 1)) return 1;
    if (ratio >= max_girder_intervals) return max_girder_intervals;
    return static_cast<int>(ratio);
}

int circle_step(float radius) {
    // Steps that divide the circle into whole degrees; a chord of angle A lies R (1 - cos A/2)
    // inside the circle.
    static constexpr int steps[] = {120, 90, 60, 45};
    const float px = radius_pixels(radius);
    for (const int step : steps)
        if (px * (1 - std::cos(0.5f * static_cast<float>(step) * 3.14159265f / 180)) <= outline_tolerance_pixels)
            return step;
    return 30;
}

// The corners are offset in x and y only, so the beam should run mainly along z; draw_biodome
// turns the matrix for other directions. z1 must be the larger z, or the faces turn inwards and
// are culled.
void draw_girder_beam(float x1, float y1, float z1, float x2, float y2, float z2, float repeat, float half_width) {
    if (!(repeat > 0)) repeat = small_repeat;
    // The texture repeats once per repeat units of z: a beam from 10 to -10 with a repeat of 2
    // gets 10 repeats.
    const float s_end = (z1 - z2) / repeat;
    static constexpr float corner[5][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const float h = half_width;
    model_begin(GL_QUAD_STRIP);
    for (int i = 0; i < 5; ++i) {
        model_normal(0.707f * corner[i][0], 0.707f * corner[i][1], 0);
        model_tex_coord(0, static_cast<float>(i));
        model_vertex(x1 + h * corner[i][0], y1 + h * corner[i][1], z1);
        model_tex_coord(s_end, static_cast<float>(i));
        model_vertex(x2 + h * corner[i][0], y2 + h * corner[i][1], z2);
    }
    model_end();
}

// Draws a square frame in the plane at z. s is half the side measured to the bars' centre lines,
// and t is half a bar's thickness.
void draw_tunnel_section(float cx, float cy, float z, float s, float t) {
    // Along x (b = z, c = y: z x y = -x) at the top and bottom; along y (b = x, c = z) at the sides.
    square_bar(0, 2, 1, cx - s, cx + s, z, cy + s, t, 1);
    square_bar(0, 2, 1, cx - s, cx + s, z, cy - s, t, 1);
    square_bar(1, 0, 2, cy - s, cy + s, cx - s, z, t, 1);
    square_bar(1, 0, 2, cy - s, cy + s, cx + s, z, t, 1);
}

// A repeat of four half widths makes one texture tile twice as long as the beam is wide.
void draw_single_girder(float semi_length, float half_width) {
    model_bind_tex(TEX_GIRDER);
    draw_girder_beam(0, 0, semi_length, 0, 0, -semi_length, 4 * half_width, half_width);
}

void draw_full_girder(float L, float S, float r, int tunnel, int girders) {
    if (girders) {
        model_bind_tex(TEX_GIRDER);
        static constexpr float corner[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& c : corner) draw_girder_beam(c[0] * S, c[1] * S, L, c[0] * S, c[1] * S, -L, S, r);
        const int m = girder_frame_intervals(L, S);
        for (int i = 0; i <= m; ++i) draw_tunnel_section(0, 0, L - static_cast<float>(i) * 2 * L / m, S, 0.75f * r);
    } else if (tunnel) {
        static const float face_length =
            unit_constants[unit::pi] > 0 ? 2 * unit_constants[unit::pi] * tunnel_radius / 8
                                         : 2 * 3.14159265f * tunnel_radius / 8;
        blend_state();
        model_bind_tex(TEX_TUNNEL);
        model_begin(GL_QUAD_STRIP);
        for (int a = 0; a <= 360; a += std::max(45, circle_step(tunnel_radius))) {
            model_normal(sin_deg(a), cos_deg(a), 0);
            model_tex_coord(0, a / 45.0f);
            model_vertex(tunnel_radius * sin_deg(a), tunnel_radius * cos_deg(a), L);
            model_tex_coord(2 * L / face_length, a / 45.0f);
            model_vertex(tunnel_radius * sin_deg(a), tunnel_radius * cos_deg(a), -L);
        }
        model_end();
        opaque_state();
    }
}

void draw_octo_body(float W, float H, float Lz, float lon, float lat, int dock, int texture) {
    model_bind_tex(texture);
    // With flat shading a quad of a strip takes the colour of its last vertex. The normal set
    // before pair k therefore lights the whole face between corners k - 1 and k.
    model_shade(GL_FLAT);
    // The share of the half size at which the corner cut begins: with a half width of 4 the cut
    // starts at 2 normally, but at 3.8 with a dock, which leaves an almost square outline.
    const float u = dock ? 0.95f : 0.5f;
    static constexpr float shape[9][2] = {{-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}, {1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}};
    struct ring {
        float x, y, z;
    };
    // Rings 0 to 3 form the outer hull from -Lz to Lz. With a dock, ring 4 steps inwards to make a
    // lip at the Lz end and ring 5 runs back to -0.9 Lz, making the walls of a well.
    ring rings[6] = {{W * lat, H * lat, -Lz}, {W, H, -Lz * lon}, {W, H, Lz * lon}, {W * lat, H * lat, Lz},
                     {0.9f * W * lat, 0.9f * H * lat, Lz}, {0.9f * W * lat, 0.9f * H * lat, -0.9f * Lz}};
    const int last_ring = dock ? 5 : 3;
    auto corner = [&](const ring& g, int k, float out[3]) {
        // Shape entries of magnitude 1 are the cut corner (u), 2 the full half size.
        const float sx = shape[k][0], sy = shape[k][1];
        out[0] = (std::fabs(sx) == 2 ? 1.0f : u) * (sx < 0 ? -g.x : g.x);
        out[1] = (std::fabs(sy) == 2 ? 1.0f : u) * (sy < 0 ? -g.y : g.y);
        out[2] = g.z;
    };
    for (int j = 0; j < last_ring; ++j) {
        const ring& r0 = rings[j];
        const ring& r1 = rings[j + 1];
        int n = 1;
        if (W > 0) {
            // Long sections repeat the texture about once per W: 7 long with W = 2 gives 3. The
            // lip gives 0 and the well a negative value, and both fall back to 1.
            const float repeats = (r1.z - r0.z) / W;
            n = repeats >= 1 ? static_cast<int>(std::min(repeats, 1.0e6f)) : 1;
        }
        model_begin(GL_QUAD_STRIP);
        for (int k = 0; k < 9; ++k) {
            // The face between corners k - 1 and k takes its flat normal from the pair that closes it.
            const int face = k == 0 ? 0 : k - 1;
            float a0[3], a1[3], b0[3];
            corner(r0, face, a0);
            corner(r0, (face + 1) % 9, a1);
            corner(r1, face, b0);
            const float e1[3] = {a1[0] - a0[0], a1[1] - a0[1], a1[2] - a0[2]};
            // This edge points from the next ring back to this one, so the cross product faces
            // outwards on the hull. In the well z runs backwards and the same formula turns the
            // normals towards the axis, where the walls are seen from.
            const float e2[3] = {a0[0] - b0[0], a0[1] - b0[1], a0[2] - b0[2]};
            float nrm[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            const float len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
            if (len > 0 && std::isfinite(len)) {
                for (float& c : nrm) c /= len;
            } else {
                // Reached when two rings coincide, as they do with lon and lat both 1; the section
                // then has no area, but dividing by its zero length would give NaN normals.
                nrm[0] = 0, nrm[1] = 1, nrm[2] = 0;
            }
            model_normal(nrm);
            float p[3];
            corner(r1, k, p);
            model_tex_coord(static_cast<float>(n), static_cast<float>(k));
            model_vertex(p);
            corner(r0, k, p);
            model_tex_coord(0, static_cast<float>(k));
            model_vertex(p);
        }
        model_end();
    }
    model_bind_tex(TEX_BODY_END);
    auto cap = [&](const ring& g, bool reverse, float nz) {
        model_normal(0, 0, nz);
        model_begin(GL_POLYGON);
        for (int i = 0; i < 9; ++i) {
            const int k = reverse ? 8 - i : i;
            float p[3];
            corner(g, k, p);
            // Dividing by the ring's half size gives coordinates from -1 to 1 whatever the body's
            // size; a zero size gets 0 instead of a division by zero.
            model_tex_coord(g.x > 0 ? p[0] / g.x : 0, g.y > 0 ? p[1] / g.y : 0);
            model_vertex(p);
        }
        model_end();
    };
    cap(rings[0], true, -1);
    // With a dock the last ring is the far end of the well, so this cap becomes its floor and the
    // Lz end stays open.
    cap(rings[last_ring], false, 1);
    // The other primitives rely on blended vertex normals, so smooth shading has to be restored.
    model_shade(GL_SMOOTH);
}

void draw_cylinder(float L, float r, int caps, int side, int minus, int plus) {
    draw_cylinder_stepped(L, r, caps, side, minus, plus, circle_step(r));
}

void draw_cylinder_stepped(float L, float r, int caps, int side, int minus, int plus, int step) {
    model_bind_tex(side);
    model_begin(GL_QUAD_STRIP);
    for (int a = 0; a <= 360; a += step) {
        model_normal(sin_deg(a), -cos_deg(a), 0);
        model_tex_coord(0, a / 30.0f);
        model_vertex(r * sin_deg(a), -r * cos_deg(a), -L);
        model_tex_coord(1, a / 30.0f);
        model_vertex(r * sin_deg(a), -r * cos_deg(a), L);
    }
    model_end();
    if (caps) {
        model_bind_tex(minus);
        model_normal(0, 0, -1);
        cap_polygon(r, -L, true, step);
        model_bind_tex(plus);
        model_normal(0, 0, 1);
        cap_polygon(r, L, false, step);
    }
}

void draw_taper_cylinder(float L, float r, float lon, float lat, int clear, int e, int m, int g, int h) {
    // One step for every ring, so that the sections, caps and middle meet without a crack.
    const int step = circle_step(std::max(std::fabs(r), std::fabs(r * lat)));
    model_bind_tex(e);
    taper_section(-L, r * lat, 0, -L * lon, r, 0.25f, step);
    taper_section(L * lon, r, 0.75f, L, r * lat, 1, step);
    model_bind_tex(g);
    model_normal(0, 0, 1);
    cap_polygon(r * lat, L, false, step);
    if (clear) cap_polygon(r, -L * lon, false, step);
    model_bind_tex(h);
    model_normal(0, 0, -1);
    cap_polygon(r * lat, -L, true, step);
    if (clear) cap_polygon(r, L * lon, true, step);
    if (clear) {
        model_cull_face(false);
        blend_state();
        draw_cylinder_stepped(L * lon, r, 0, m, m, m, step);
        opaque_state();
        model_cull_face(true);
    } else {
        draw_cylinder_stepped(L * lon, r, 0, m, m, m, step);
    }
}

void draw_semi_sphere(float R, int texture) {
    model_bind_tex(texture);
    // The rim has the step of a cylinder of the same radius (a tank's ends meet its side there).
    const int step = circle_step(R);
    int latitude[5];
    const int bands = dome_latitudes(R, latitude) - 1;
    for (int j = 0; j < bands; ++j) {
        const int f0 = latitude[j];
        const int f1 = latitude[j + 1];
        model_begin(GL_QUAD_STRIP);
        for (int a = 0; a <= 360; a += step) {
            const float n0[3] = {sin_deg(f0) * sin_deg(a), sin_deg(f0) * cos_deg(a), cos_deg(f0)};
            const float n1[3] = {sin_deg(f1) * sin_deg(a), sin_deg(f1) * cos_deg(a), cos_deg(f1)};
            model_tex_coord(0, a / 90.0f);
            model_normal(n0);
            model_vertex(R * n0[0], R * n0[1], R * n0[2]);
            model_tex_coord(1, a / 90.0f);
            model_normal(n1);
            model_vertex(R * n1[0], R * n1[1], R * n1[2]);
        }
        model_end();
        if (j == 0) {
            model_begin(GL_TRIANGLE_FAN);
            model_tex_coord(0.5f, 0.5f);
            model_normal(0, 0, 1);
            model_vertex(0, 0, R * cos_deg(f0));
            for (int a = 0; a <= 360; a += step) {
                const float n0[3] = {sin_deg(f0) * sin_deg(a), sin_deg(f0) * cos_deg(a), cos_deg(f0)};
                cap_texcoord(a);
                model_normal(n0);
                model_vertex(R * n0[0], R * n0[1], R * n0[2]);
            }
            model_end();
        }
    }
}

void draw_bridge(float semi_length, float radius, float lon_taper, float lat_taper) {
    draw_taper_cylinder(semi_length, radius, lon_taper, lat_taper, 1, TEX_BRIDGE, TEX_TUNNEL, TEX_BODY_END,
                        TEX_BODY_END);
}

// W and Lz are half sizes, but H is the full extent from y = 0. Only the four side walls are
// drawn; the faces at y = 0 and y = H stay open.
void draw_wing(float W, float H, float Lz, int texture) {
    model_bind_tex(texture);
    static constexpr float corner[5][2] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    static constexpr float wall_normal[4][3] = {{-1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 0, 1}};
    // Four flat walls, each with its own normal on all four corners: lit evenly, however a
    // display list or the driver splits the quads.
    model_begin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        model_normal(wall_normal[i]);
        const float x0 = corner[i][0] * W, z0 = corner[i][1] * Lz;
        const float x1 = corner[i + 1][0] * W, z1 = corner[i + 1][1] * Lz;
        const float t0 = static_cast<float>(i), t1 = static_cast<float>(i + 1);
        model_tex_coord(0, t0);
        model_vertex(x0, H, z0);
        model_tex_coord(1, t0);
        model_vertex(x0, 0, z0);
        model_tex_coord(1, t1);
        model_vertex(x1, 0, z1);
        model_tex_coord(0, t1);
        model_vertex(x1, H, z1);
    }
    model_end();
}

// Adds two crossed upright quads, 14 wide and 14 high, to a GL_QUADS batch that the caller must
// have begun. The caller also sets the normal.
void draw_atlas_card(float x, float y, float z, int cell) {
    static constexpr float card[8][3] = {{-7, 0, 0},  {-7, 14, 0}, {7, 14, 0}, {7, 0, 0},
                                         {0, 0, -7}, {0, 14, -7}, {0, 14, 7}, {0, 0, 7}};
    // Wraps any number into the 8 by 8 atlas, negative ones too: -1 becomes 63. Cell 10 is then
    // column 2, row 1, with s from 0.25 to 0.375 and t from 0.125 to 0.245.
    cell = ((cell % 64) + 64) % 64;
    const float s0 = 0.125f * static_cast<float>(cell % 8);
    const float s1 = s0 + 0.125f;
    const float t0 = 0.125f * static_cast<float>(cell / 8);
    const float t1 = t0 + 0.12f;
    const float st[4][2] = {{s0, t0}, {s0, t1}, {s1, t1}, {s1, t0}};
    for (int i = 0; i < 8; ++i) {
        model_tex_coord(st[i % 4][0], st[i % 4][1]);
        model_vertex(card[i][0] + x, card[i][1] + y, card[i][2] + z);
    }
}

// The infinite default keeps a dome's trees and ribs on until a caller sets a real scale.
float model_detail_pixels_per_metre = std::numeric_limits<float>::infinity();

// Pass 0 draws the glass and any other pass the floor, trees and ribs. The glass is blended, so it
// should come after the contents seen through it.
void draw_biodome(float R, int pass) {
    if (pass == 0) {
        model_cull_face(false);
        blend_state();
        model_push();
        // Half a turn about y points the dome towards -z, the side on which the trees and ribs are
        // built.
        model_rotate(180, 0, -1, 0);
        draw_semi_sphere(R, TEX_BIODOME);
        model_pop();
        model_cull_face(true);
        opaque_state();
        return;
    }
    model_push();
    model_translate(0, 0, 0.02f * R);
    // The end radius is R / 0.996 * 0.996 = R, so the floor meets the rim of the glass. Its
    // textured face lies at z = 0 and looks into the dome.
    draw_taper_cylinder(0.02f * R, R / 0.996f, 0.5f, 0.996f, 0, TEX_BODY_END, TEX_BODY_END, TEX_BODY_END,
                        TEX_BIOFLOOR);
    model_pop();

    // Trees and ribs of a dome a few pixels across would only flicker: such a dome shows its floor
    // and glass.
    if (R * model_detail_pixels_per_metre < 6) return;

    model_bind_tex(TEX_TREES);
    model_cull_face(false);
    model_state(0, 1, 2, 6, 8, 10);
    model_push();
    // Turns +y to -z, so cards standing on y = 0 grow from the floor into the dome.
    model_rotate(-90, 1, 0, 0);
    model_normal(0, 1, 0);
    model_begin(GL_QUADS);
    for (int i = 0; i < 250; ++i) {
        // Steps of one, two and three through a fixed table put the trees in the same places at
        // every draw.
        const float q1 = random_table[static_cast<std::size_t>(i % capacity::random_numbers)];
        const float q2 = random_table[static_cast<std::size_t>((2 * i) % capacity::random_numbers)];
        const float q3 = random_table[static_cast<std::size_t>((3 * i) % capacity::random_numbers)];
        // For table values from 0 to 1, the card centres fall in a square of half side 0.7 R,
        // whose corners are 0.99 R from the centre and so still on the floor.
        draw_atlas_card(-0.7f * R + 1.4f * R * q1, 0, -0.7f * R + 1.4f * R * q2, static_cast<int>(7 * q3));
    }
    model_end();
    model_cull_face(true);
    opaque_state();
    model_pop();

    model_bind_tex(TEX_GIRDER);
    const float half = 0.004f * R;
    // A ring is made of 12 straight beams of 30 degrees each. At ring radius 10, a beam's middle
    // lies 10 * cos 15 = 9.66 from the axis and its half length is 10 * sin 15 = 2.59.
    static const float s15 = std::sin(15.0f * 3.14159265f / 180);
    static const float c15 = std::cos(15.0f * 3.14159265f / 180);
    static const int rib_start = static_cast<int>(rib_step / 2);
    for (int j = 0; j < 4; ++j) {
        const int f0 = dome_angle(j);
        const int f1 = dome_angle(j + 1);
        const float rho0 = R * sin_deg(f0), z0 = -R * cos_deg(f0);
        const float rho1 = R * sin_deg(f1), z1 = -R * cos_deg(f1);
        for (int a = rib_start; a < 360; a += 30) {
            model_push();
            model_translate(c15 * rho0 * sin_deg(a), c15 * rho0 * cos_deg(a), z0);
            // The later rotation acts on the beam first. Together the two turn its z axis to (cos
            // a, -sin a, 0), the tangent of the ring at angle a.
            model_rotate(90, 0, 1, 0);
            model_rotate(static_cast<float>(a), 1, 0, 0);
            draw_girder_beam(0, 0, s15 * rho0, 0, 0, -s15 * rho0, 10, half);
            model_pop();
        }
        const float d = std::sqrt((rho1 - rho0) * (rho1 - rho0) + (z1 - z0) * (z1 - z0));
        // These beams stand at multiples of 30 degrees, where the ring beams meet, and follow the
        // straight edges of the glass between two bands.
        for (int a = 0; a < 360; a += 30) {
            model_push();
            model_translate((rho0 + rho1) / 2 * sin_deg(a), (rho0 + rho1) / 2 * cos_deg(a), (z0 + z1) / 2);
            model_rotate(static_cast<float>(-a), 0, 0, 1);
            // Tilts the beam to the slope midway between the two polar angles: for 18 and 36
            // degrees this is 27 - 90 = -63. The rotation about z then swings it round to angle a.
            model_rotate(static_cast<float>(f0 + f1) / 2 - 90, 1, 0, 0);
            draw_girder_beam(0, 0, d / 2, 0, 0, -d / 2, 10, half);
            model_pop();
        }
    }
}
