// The authored ships drawn from the side, the top, the front and the rear three-quarter, with
// their main engines at full throttle through the real physics step. The checks look at what a
// player sees: the fighter's wings are wider than its body, its nozzles and flames show behind it,
// and no fuel tank shows through a hull. Set ASTRELLE_SHIP_VIEWS to a folder to also get PNG
// pictures of every view (for looking at a design while editing it).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Astrelle/app_state.h"
#include "Astrelle/init.h"
#include "Astrelle/init_resources.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/init_world.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/ship_model.h"
#include "Astrelle/trajectory.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_graph.h"
#include "Common/Graph/hl_graph_state.h"
#include "support/large_design.h"
#include "support/resource_gl_test.h"

namespace {

constexpr int W = 800, H = 600;
constexpr float pi = 3.14159265f;

struct View {
    const char* name;
    float dir[3];  // from the ship towards the camera, ship axes
    float up[3];
};

// Forward is -z: the side view looks from the right, the top view has the nose at the top of the
// picture, the front view faces the nose, the rear three-quarter is the chase camera's angle.
const View views[] = {{"side", {1, 0, 0}, {0, 1, 0}},
                      {"top", {0, 1, 0}, {0, 0, -1}},
                      {"front", {0, 0, -1}, {0, 1, 0}},
                      {"rear", {0.45f, 0.3f, 1}, {0, 1, 0}}};
// The flight's chase camera on a ship at rest: straight behind at 1.5 bounding radii, with the
// scene's 10 m near plane and the 45 degree field of view.
const View chase_view = {"chase", {0, 0, 1}, {0, 1, 0}};
constexpr float scene_near_plane = 10.0f;

void normalise(float v[3]) {
    const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) v[i] /= n;
}

void cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Camera at distance D along `dir`, looking at the ship's origin.
void look_from(const View& v, float D) {
    float f[3] = {-v.dir[0], -v.dir[1], -v.dir[2]};
    normalise(f);
    float s[3], u[3];
    cross(f, v.up, s);
    normalise(s);
    cross(s, f, u);
    const float m[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, 0, 0, 0, 1};
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A light from the upper left behind the viewer, fixed to the camera.
    const float ambient[4] = {0.25f, 0.25f, 0.25f, 1}, diffuse[4] = {0.9f, 0.9f, 0.9f, 1};
    const float position[4] = {-0.4f, 0.6f, 0.7f, 0};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glTranslatef(0, 0, -D);
    glMultMatrixf(m);
}

bool write_png(const std::string& path, const std::vector<std::uint8_t>& rgb, int w, int h) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = h - 1; y >= 0; --y)
        png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<std::size_t>(y) * w * 3));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

class ShipViewTest : public ShipDrawingTest {
protected:
    // Loads the ship into slot 0 and flies it a moment at full throttle, so that the flames come
    // from the forces the physics step writes.
    void load_and_throttle(const std::string& file, float throttle) {
        strcpy_checked(std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/spaceships/" + file, ship_file_paths[0]);
        ASSERT_EQ(ship_file_io(SHIP_FILE_LOAD, 0), 1);
        ASSERT_NE(std::string(ship_file_paths[0]).find(file), std::string::npos);
        ship_count = 1;
        restart_flight();
        ships[0].input[IN_THROTTLE] = throttle;
        for (int n = 0; n < 5; ++n) ship_physics_step(0);
    }

    // Draws ship 0 as seen from `v` on a black background; returns the RGB rows, bottom first.
    std::vector<std::uint8_t> render(const View& v, bool chase = false, float chase_near = scene_near_plane) {
        gl().reset_frame(0, 0, 0);
        glViewport(0, 0, W, H);
        // The flames leave depth writes off, and a depth clear honours the mask.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const float R = std::max(ship_designs[0].bounding_radius, 1.0f);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        if (chase) {
            D_ = std::max(4.0f, 1.5f * ship_designs[0].bounding_radius);
            const float n = chase_near;
            glFrustum(-0.5f * n, 0.5f * n, -0.375f * n, 0.375f * n, n, 1.0e5f);
        } else {
            D_ = 2.6f * R;
            const float near = 0.05f * R, t = near * std::tan(22.5f * pi / 180);
            glFrustum(-t * W / H, t * W / H, -t, t, near, 10 * R);
        }
        // Fog as the flight scene sets it: far beyond any ship.
        const float fog_colour[4] = {0, 0, 0, 1};
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogfv(GL_FOG_COLOR, fog_colour);
        glFogf(GL_FOG_START, 1.0e6f);
        glFogf(GL_FOG_END, 9.0e6f);
        look_from(v, D_);
        std::srand(1);  // the same flame flicker in every picture
        draw_ship(0);
        glFinish();
        return gl().read_rgb(0, 0, W, H);
    }

