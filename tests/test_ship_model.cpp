// Ship model geometry through OpenGL feedback mode: what each part kind emits, which side of it
// faces out, and that degenerate parts still give finite geometry.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Astrelle/init_ships.h"
#include "Astrelle/init_world.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/ship_model.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/Graph/hl_graph_state.h"
#include "support/gl_context.h"
#include "support/large_design.h"

namespace {

// One vertex as read back from the feedback buffer, where it takes 11 floats: 3 for position, 4
// for colour and 4 for texture.
struct fb_vertex {
    float x, y, z;     // object coordinates (the test's orthographic box is undone)
    float colour[4];   // lit colour: NaN normals show here
    float tex[4];
};
using polygon = std::vector<fb_vertex>;

// What one capture returns. When overflow is set the lists are empty, so tests that draw a lot
// check it before trusting a count.
struct feedback_result {
    std::vector<polygon> polygons;
    std::vector<fb_vertex> points;
    bool overflow = false;
};

// Draws with an orthographic box of half size E round the origin (turned by pitch, heading) and
// returns what OpenGL emitted after culling and clipping.
feedback_result capture(const std::function<void()>& draw, float E, bool cull, float pitch = 0, float heading = 0) {
    // Room for 8388608 floats, kept between calls to avoid allocating it each time. Every capture
    // overwrites it, which is harmless because the vertices are copied into the result.
    static std::vector<GLfloat> buffer(8 * 1024 * 1024);
    GLint vp[4];
    glViewport(0, 0, 1024, 768);
    // The viewport size is read back because read_vertex divides by it to undo the window mapping.
    glGetIntegerv(GL_VIEWPORT, vp);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-E, E, -E, E, -E, E);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(pitch, 1, 0, 0);
    glRotatef(heading, 0, 1, 0);
    // With culling on, only faces that OpenGL takes for front faces come back. With it off, all
    // sides are returned, as counting and measuring need.
    if (cull) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    set_gl_state(0, 1, 2, 4, 8, 10);
    // OpenGL requires the buffer to be given before feedback mode is entered.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative number if the
    // buffer was too small.
    const GLint n = glRenderMode(GL_RENDER);
    // Culling is switched on again whatever this capture used, and before the early return below.
    glEnable(GL_CULL_FACE);
    feedback_result out;
    if (n < 0) {
        out.overflow = true;
        return out;
    }
    // Undo the turn so that coordinates come back in the drawing's own axes.
    const float cp = std::cos(pitch * 3.14159265f / 180), sp = std::sin(pitch * 3.14159265f / 180);
    const float ch = std::cos(heading * 3.14159265f / 180), sh = std::sin(heading * 3.14159265f / 180);
    // Reads one vertex at i and moves i past it. The window mapping is undone first, then the
    // turn, in the reverse order of the way they were applied.
    auto read_vertex = [&](GLint& i) {
        fb_vertex v;
        // Maps 0 to the viewport width back to -E to E. With E 20 and a width of 1024, 512 gives 0
        // and 768 gives 10.
        const float ex = buffer[i] / vp[2] * 2 * E - E;
        const float ey = buffer[i + 1] / vp[3] * 2 * E - E;
        // The sign flips because depth grows away from the viewer: depth 0, the near plane, is z =
        // E and depth 1 is z = -E.
        const float ez = -(2 * buffer[i + 2] - 1) * E;
        // eye = Rx(pitch) Ry(heading) obj  =>  obj = Ry(-heading) Rx(-pitch) eye
        const float y1 = cp * ey + sp * ez, z1 = -sp * ey + cp * ez;
        v.x = ch * ex - sh * z1;
        v.y = y1;
        v.z = sh * ex + ch * z1;
        for (int k = 0; k < 4; ++k) v.colour[k] = buffer[i + 3 + k];
        for (int k = 0; k < 4; ++k) v.tex[k] = buffer[i + 7 + k];
        i += 11;
        return v;
    };
    // The loop has no step of its own, since each token is followed by a different number of
    // floats. Each branch must use up exactly its own, or coordinates would be read as tokens.
    for (GLint i = 0; i < n;) {
        const auto token = static_cast<GLint>(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            // The count comes from the buffer because clipping can add or remove corners, so a
            // quad need not come back with four.
            const auto count = static_cast<GLint>(buffer[i++]);
            polygon p;
            for (GLint k = 0; k < count; ++k) p.push_back(read_vertex(i));
            out.polygons.push_back(p);
        } else if (token == GL_POINT_TOKEN) {
            out.points.push_back(read_vertex(i));
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            // A line has two vertices. They are read only to move past them, as no test looks at
            // lines.
            read_vertex(i);
            read_vertex(i);
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
        } else {
            ++i;
        }
    }
    return out;
}

