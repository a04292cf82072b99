// The layout record of the 2D drawing: coordinates of the 2D projection turned into window pixels.
#include "Common/Graph/hl_graph_record.h"

#include "Common/Graph/hl_graph_platform.h"

namespace {

// The 2D projection shows the visible rectangle over the whole window.
struct to_pixels {
    float left, bottom, sx, sy;
    to_pixels() {
        const PanelGeometry g = panel_geometry();
        left = g.visible[0];
        bottom = g.visible[1];
        const float w = g.visible[2] - g.visible[0], h = g.visible[3] - g.visible[1];
        sx = w > 0 ? static_cast<float>(xwin_width()) / w : 1;
        sy = h > 0 ? static_cast<float>(xwin_height()) / h : 1;
    }
    float x(float v) const { return (v - left) * sx; }
    float y(float v) const { return (v - bottom) * sy; }
};

}  // namespace

void OGL_record_line(float x1, float y1, float x2, float y2) {
    if (drawing_recorder == nullptr) return;
    const to_pixels p;
    drawing_recorder->lines.push_back({p.x(x1), p.y(y1), p.x(x2), p.y(y2)});
}

void OGL_record_word(float x0, float x1, float cell_bottom, float ink_height, std::string_view text) {
    if (drawing_recorder == nullptr || x1 <= x0) return;
    const to_pixels p;
    drawing_recorder->words.push_back(
        {{p.x(x0), p.y(cell_bottom), p.x(x1), p.y(cell_bottom + ink_height)}, std::string(text)});
}