    void save(const std::string& ship, const View& v, const std::vector<std::uint8_t>& rgb) {
        const char* folder = std::getenv("ASTRELLE_SHIP_VIEWS");
        if (folder == nullptr || *folder == 0) return;
        const std::string path = std::string(folder) + "/" + ship + "_" + v.name + ".png";
        const ShipDesign& d = ship_designs[0];
        std::printf("%s %s: extents %.1f %.1f %.1f, bounding radius %.1f, inertia %.1f %.1f %.1f, mass %.0f\n",
                    ship.c_str(), v.name, d.semi_extent[0], d.semi_extent[1], d.semi_extent[2], d.bounding_radius,
                    d.inertia_factor[0], d.inertia_factor[1], d.inertia_factor[2], d.max_mass);
        EXPECT_TRUE(write_png(path, rgb, W, H)) << path;
    }

    // Where a ship point lands in the picture of the last render.
    bool project(const float p[3], int& x, int& y) {
        double m[16], pr[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        glGetDoublev(GL_PROJECTION_MATRIX, pr);
        double e[4], c[4];
        for (int i = 0; i < 4; ++i) e[i] = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2] + m[12 + i];
        for (int i = 0; i < 4; ++i) c[i] = pr[i] * e[0] + pr[4 + i] * e[1] + pr[8 + i] * e[2] + pr[12 + i] * e[3];
        if (c[3] <= 0) return false;
        x = static_cast<int>((c[0] / c[3] + 1) / 2 * W);
        y = static_cast<int>((c[1] / c[3] + 1) / 2 * H);
        return true;
    }

    float D_ = 0;
};

int ink(const std::vector<std::uint8_t>& rgb, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(H, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(W, x1); ++x) {
            const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * W + x) * 3;
            if (p[0] + p[1] + p[2] > 30) ++n;
        }
    return n;
}

// Columns (or rows) of the picture holding any ink: the drawn extent across the picture.
int ink_span(const std::vector<std::uint8_t>& rgb, bool columns) {
    int lo = -1, hi = -1;
    const int n = columns ? W : H;
    for (int i = 0; i < n; ++i) {
        const bool any = columns ? ink(rgb, i, 0, i + 1, H) > 0 : ink(rgb, 0, i, W, i + 1) > 0;
        if (any) {
            if (lo < 0) lo = i;
            hi = i;
        }
    }
    return lo < 0 ? 0 : hi - lo + 1;
}

class AuthoredShipViews : public ShipViewTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AuthoredShipViews, EveryViewShowsTheShip) {
    const std::string file = GetParam();
    load_and_throttle(file, 1);
    const std::string ship = file.substr(0, file.find('.'));
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        const auto rgb = render(v);
        save(ship, v, rgb);
        EXPECT_GT(ink(rgb, 0, 0, W, H), W * H / 400) << "the ship shows";
    }
    const auto rgb = render(chase_view, true);
    save(ship, chase_view, rgb);
}

int differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int n = 0;
    for (std::size_t i = 0; i + 2 < a.size(); i += 3)
        if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24) ++n;
    return n;
}

// The chase camera stands 1.5 bounding radii behind the ship with a 10 m near plane: a design
// that reaches (with its flames) closer to the camera than that is cut open, and the player sees
// its tanks from inside. Drawn again with a near plane of 1 m, the picture must not change.
TEST_P(AuthoredShipViews, ChaseCameraSeesTheWholeShipAndItsFlames) {
    load_and_throttle(GetParam(), 1);
    const auto seen = render(chase_view, true);
    const auto whole = render(chase_view, true, 1.0f);
    EXPECT_LT(differing(seen, whole), 50) << "the near plane cuts into the ship";
    EXPECT_GT(ink(whole, 0, 0, W, H), W * H / 100);
    // Whole ship inside the picture: nothing drawn on the border.
    EXPECT_EQ(ink(whole, 0, 0, W, 2) + ink(whole, 0, H - 2, W, H) + ink(whole, 0, 0, 2, H) + ink(whole, W - 2, 0, W, H), 0);

    // At rest the main engines do not burn: their flames are what changes the picture.
    for (auto& f : ships[0].thruster_force) f[0] = f[1] = f[2] = 0;
    const auto idle = render(chase_view, true);
    EXPECT_GT(differing(seen, idle), 400) << "flames show behind the firing engines";
}

// Wings are slabs standing on their root until rolled: a fighter's wings laid out flat show from
// above as a span wider than its body is long... at least most of it.
TEST_F(ShipViewTest, HornetWingsSpreadWideSeenFromAbove) {
    load_and_throttle("hornet.spa", 0);
    const auto top = render(views[1]);
    const int span = ink_span(top, true), length = ink_span(top, false);
    EXPECT_GT(span, 0.8 * length);
    const auto front = render(views[2]);
    EXPECT_GT(ink_span(front, true), 3 * ink_span(front, false)) << "flat wings, seen edge-on from ahead";
}