// Counts distinct corners by rounding positions to the grid, so a corner shared by several faces
// counts once despite small rounding differences. Points are not included.
std::size_t unique_vertices(const feedback_result& r, float grid = 1e-3f) {
    std::set<std::tuple<long, long, long>> seen;
    for (const auto& p : r.polygons) {
        for (const auto& v : p) {
            seen.insert({std::lround(v.x / grid), std::lround(v.y / grid), std::lround(v.z / grid)});
        }
    }
    return seen.size();
}

// Looks at colour as well as position, because a bad normal spoils the lighting while the corners
// may still be finite. Only the first two texture coordinates are checked.
bool all_finite(const feedback_result& r) {
    for (const auto& p : r.polygons) {
        for (const auto& v : p) {
            for (float f : {v.x, v.y, v.z, v.colour[0], v.colour[1], v.colour[2], v.colour[3], v.tex[0], v.tex[1]}) {
                if (!std::isfinite(f)) return false;
            }
        }
    }
    return true;
}

float polygon_area(const polygon& p) {
    // Area in the view plane is not needed: the 3D area of the polygon.
    float ax = 0, ay = 0, az = 0;
    // Splits the polygon into triangles from corner 0 and adds their cross products, whose length
    // is twice the area. A unit square gives 1 + 1 = 2, halved to 1. Fewer than three corners give
    // 0.
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        const float ux = p[i].x - p[0].x, uy = p[i].y - p[0].y, uz = p[i].z - p[0].z;
        const float vx = p[i + 1].x - p[0].x, vy = p[i + 1].y - p[0].y, vz = p[i + 1].z - p[0].z;
        ax += uy * vz - uz * vy;
        ay += uz * vx - ux * vz;
        az += ux * vy - uy * vx;
    }
    return 0.5f * std::sqrt(ax * ax + ay * ay + az * az);
}

// Largest value of f over all polygon corners, used to find how far a drawing reaches. A negated
// coordinate gives the reach the other way. Without polygons the result is -1e30, which fails the
// checks that expect a size.
float max_of(const feedback_result& r, const std::function<float(const fb_vertex&)>& f) {
    float m = -1e30f;
    for (const auto& p : r.polygons)
        for (const auto& v : p) m = std::max(m, f(v));
    return m;
}

class ShipModelTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        fill_constant_tables();
        std::memset(&ship_designs[0], 0, sizeof(ShipDesign));
        std::memset(&ships[0], 0, sizeof(ShipState));
        ships[0].attitude_trig[1] = ships[0].attitude_trig[3] = ships[0].attitude_trig[5] = 1;
        // Full detail, as a start leaves it: a ship drawn far off before leaves a coarser level.
        ship_detail_level = 0;
        model_detail_pixels_per_metre = std::numeric_limits<float>::infinity();
        gl().reset_frame();
    }
};

// For a closed solid centred on the origin, every face left after back-face culling must lie on
// the viewer's side: outside faces are front faces under the clockwise rule.
void expect_outside_faces_front(const std::function<void()>& draw, float E, const char* name) {
    // Three different views, so that faces hidden or seen edge-on in one are judged in another.
    for (const auto& turn : {std::pair{30.0f, 20.0f}, std::pair{-50.0f, 140.0f}, std::pair{10.0f, -100.0f}}) {
        const auto r = capture(draw, E, true, turn.first, turn.second);
        ASSERT_FALSE(r.polygons.empty()) << name;
        // Viewer direction in object axes: the eye looks down -z, so towards +z in eye space.
        const float cp = std::cos(turn.first * 3.14159265f / 180), sp = std::sin(turn.first * 3.14159265f / 180);
        const float ch = std::cos(turn.second * 3.14159265f / 180), sh = std::sin(turn.second * 3.14159265f / 180);
        // This is the eye's +z axis taken through the inverse turn. With pitch 30 and heading 0 it
        // is (0, 0.5, 0.866).
        const float view[3] = {-sh * cp, sp, ch * cp};
        float near_area = 0, far_area = 0;
        for (const auto& p : r.polygons) {
            // The outward normal of a face of a solid round the origin points away from the origin.
            float c[3] = {0, 0, 0};
            // The sum of the corners is not divided by their number, since only the sign of its
            // product with the normal is used.
            for (const auto& v : p) c[0] += v.x, c[1] += v.y, c[2] += v.z;
            float n[3] = {0, 0, 0};
            // Adds up the normal edge by edge over the whole outline, which also works when
            // clipping or a cap leaves nearly coincident corners.
            for (std::size_t i = 0; i < p.size(); ++i) {
                const auto& a = p[i];
                const auto& b = p[(i + 1) % p.size()];
                n[0] += (a.y - b.y) * (a.z + b.z);
                n[1] += (a.z - b.z) * (a.x + b.x);
                n[2] += (a.x - b.x) * (a.y + b.y);
            }
            // Turns the normal outwards whatever the corner order was. The order is judged by
            // OpenGL's culling alone: if a face were wound the wrong way, its far side would
            // survive and add to far_area.
            if (n[0] * c[0] + n[1] * c[1] + n[2] * c[2] < 0) n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
            const float facing = n[0] * view[0] + n[1] * view[1] + n[2] * view[2];
            if (std::fabs(facing) < 1e-6f) continue;  // seen edge-on
            (facing > 0 ? near_area : far_area) += polygon_area(p);
        }
        EXPECT_GT(near_area, 0) << name;
        // Allows 2 percent for faces near the edge of view, where rounding can decide the side. A
        // shape with reversed winding would put most of its area on the far side.
        EXPECT_LT(far_area, 0.02f * near_area) << name << " at " << turn.first << ", " << turn.second;
    }
}

