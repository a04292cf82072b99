// Recording what a widget draws through OpenGL feedback mode: every polygon that survives
// culling and clipping, with its window coordinates and texture coordinates. Quads come back as
// one polygon or as two triangles; record_boxes() merges each quad's triangles into one box.
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <functional>
#include <vector>

struct FeedbackVertex {
    float x, y, s, t;
};

struct FeedbackPolygon {
    std::vector<FeedbackVertex> v;
};

// A drawn rectangle: window box and sheet box in sprite-sheet pixels.
struct DrawnBox {
    float x0, y0, x1, y1;
    float s0, t0, s1, t1;
};

inline std::vector<FeedbackPolygon> record_polygons(const std::function<void()>& draw) {
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint n = glRenderMode(GL_RENDER);
    std::vector<FeedbackPolygon> out;
    constexpr int vertex_floats = 3 + 4 + 4;
    for (GLint i = 0; i < n;) {
        const int token = static_cast<int>(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const int count = static_cast<int>(buffer[i++]);
            FeedbackPolygon p;
            for (int k = 0; k < count; ++k, i += vertex_floats)
                p.v.push_back({buffer[i], buffer[i + 1], buffer[i + 7] * 512, buffer[i + 8] * 512});
            out.push_back(p);
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            i += 2 * vertex_floats;
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            i += vertex_floats;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            break;
        }
    }
    return out;
}

inline DrawnBox box_of(const std::vector<FeedbackVertex>& vs) {
    DrawnBox p{1e9f, 1e9f, -1e9f, -1e9f, 1e9f, 1e9f, -1e9f, -1e9f};
    for (const FeedbackVertex& v : vs) {
        p.x0 = std::min(p.x0, v.x), p.y0 = std::min(p.y0, v.y), p.x1 = std::max(p.x1, v.x), p.y1 = std::max(p.y1, v.y);
        p.s0 = std::min(p.s0, v.s), p.t0 = std::min(p.t0, v.t), p.s1 = std::max(p.s1, v.s), p.t1 = std::max(p.t1, v.t);
    }
    return p;
}

// One box per drawn quad.
inline std::vector<DrawnBox> record_boxes(const std::function<void()>& draw) {
    const std::vector<FeedbackPolygon> polys = record_polygons(draw);
    std::vector<DrawnBox> out;
    for (size_t i = 0; i < polys.size(); ++i) {
        if (polys[i].v.size() == 3 && i + 1 < polys.size() && polys[i + 1].v.size() == 3) {
            std::vector<FeedbackVertex> both = polys[i].v;
            both.insert(both.end(), polys[i + 1].v.begin(), polys[i + 1].v.end());
            out.push_back(box_of(both));
            ++i;
        } else {
            out.push_back(box_of(polys[i].v));
        }
    }
    return out;
}
