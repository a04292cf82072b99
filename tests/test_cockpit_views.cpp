// From the cockpit of each authored ship the own hull never lies nearer than the cockpit pass's near
// plane inside the field of view, in any of the eight cockpit directions, and the forward view shows
// the nose below the horizon as a pilot sees it. Checked on the geometry the ship model draws,
// taken through OpenGL's feedback mode in ship axes.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init.h"
#include "Astrelle/init_resources.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/init_world.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/ship_model.h"
#include "Astrelle/world_render.h"
#include "Common/GenH/hl_string.h"
#include "support/resource_gl_test.h"

namespace {

constexpr float pi = 3.14159265f;

struct Point {
    float x, y, z;
};

// Points over every polygon and line the model draws for ship 0, in ship axes: the corners and a
// grid inside each triangle, so that a wall between far corners counts too.
std::vector<Point> ship_surface_points() {
    const float B = 3 * std::max(ship_designs[0].bounding_radius, 10.0f);
    std::vector<GLfloat> buffer(1 << 24);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-B, B, -B, B, -B, B);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);  // walls facing away from the eye block nothing, but count all
    draw_ship(0);
    glEnable(GL_CULL_FACE);
    const GLint n = glRenderMode(GL_RENDER);
    EXPECT_GT(n, 0) << "the feedback buffer overflowed or nothing was drawn";
    auto to_ship = [&](const GLfloat* v) {
        return Point{((v[0] - viewport[0]) / viewport[2] * 2 - 1) * B, ((v[1] - viewport[1]) / viewport[3] * 2 - 1) * B,
                     -(2 * v[2] - 1) * B};
    };
    std::vector<Point> points;
    auto triangle = [&](Point a, Point b, Point c) {
        constexpr int steps = 12;
        for (int i = 0; i <= steps; ++i)
            for (int j = 0; i + j <= steps; ++j) {
                const float u = static_cast<float>(i) / steps, w = static_cast<float>(j) / steps, t = 1 - u - w;
                points.push_back({t * a.x + u * b.x + w * c.x, t * a.y + u * b.y + w * c.y, t * a.z + u * b.z + w * c.z});
            }
    };
    for (GLint i = 0; i < n;) {
        const int token = static_cast<int>(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const int count = static_cast<int>(buffer[i++]);
            std::vector<Point> corners;
            for (int k = 0; k < count; ++k, i += 3) corners.push_back(to_ship(&buffer[i]));
            for (int k = 1; k + 1 < count; ++k) triangle(corners[0], corners[k], corners[k + 1]);
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            const Point a = to_ship(&buffer[i]), b = to_ship(&buffer[i + 3]);
            i += 6;
            triangle(a, b, b);
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            points.push_back(to_ship(&buffer[i]));
            i += 3;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            ADD_FAILURE() << "unknown feedback token " << token;
            break;
        }
    }
    return points;
}

struct ViewFinding {
    float nearest_in_view = 1e9f;  // depth of the nearest own-ship point inside the field of view
    int below_horizon = 0, above_horizon = 0;  // points seen beyond the near plane
};

// The cockpit pass: the eye at the design's view point, turned by the view's heading offset, the
// frustum of the 45 degree field of view (half-width f / 90 at unit depth, the height by 3 / 4).
ViewFinding look(const std::vector<Point>& points, const float eye[3], float heading_offset) {
    const float h = heading_offset * pi / 180;
    const Point forward{std::sin(h), 0, -std::cos(h)}, right{std::cos(h), 0, std::sin(h)};
    const float half_w = field_of_view / 90, half_h = half_w * 768.0f / 1024.0f;
    ViewFinding f;
    for (const Point& p : points) {
        const float dx = p.x - eye[0], dy = p.y - eye[1], dz = p.z - eye[2];
        const float depth = dx * forward.x + dz * forward.z;
        if (depth <= 0) continue;
        const float across = dx * right.x + dz * right.z;
        if (std::fabs(across) > half_w * depth || std::fabs(dy) > half_h * depth) continue;
        f.nearest_in_view = std::min(f.nearest_in_view, depth);
        if (depth >= cockpit_near) (dy < 0 ? f.below_horizon : f.above_horizon) += 1;
    }
    return f;
}

class CockpitViews : public ShipDrawingTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ShipDrawingTest::SetUp();
        if (IsSkipped()) return;
        field_of_view = 45;
        strcpy_checked(std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/spaceships/" + GetParam(),
                       ship_file_paths[0]);
        ASSERT_EQ(ship_file_io(SHIP_FILE_LOAD, 0), 1);
        ASSERT_NE(std::string(ship_file_paths[0]).find(GetParam()), std::string::npos);
        ship_count = 1;
        restart_flight();
    }
};

TEST_P(CockpitViews, OwnHullStaysBeyondTheNearPlaneAndTheNoseShowsBelowTheHorizon) {
    const std::vector<Point> points = ship_surface_points();
    ASSERT_GT(points.size(), 1000u);
    const float* eye = ship_designs[0].view_point;
    const float offsets[8] = {0, -45, 45, -90, 90, -135, 135, 180};
    for (int v = 0; v < 8; ++v) {
        SCOPED_TRACE("view " + std::to_string(900 + v));
        const ViewFinding f = look(points, eye, offsets[v]);
        EXPECT_GE(f.nearest_in_view, cockpit_near) << "the own hull is cut by the near plane";
        if (v == 0) {
            EXPECT_GT(f.below_horizon, 0) << "the nose does not show ahead";
            EXPECT_EQ(f.above_horizon, 0) << "the own ship rises above the horizon ahead";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ships, CockpitViews, ::testing::Values("hornet.spa", "agamemnon.spa", "default.spa"),
                         [](const auto& info) {
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

}  // namespace