TEST_F(ShipModelTest, OutsideFacesAreFrontFacesForEveryClosedPrimitive) {
    expect_outside_faces_front([] { draw_cylinder(5, 2, 1, 400, 400, 400); }, 20, "cylinder");
    expect_outside_faces_front([] { draw_taper_cylinder(5, 2, 0.6f, 0.5f, 0, 400, 400, 400, 400); }, 20, "taper");
    expect_outside_faces_front([] { draw_octo_body(3, 2, 6, 0.7f, 0.6f, 0, 400); }, 20, "octo body");
    expect_outside_faces_front([] { draw_girder_beam(0, 0, 5, 0, 0, -5, 2, 1); }, 20, "girder");
    expect_outside_faces_front(
        [] {
            // Moves the wing down by 2, half its size of 4 along y, so that it surrounds the
            // origin as the outward test requires.
            glTranslatef(0, -2, 0);
            draw_wing(3, 4, 5, 400);
        },
        20, "wing");
    expect_outside_faces_front(
        [] {
            draw_semi_sphere(6, 400);
            // The half turn makes the second dome close the open side of the first. One dome alone
            // would show its inside.
            glRotatef(180, 0, -1, 0);
            draw_semi_sphere(6, 400);
        },
        20, "dome pair");
}

TEST_F(ShipModelTest, VertexCountsPerPrimitive) {
    // Each count is of distinct positions, so it depends on the shape and not on how the faces are
    // split into strips, fans or quads.
    struct count_case {
        const char* name;
        std::function<void()> draw;
        std::size_t vertices;
    };
    const count_case cases[] = {
        // 4 corners at each end.
        {"girder beam", [] { draw_girder_beam(0, 0, 5, 0, 0, -5, 2, 1); }, 8},
        // 12 points round each end; caps add no new points.
        {"cylinder", [] { draw_cylinder(5, 2, 1, 400, 400, 400); }, 24},
        // Rings at -L, -L lon, +L lon, +L.
        {"taper cylinder", [] { draw_taper_cylinder(5, 2, 0.6f, 0.5f, 0, 400, 400, 400, 400); }, 48},
        // 8 corners on each of 4 rings.
        {"octo body", [] { draw_octo_body(3, 2, 6, 0.7f, 0.6f, 0, 400); }, 32},
        // With a dock, two more rings for the bay.
        {"docked octo body", [] { draw_octo_body(3, 2, 6, 0.7f, 0.6f, 1, 400); }, 48},
        // 4 bands of 12 plus the ring at 18 degrees and the flat top's centre.
        {"semi sphere", [] { draw_semi_sphere(6, 400); }, 61},
        // 4 walls: 4 corners top and bottom.
        {"wing", [] { draw_wing(3, 4, 5, 400); }, 8},
        // 8 faces round each end.
        {"tunnel", [] { draw_full_girder(10, 3, 0.5f, 1, 0); }, 16},
        // 12 at the exit, 12 at the throat, the centre of the inner fan.
        {"nozzle", [] { draw_nozzle(1e6f); }, 25},
    };
    for (const auto& c : cases) {
        // The box of half size 50 is larger than all these shapes, as clipping at its sides would
        // add corners. Culling is off so that no corner is lost with a hidden face.
        const auto r = capture(c.draw, 50, false);
        ASSERT_FALSE(r.overflow) << c.name;
        EXPECT_EQ(unique_vertices(r), c.vertices) << c.name;
        EXPECT_TRUE(all_finite(r)) << c.name;
    }
}