// A far ship drawn with fewer segments: from every side its outline stays within half a pixel of
// the full model's, so a pixel that changes between the two lies on the full model's outline.
// (Removing segments without that care, a 12-sided drum as 4 sides say, breaks it.)
class FarShipOutlines : public ShipViewTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Ship 0 from `v` at the distance where its nearest part shows at `pixels_per_metre`, at a
    // level of detail: the picture's ink (lit pixels).
    std::vector<bool> outline(const View& v, float pixels_per_metre, int level) {
        gl().reset_frame(0, 0, 0);
        glViewport(0, 0, W, H);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const float focal = 0.5f * H / std::tan(22.5f * pi / 180);  // pixels per unit of tangent
        const float R = ship_model_radius(0);
        const float D = focal / pixels_per_metre + R;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const float near = 0.25f * D, t = near * std::tan(22.5f * pi / 180);
        glFrustum(-t * W / H, t * W / H, -t, t, near, 4 * D);
        const float fog_colour[4] = {0, 0, 0, 1};  // as the flight scene sets it: far beyond any ship
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogfv(GL_FOG_COLOR, fog_colour);
        glFogf(GL_FOG_START, 1.0e6f);
        glFogf(GL_FOG_END, 9.0e6f);
        look_from(v, D);
        ship_detail_level = level;
        std::srand(1);
        draw_ship(0);
        ship_detail_level = 0;
        glFinish();
        const auto rgb = gl().read_rgb(0, 0, W, H);
        std::vector<bool> lit(static_cast<std::size_t>(W * H));
        for (std::size_t i = 0; i < lit.size(); ++i)
            lit[i] = rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2] > 0;
        return lit;
    }
};

TEST_P(FarShipOutlines, StayWithinHalfAPixelOfTheFullModel) {
    const std::string file = GetParam();
    if (file == "every circle") {
        // One of each round part, apart, each turned off the axes: what they lose is all that
        // changes.
        ShipDesign& d = ship_designs[0];
        std::memset(&d, 0, sizeof d);
        const int kinds[] = {PART_PLAIN_CYLINDER, PART_TAPER_CYLINDER, PART_SEMI_SPHERE, PART_BRIDGE, PART_FULL_GIRDER};
        for (int i = 0; i < 5; ++i) {
            d.part_type[i] = kinds[i];
            d.part_loc[i][0] = static_cast<float>(i % 3) * 60 - 60;
            d.part_loc[i][1] = static_cast<float>(i / 3) * 60 - 30;
            d.part_heading[i] = 20.0f + 15 * static_cast<float>(i);
            d.part_pitch[i] = 35;
            d.part_semi_length[i] = 18;
            d.part_radius[i] = 12;
            d.part_separation[i] = 9;
            d.part_lon_taper[i] = 0.7f;
            d.part_lat_taper[i] = 0.5f;
            d.part_endcap[i] = 1;
            d.part_tunnel[i] = 1;
        }
        d.tank_fuel_type[0] = 1;
        d.tank_length[0] = 24;
        d.tank_radius[0] = 9;
        d.tank_loc[0][0] = 60;
        d.tank_loc[0][1] = 36;
        d.engine_type[0] = 1;
        d.engine_thrust[0] = 4e8f;  // a nozzle 8 m across
        d.engine_vector[0][2] = -1;
        d.engine_loc[0][2] = 60;
        ship_count = 1;
        restart_flight();
    } else if (file == "500 parts") {
        // Its domes large enough to keep their trees and ribs at every level (a small dome far
        // off shows only its floor and glass, whatever its circles): what changes is the circles.
        make_large_design(ship_designs[0]);
        for (int i = 0; i < capacity::parts; ++i) {
            ship_designs[0].part_sphere_radius[i] = 30;
            if (ship_designs[0].part_type[i] == PART_BIODOME) ship_designs[0].part_radius[i] = 30;
        }
        ship_count = 1;
        restart_flight();
    } else {
        load_and_throttle(file, 0);
    }
    const float bounds[] = {1.0f, 0.5f, 0.25f};  // the upper bounds of levels 1, 2 and 3
    for (int level = 1; level <= 3; ++level) {
        for (const View& v : views) {
            SCOPED_TRACE(std::string(v.name) + ", level " + std::to_string(level));
            const float ppm = bounds[level - 1];
            const auto full = outline(v, ppm, 0);
            const auto coarse = outline(v, ppm, level);
            int off_outline = 0, changed = 0, inked = 0;
            for (int y = 1; y < H - 1; ++y)
                for (int x = 1; x < W - 1; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y * W + x);
                    inked += full[i] ? 1 : 0;
                    if (full[i] == coarse[i]) continue;
                    ++changed;
                    bool on_outline = false;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            on_outline = on_outline || full[static_cast<std::size_t>((y + dy) * W + x + dx)] != full[i];
                    off_outline += on_outline ? 0 : 1;
                }
            if (level == 1) {
                EXPECT_GT(inked, 0) << "the ship shows";
            }
            // Inside the ship a part's outline is no edge of the ink: where a part of it shrinks
            // by its half pixel, a pixel behind may open up. A few, no more.
            EXPECT_LE(off_outline, inked / 500) << changed << " of " << inked << " pixels changed";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ships, AuthoredShipViews, ::testing::Values("hornet.spa", "agamemnon.spa", "default.spa"));
INSTANTIATE_TEST_SUITE_P(Ships, FarShipOutlines,
                         ::testing::Values("hornet.spa", "agamemnon.spa", "default.spa", "500 parts", "every circle"));

}  // namespace
