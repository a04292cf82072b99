// The replay time line of the last overlays: clock, bar and cursor, scrubbing, event marks and
// the ten transport buttons. Drawn only while a transport mode is selected, which nothing in this
// program does.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Astrelle/overlays.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/Graph/hl_graph.h"
#include "Common/Graph/hl_graph_platform.h"

std::array<float, 2> replay_range{};
std::vector<replay_event> replay_events;

namespace {

constexpr float button_y_below_top = 35;
constexpr std::array<float, 10> button_x = {512, 428, 448, 471, 489, 512, 535, 553, 576, 596};

// x of a time on the bar, in the 1024-unit layout.
float time_to_x(double t) {
    const double first = replay_range[0], last = replay_range[1];
    if (last == first) return 511.5f;
    return static_cast<float>(std::clamp(10 + 1003 * (t - first) / (last - first), 10.0, 1013.0));
}

void set_time_from_x(float x) {
    const double first = replay_range[0], last = replay_range[1];
    const double t = first + (x - 10) * (last - first) / 1003;
    sim_time = std::clamp(t, std::min(first, last), std::max(first, last));
}

// Filled triangles and boxes of the button figures, around (x, y) in window coordinates.
// Wound clockwise, the program's front faces, whichever way the figure points.
void triangle(float x0, float y0, float x1, float y1, float x2, float y2) {
    if ((x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0) > 0) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const float ox = window_x_offset(), oy = window_y_offset();
    glVertex2f(x0 + ox, y0 + oy);
    glVertex2f(x1 + ox, y1 + oy);
    glVertex2f(x2 + ox, y2 + oy);
}
void bar(float x, float y) {  // 4 x 10 centred on (x, y)
    triangle(x - 2, y - 5, x - 2, y + 5, x + 2, y + 5);
    triangle(x - 2, y - 5, x + 2, y + 5, x + 2, y - 5);
}
void pointing(float tip_x, float y, float towards) {  // a triangle 10 wide, its tip at tip_x
    triangle(tip_x, y, tip_x - 10 * towards, y + 5, tip_x - 10 * towards, y - 5);
}

void draw_button(int k, float x, float y, float alpha) {
    if (k == 0) return;
    if (k == 1 || k == 9) {
        OGL_frame_rect(40, alpha, x - 5, y - 5, 10, 10);
        return;
    }
    set_gl_state(1, 0, 3, 5, 9, 11);
    OGL_apply_colour(40, alpha);
    glBegin(GL_TRIANGLES);
    switch (k) {
    case 2: pointing(x - 5, y, -1), pointing(x + 5, y, -1); break;  // fast back
    case 3: pointing(x - 5, y, -1); break;
    case 4: pointing(x, y, -1), bar(x - 4, y); break;
    case 5: bar(x - 3, y), bar(x + 3, y); break;  // pause
    case 6: pointing(x, y, 1), bar(x + 4, y); break;
    case 7: pointing(x + 5, y, 1); break;  // play
    case 8: pointing(x - 5, y, 1), pointing(x + 5, y, 1); break;  // fast forward
    default: break;
    }
    glEnd();
}

}  // namespace

void draw_replay_timeline(float left, float top) {
    const float Ht = top;
    const float mx = mouse_pos[0] - left, my = mouse_pos[1];

    const int minutes = static_cast<int>(std::clamp(sim_time / 60, -1e6, 1e6));
    const float seconds = static_cast<float>(sim_time - 60.0 * minutes);
    OGL_shade_box(left + 418, Ht - 50, left + 606, Ht - 25, 0.5f);
    OGL_shade_box(left + 4, Ht - 63, left + 1020, Ht - 50, 0.5f);
    OGL_draw_number(40, left + 498, Ht - 50, static_cast<float>(minutes), 2, 0, FONT_MONO_SMALL);
    OGL_draw_string(40, left + 509, Ht - 50, ":", NO_WRAP, FONT_MONO_SMALL);
    OGL_draw_number(40, left + 514, Ht - 50, seconds, 4, 2, FONT_MONO_SMALL);

    OGL_frame_rect(40, 1, left + 8, Ht - 58, 1008, 3);
    OGL_frame_rect(40, 1, left + time_to_x(sim_time) - 1, Ht - 62, 3, 11);

    if (mouse_held && mx >= 0 && mx <= 1024 && my >= Ht - 72 && my <= Ht - 48) set_time_from_x(mx);

    float previous_x1 = -1e9f, previous_y = Ht - 78;
    bool first_label = true;
    for (const replay_event& e : replay_events) {
        const float X = time_to_x(e.time);
        OGL_line(40, 1, left + X, Ht - 63, left + X, Ht - 50);
        const float w = OGL_string_width(e.label);
        float x0 = std::round(X - w / 2), x1 = std::round(X + w / 2);
        float y = Ht - 78;
        // Labels that would touch the one before stand a row higher.
        if (!first_label && x0 < previous_x1 + 5) y = previous_y + 12;
        if (x0 < 8) x1 += 8 - x0, x0 = 8;
        if (x1 > 1016) x0 -= x1 - 1016, x1 = 1016;
        OGL_shade_box(left + x0 - 2, y, left + x1 + 2, y + 11, 0.5f);
        OGL_frame_rect(40, 1, left + x0 - 2, y, w + 4, 11);
        OGL_draw_string(40, left + x0, y + 2, e.label, NO_WRAP, FONT_PROPORTIONAL);
        if (mouse_held && mx >= x0 - 2 && mx <= x1 + 2 && my >= y && my <= y + 11) sim_time = e.time;
        previous_x1 = x1;
        previous_y = y;
        first_label = false;
    }

    const float by = Ht - button_y_below_top;
    for (int k = 0; k < static_cast<int>(button_x.size()); ++k)
        if (mouse_clicked && std::fabs(mx - button_x[k]) <= 10 && std::fabs(my - by) <= 10) replay_mode = k;
    for (int k = 0; k < static_cast<int>(button_x.size()); ++k)
        draw_button(k, left + button_x[k], by, k == replay_mode ? 1.0f : 0.5f);
}