// Far off, with fewer segments, the solids stay closed (every ring of a taper cylinder has the
// same corners, so sections, caps and middle meet) and outside out.
TEST_F(ShipModelTest, CoarserCirclesKeepTheSolidsClosedAndOutsideOut) {
    const float held = model_detail_pixels_per_metre;
    model_detail_pixels_per_metre = 0.5f;  // a 2 m circle is a pixel across: drawn as a triangle
    expect_outside_faces_front([] { draw_cylinder(5, 2, 1, 400, 400, 400); }, 20, "cylinder");
    expect_outside_faces_front([] { draw_taper_cylinder(5, 2, 0.6f, 0.5f, 0, 400, 400, 400, 400); }, 20, "taper");
    expect_outside_faces_front(
        [] {
            draw_semi_sphere(2, 400);
            glRotatef(180, 0, -1, 0);
            draw_semi_sphere(2, 400);
        },
        20, "dome pair");
    struct count_case {
        const char* name;
        std::function<void()> draw;
        std::size_t vertices;
    };
    const count_case cases[] = {
        {"cylinder", [] { draw_cylinder(5, 2, 1, 400, 400, 400); }, 6},
        {"taper cylinder", [] { draw_taper_cylinder(5, 2, 0.6f, 0.5f, 0, 400, 400, 400, 400); }, 12},
        // The top ring and the rim, 3 corners each, and the flat top's centre.
        {"semi sphere", [] { draw_semi_sphere(2, 400); }, 7},
    };
    for (const auto& c : cases) {
        const auto r = capture(c.draw, 50, false);
        EXPECT_EQ(unique_vertices(r), c.vertices) << c.name;
    }
    model_detail_pixels_per_metre = held;
}

// What is skipped off screen: a dome's 14 m trees stand far above a small dome.
TEST_F(ShipModelTest, ADomesTreesLieWithinTheShipsRadius) {
    ShipDesign& d = ship_designs[0];
    d.part_type[0] = PART_BIODOME;
    d.part_radius[0] = 2;
    EXPECT_GE(ship_draw_radius(0), 14 + 2);
    EXPECT_GE(ship_model_radius(0), 14 + 2);
    EXPECT_LE(ship_model_radius(0), ship_draw_radius(0));
}

// What is skipped off screen and how near a ship counts for its level of detail: every vertex it
// draws lies in one of its bounding spheres, flames included; without thrust, in the spheres of
// its geometry alone. The large design with every part and engine kind, a far-out part, and Orion drives
// pushing along each axis both ways, their plates at either end of their swing, wheels turned.
TEST_F(ShipModelTest, BoundingSpheresHoldEverythingTheShipDraws) {
    struct bound_case {
        const char* name;
        void (*design)(ShipDesign&);
    };
    const bound_case cases[] = {
        // Its first hundred parts (ten of each kind): all 500 overflow the feedback buffer.
        {"the large design", [](ShipDesign& d) {
             make_large_design(d);
             for (int i = 100; i < capacity::parts; ++i) d.part_type[i] = 0;
         }},
        {"a part far out and a tank", [](ShipDesign& d) {
             d.part_type[0] = PART_OCTO_BODY;
             d.part_loc[0][0] = 300;
             d.part_size[0][0] = d.part_size[0][1] = d.part_size[0][2] = 20;
             d.part_type[1] = PART_SPOKES;
             d.part_loc[1][1] = -80;
             d.part_semi_length[1] = 40;
             d.part_separation[1] = 2;
             d.part_radius[1] = 1;
             d.part_sphere_radius[1] = 12;
             d.part_spoke_count[1] = 5;
             d.tank_fuel_type[0] = 1;
             d.tank_length[0] = 30;
             d.tank_radius[0] = 4;
             d.tank_loc[0][2] = -120;
         }},
        {"Orion drives along every axis", [](ShipDesign& d) {
             d.part_type[0] = PART_PLAIN_CYLINDER;
             d.part_semi_length[0] = 10;
             d.part_radius[0] = 3;
             const float pushes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
             for (int e = 0; e < 6; ++e) {
                 d.engine_type[e] = 6;
                 d.engine_thrust[e] = 1e6f;
                 for (int k = 0; k < 3; ++k) d.engine_vector[e][k] = pushes[e][k];
                 d.engine_loc[e][0] = static_cast<float>(e * 10 - 25);
             }
             d.engine_type[6] = 2;  // and a nozzle with its flame
             d.engine_thrust[6] = 4e6f;
             d.engine_vector[6][1] = 1;
             d.engine_loc[6][1] = 40;
         }},
    };
    for (const bound_case& c : cases) {
        for (const bool thrust : {true, false}) {
            for (const double t : {1.5707963, 4.712389}) {  // the plates at either end of their swing
                SCOPED_TRACE(std::string(c.name) + (thrust ? ", under thrust" : ", at rest") + ", t " + std::to_string(t));
                std::memset(&ship_designs[0], 0, sizeof(ShipDesign));
                c.design(ship_designs[0]);
                ShipState& ship = ships[0];
                for (int e = 0; e < capacity::engine_slots; ++e)
                    for (int k = 0; k < 3; ++k)
                        ship.thruster_force[e][k] = thrust ? ship_designs[0].engine_thrust[e] : 0.0f;
                ship.spin_angle = 37;
                ship.spin_tilt = 12;
                sim_time = t;
                std::array<ship_bound_sphere, max_ship_bounds> spheres;
                const int n = ship_bound_spheres(0, thrust, spheres);
                ASSERT_GT(n, 0);
                const auto r = capture([] { draw_ship(0); }, 2000, false);
                ASSERT_FALSE(r.overflow);
                ASSERT_FALSE(r.polygons.empty());
                int outside = 0;
                for (const auto& p : r.polygons)
                    for (const auto& v : p) {
                        bool in = false;
                        for (int k = 0; k < n && !in; ++k) {
                            const auto& b = spheres[static_cast<std::size_t>(k)];
                            const float dx = v.x - b.centre[0], dy = v.y - b.centre[1], dz = v.z - b.centre[2];
                            in = std::sqrt(dx * dx + dy * dy + dz * dz) <= b.radius + 0.01f;
                        }
                        outside += in ? 0 : 1;
                    }
                EXPECT_EQ(outside, 0);
                // Tighter than the one sphere about the origin where a drive reaches far out.
                float widest = 0;
                for (int k = 0; k < n; ++k) widest = std::max(widest, spheres[static_cast<std::size_t>(k)].radius);
                EXPECT_LE(widest, thrust ? ship_draw_radius(0) : ship_model_radius(0));
            }
        }
    }
    sim_time = 0;
}

// The 1,000 intervals are a performance guard: a longer girder keeps 1,001 frames.
TEST_F(ShipModelTest, GirderFrameCountIsCappedAtAThousandIntervals) {
    struct count_case {
        float L, S;
        int intervals;
    };
    // The quotient L / S is cut down, not rounded: 999.5 gives 999. Huge lengths stop at 1000,
    // including 3e38, which no int could hold, while a quotient below 1 and a NaN both give one
    // interval.
    const count_case cases[] = {
        {999.5f, 1, 999}, {1000, 1, 1000}, {1e6f, 0.25f, 1000}, {3e38f, 1, 1000},
        {0.5f, 3, 1}, {std::numeric_limits<float>::quiet_NaN(), 1, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(girder_frame_intervals(c.L, c.S), c.intervals) << c.L << " / " << c.S;
}

TEST_F(ShipModelTest, FullGirderFramesStandWhereTheSeparationSays) {
    struct frame_case {
        float L, S;
        std::vector<float> frame_z;
    };
    // L is half the length, so n intervals are 2 * L / n apart. L 10 with S 3 gives 3 intervals of
    // 6.67. With S 0.5 the expected count is 10 and not 20, the same as S 1 would give, spaced 2
    // apart.
    const frame_case cases[] = {
        {10, 3, {10, 10.0f / 3, -10.0f / 3, -10}},
        {10, 0.5f, {10, 8, 6, 4, 2, 0, -2, -4, -6, -8, -10}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(girder_frame_intervals(c.L, c.S) + 1, static_cast<int>(c.frame_z.size()));
        // The cross braces are the flat, wide polygons; the corner girders run the whole length.
        const auto r = capture([&] { draw_full_girder(c.L, c.S, 0.2f, 0, 1); }, 30, false);
        // Collects the z centre of each brace polygon, to be matched with the expected frames in
        // both directions below.
        std::vector<float> centres;
        for (const auto& p : r.polygons) {
            float zmin = 1e9f, zmax = -1e9f, xmin = 1e9f, xmax = -1e9f, ymin = 1e9f, ymax = -1e9f, cz = 0;
            for (const auto& v : p) {
                zmin = std::min(zmin, v.z), zmax = std::max(zmax, v.z);
                xmin = std::min(xmin, v.x), xmax = std::max(xmax, v.x);
                ymin = std::min(ymin, v.y), ymax = std::max(ymax, v.y);
                cz += v.z;
            }
            // Thin along z and at least S wide picks out the braces. The long sides of the corner
            // girders fail the first condition and their small end faces the second.
            if (zmax - zmin < 0.35f && std::max(xmax - xmin, ymax - ymin) >= c.S) centres.push_back(cz / p.size());
        }
        ASSERT_FALSE(centres.empty());
        // First direction: no brace may stand away from a frame. The tolerance of 0.2 is far below
        // the closest spacing of 2, so one brace cannot match two frames.
        for (float cz : centres) {
            bool near_frame = false;
            for (float z : c.frame_z) near_frame = near_frame || std::fabs(cz - z) < 0.2f;
            EXPECT_TRUE(near_frame) << "brace at " << cz;
        }
        // Second direction: each expected frame must have a brace, which the loop above would not
        // notice if one were absent.
        for (float z : c.frame_z) {
            bool found = false;
            for (float cz : centres) found = found || std::fabs(cz - z) < 0.2f;
            EXPECT_TRUE(found) << "L " << c.L << " S " << c.S << " z " << z;
        }
    }
}

TEST_F(ShipModelTest, NozzleAndFlameSizesFollowTheThrust) {
    auto nozzle = capture([] { draw_nozzle(1e6f); }, 20, false);
    // A thrust of 1e6 gives an exit radius of 0.92 and a length of twice that, 1.84.
    EXPECT_NEAR(max_of(nozzle, [](const fb_vertex& v) { return v.z; }), 1.84f, 0.01f);
    EXPECT_NEAR(max_of(nozzle, [](const fb_vertex& v) { return std::hypot(v.x, v.y); }), 0.92f, 0.01f);

    ShipDesign& d = ship_designs[0];
    d.engine_type[0] = 1;
    d.engine_thrust[0] = 1e6f;
    d.engine_vector[0][2] = -1;  // thrusts forwards: the nozzle points aft (+z), no turn
    ships[0].thruster_force[0][2] = 1e6f;
    const auto ship = capture([] { draw_ship(0); }, 30, false);
    const float tip = max_of(ship, [](const fb_vertex& v) { return v.z; });
    // The flame starts at the nozzle's end, z = 1.84, and is 10 * 0.92 = 9.2 long.
    const float r = 0.92f, base = 2 * r;
    // The flame's length may vary by 2 percent either way, so the tip may lie between about 10.84
    // and 11.24, including 0.02 for rounding.
    EXPECT_GE(tip, base + 5 * 2 * r * 0.98f - 0.02f);
    EXPECT_LE(tip, base + 5 * 2 * r * 1.02f + 0.02f);
    // No force, no flame.
    ships[0].thruster_force[0][2] = 0;
    // Only the force changed, so the reach falling back to the nozzle's end shows that the flame
    // follows the force and the nozzle follows the design thrust.
    const auto idle = capture([] { draw_ship(0); }, 30, false);
    EXPECT_NEAR(max_of(idle, [](const fb_vertex& v) { return v.z; }), base, 0.02f);
}

TEST_F(ShipModelTest, SpokeWheelSetsSpinRadiusAndDrawsItsSpokes) {
    // Counts are clamped to 2 to 99: zero, one and negative counts draw 2 spokes, and 1000 draws
    // 99.
    EXPECT_EQ(spoke_count_drawn(0), 2);
    EXPECT_EQ(spoke_count_drawn(1), 2);
    EXPECT_EQ(spoke_count_drawn(7), 7);
    EXPECT_EQ(spoke_count_drawn(1000), 99);
    EXPECT_EQ(spoke_count_drawn(-5), 2);

    ShipDesign& d = ship_designs[0];
    // Two wheels of different size show which one sets the radius. Slot 3 would give 1.15 * 20 +
    // 100 = 123 and slot 7 gives 1.15 * 10 + 50 = 61.5.
    d.part_type[3] = PART_SPOKES;
    d.part_semi_length[3] = 100;
    d.part_separation[3] = 2;
    d.part_radius[3] = 0.5f;
    d.part_sphere_radius[3] = 20;
    d.part_spoke_count[3] = 4;
    d.part_type[7] = PART_SPOKES;
    d.part_semi_length[7] = 50;
    d.part_separation[7] = 2;
    d.part_radius[7] = 0.5f;
    d.part_sphere_radius[7] = 10;
    d.part_spoke_count[7] = 4;
    ships[0].spin_tilt = 90;
    // The drawing itself stores spin_radius in the ship, so it has to run before the check.
    const auto r = capture([] { draw_ship(0); }, 200, false);
    // The highest spokes part wins.
    EXPECT_FLOAT_EQ(ships[0].spin_radius, 1.15f * 10 + 50);
    EXPECT_TRUE(all_finite(r));
    // Spokes at 0, 90, 180, 270 degrees reach out to the spoke length on both axes.
    EXPECT_GT(max_of(r, [](const fb_vertex& v) { return v.y; }), 99);
    // Negating y measures the reach downwards, which shows the spoke opposite the first one.
    EXPECT_GT(max_of(r, [](const fb_vertex& v) { return -v.y; }), 99);
    EXPECT_GT(max_of(r, [](const fb_vertex& v) { return v.x; }), 99);
}

TEST_F(ShipModelTest, OrionDrivePulsesOnTheDownwardCrossing) {
    ShipDesign& d = ship_designs[0];
    // An engine of type 6 at z = 30, pushing forwards, so its plate and blasts lie towards +z.
    d.engine_type[2] = 6;
    d.engine_thrust[2] = 1e6f;
    d.engine_vector[2][2] = -1;
    d.engine_loc[2][2] = 30;
    ships[0].thruster_force[2][2] = 1e6f;
    // Empties the effect list and the remembered sines, so that a pulse from an earlier test
    // cannot be taken for one of these.
    for (auto& e : effects) e.kind = 0;
    effect_next = 0;
    std::memset(orion_last_sine, 0, sizeof orion_last_sine);
    int pulses = 0;
    // sin(t) crosses zero downwards at t = pi.
    for (double t : {3.0, 3.1, 3.2, 3.3}) {
        sim_time = t;
        // A pulse is stored at effect_next, which then moves on, so the old value is the index of
        // the new effect.
        const int before = effect_next;
        // The picture is not used here. Drawing is what compares the sine with the last one and
        // sets off the pulse.
        capture([] { draw_ship(0); }, 400, false);
        if (effect_next != before) {
            ++pulses;
            EXPECT_NEAR(t, 3.2, 1e-9);
            const auto& fx = effects[before];
            EXPECT_EQ(fx.kind, EFFECT_TORPEDO_BLAST);
            // Behind the plate: engine z + plate distance + 20.
            const float s = static_cast<float>(std::sin(3.2));
            // The plate distance is 54 * -0.0584 + 200 = 196.85, which puts the blast at z =
            // 246.85.
            EXPECT_NEAR(fx.pos[2], 30 + (54 * s + 120 + 80) + 20, 0.01);
        }
    }
    EXPECT_EQ(pulses, 1);
    // At rest the plate lies at z = 200 behind the engine and nothing pulses.
    ships[0].thruster_force[2][2] = 0;
    const int before = effect_next;
    // These times cross zero downwards again, so with thrust there would be another pulse.
    for (double t : {3.0, 3.2}) {
        sim_time = t;
        const auto r = capture([] { draw_ship(0); }, 400, false);
        // The farthest drawn point is 250: the engine at 30, the plate at 200 behind it and 20
        // more.
        EXPECT_NEAR(max_of(r, [](const fb_vertex& v) { return v.z; }), 30 + 200 + 20, 0.05);
    }
    EXPECT_EQ(effect_next, before);
}

// Sizes of zero, negative thrust and huge counts can lead to a division by zero, the root of a
// negative number or endless geometry. Each case fills in one such design, and all drawn values
// must stay finite.
TEST_F(ShipModelTest, DegeneratePartsDrawFiniteGeometry) {
    struct degenerate_case {
        const char* name;
        std::function<void(ShipDesign&)> make;
    };
    const degenerate_case cases[] = {
        {"orion without thrust",
         [](ShipDesign& d) {
             d.engine_type[0] = 6;
             d.engine_thrust[0] = 0;
             d.engine_vector[0][2] = -1;
         }},
        {"orion with negative thrust",
         [](ShipDesign& d) {
             d.engine_type[0] = 6;
             d.engine_thrust[0] = -5;
             // The zero engine directions in the other two axes are left from the cleared record,
             // so this thrust vector lies along x and the model has to be turned sideways.
             d.engine_vector[0][0] = 1;
         }},
        {"nozzle with negative thrust",
         [](ShipDesign& d) {
             d.engine_type[0] = 1;
             d.engine_thrust[0] = -1e6f;
             d.engine_vector[0][1] = 1;
         }},
        {"octo body of width 0",
         [](ShipDesign& d) {
             d.part_type[0] = PART_OCTO_BODY;
             // A zero width with a dock, so the bay's rings are also built on a body without
             // width.
             d.part_size[0][0] = 0;
             d.part_size[0][1] = 0;
             d.part_size[0][2] = 5;
             d.part_lon_taper[0] = 0.5f;
             d.part_lat_taper[0] = 0.5f;
             d.part_dock[0] = 1;
         }},
        {"taper cylinder of no length",
         [](ShipDesign& d) {
             d.part_type[0] = PART_TAPER_CYLINDER;
             // With no length the sides shrink to nothing, so a normal worked out from the slope
             // has no length to divide by.
             d.part_semi_length[0] = 0;
             d.part_radius[0] = 3;
             d.part_lon_taper[0] = 1;
             d.part_lat_taper[0] = 1;
         }},
        {"single girder of radius 0",
         [](ShipDesign& d) {
             d.part_type[0] = PART_SINGLE_GIRDER;
             d.part_semi_length[0] = 10;
             d.part_radius[0] = 0;
         }},
        {"full girder of separation 0",
         [](ShipDesign& d) {
             d.part_type[0] = PART_FULL_GIRDER;
             d.part_semi_length[0] = 10;
             // The separation is a divisor when frames are counted, and here it is zero.
             d.part_separation[0] = 0;
             d.part_radius[0] = 0.5f;
             d.part_tunnel[0] = 1;
         }},
        {"huge spoke count",
         [](ShipDesign& d) {
             d.part_type[0] = PART_SPOKES;
             d.part_semi_length[0] = 20;
             d.part_separation[0] = 1;
             d.part_radius[0] = 0.2f;
             d.part_sphere_radius[0] = 5;
             // Unless the count is cut to 99 before drawing, this many spokes would fill the
             // feedback buffer and take very long.
             d.part_spoke_count[0] = 2000000000;
         }},
        {"bridge and biodome of radius 0",
         [](ShipDesign& d) {
             // Only the types are set. Radii and all other sizes stay at zero from the clearing
             // below.
             d.part_type[0] = PART_BRIDGE;
             d.part_type[1] = PART_BIODOME;
         }},
    };
    for (const auto& c : cases) {
        // Each case starts from cleared records, as parts left from the previous one would be
        // drawn too.
        std::memset(&ship_designs[0], 0, sizeof(ShipDesign));
        std::memset(&ships[0], 0, sizeof(ShipState));
        ships[0].attitude_trig[1] = ships[0].attitude_trig[3] = ships[0].attitude_trig[5] = 1;
        c.make(ship_designs[0]);
        // Force on every axis of engine 0, so that the cases with an engine draw their flame or
        // moving plate too, whichever way it points.
        ships[0].thruster_force[0][0] = ships[0].thruster_force[0][1] = ships[0].thruster_force[0][2] = 1000;
        // The sine is positive at 1.0 and negative at 4.0, so both halves of the Orion stroke are
        // drawn and the second draw makes the downward crossing.
        for (double t : {1.0, 4.0}) {
            sim_time = t;
            const auto r = capture([] { draw_ship(0); }, 500, false);
            ASSERT_FALSE(r.overflow) << c.name;
            EXPECT_TRUE(all_finite(r)) << c.name;
        }
        // The radius is kept in the ship after drawing, so a bad value would outlast the frame.
        EXPECT_TRUE(std::isfinite(ships[0].spin_radius)) << c.name;
    }
}

TEST_F(ShipModelTest, AtlasCardsUseTheirCell) {
    const auto r = capture(
        [] {
            // The card only emits its corners, so the caller opens and closes the quads around it.
            glBegin(GL_QUADS);
            draw_atlas_card(0, 0, 0, 64 + 9);  // cell 9: column 1, row 1
            glEnd();
        },
        20, false);
    ASSERT_FALSE(r.polygons.empty());
    // The starting values lie outside the texture range of 0 to 1, so the first corner replaces
    // them.
    float smin = 9, smax = -9, tmin = 9, tmax = -9;
    for (const auto& p : r.polygons)
        for (const auto& v : p) {
            smin = std::min(smin, v.tex[0]), smax = std::max(smax, v.tex[0]);
            tmin = std::min(tmin, v.tex[1]), tmax = std::max(tmax, v.tex[1]);
        }
    // Cells are an eighth of the atlas wide: column 1 runs from 1/8 = 0.125 to 2/8 = 0.25.
    EXPECT_NEAR(smin, 0.125f, 1e-5);
    EXPECT_NEAR(smax, 0.25f, 1e-5);
    EXPECT_NEAR(tmin, 0.125f, 1e-5);
    // The cell's upper edge is at 0.25, but the card stops 0.005 short of it.
    EXPECT_NEAR(tmax, 0.245f, 1e-5);
    // The card is centred on the given point, here the origin, and reaches 14 above it.
    EXPECT_NEAR(max_of(r, [](const fb_vertex& v) { return v.y; }), 14, 0.01);
}

}  // namespace
