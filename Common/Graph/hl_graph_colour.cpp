// Colour table and 2D primitives in panel units of the current window.
#include "Common/Graph/hl_graph_colour.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "Common/GenC/constants.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/Graph/hl_graph_platform.h"
#include "Common/Graph/hl_graph_record.h"
#include "Common/Graph/hl_graph_state.h"
#include "Common/Graph/hl_graph_text.h"

// Holds the indexed colour table and draws flat and textured 2D shapes with immediate-mode OpenGL.
// The table starts black and is filled from a fixed list, from pixels of the sprite sheet and from
// a pulse level, so this has to happen before its colours are used. A typical primitive sets the
// GL state, applies a table colour, adds the window offset and then emits its vertices. Lines and
// rectangle outlines are also passed to the recorder while one is set.
float colour_table[colour_table_size][3] = {};
// Multiplied into colours 0 to 38 when they are applied; the table keeps the untinted values, and
// all ones change nothing.
float colour_tint[3] = {1, 1, 1};

namespace {

// Components run from 0 to 1, and the index must lie within colour_table, which OGL_set_colour
// writes directly.
struct FixedColour {
    int index;
    float r, g, b;
};

// The interface's fixed colours; 28..41 come from the sprite sheet, 69..72 pulse, 92 is the HUD's.
constexpr FixedColour fixed_colours[] = {
    {0, 1, 1, 1},        {1, 0.8f, 0, 0},      {2, 1, 1, 0.2f},        {3, 0.9f, 0.9f, 0.9f},
    {4, 0.7f, 0.7f, 0.7f}, {5, 0.4f, 0, 0},    {6, 1, 1, 0},           {7, 0.9f, 0.9f, 1},
    {8, 0.3f, 0.3f, 0.3f}, {9, 0.2f, 0, 0},    {10, 1, 0.8f, 0.2f},    {11, 0.9f, 0.9f, 0.9f},
    {12, 0.1f, 0.1f, 0.1f}, {13, 0, 0.8f, 0},  {14, 0.1f, 0.1f, 0.1f}, {15, 0, 0, 0},
    {16, 0.4f, 0.4f, 1},   {17, 0, 0, 0.6f},   {18, 0, 0, 0},          {19, 0, 0, 0},
    {20, 1, 1, 1},         {21, 1, 1, 1},      {22, 1, 1, 1},          {23, 0, 0, 0},
    {24, 0, 0, 0},         {25, 1, 1, 1},      {26, 1, 1, 1},          {27, 1, 1, 1},
    {43, 1, 1, 1},         {44, 0.1f, 1, 0.1f}, {45, 1, 0.4f, 0.4f},   {46, 1, 1, 0.6f},
    {47, 0.6f, 0.6f, 1},   {48, 1, 0.5f, 0},   {49, 0.8f, 0.8f, 0.8f}, {50, 0, 0.8f, 0},
    {51, 1, 0.2f, 0.2f},   {52, 1, 1, 0.2f},   {53, 0.4f, 0.4f, 1},    {54, 0.5f, 0.3f, 0},
    {55, 0.5f, 0.5f, 0.5f}, {56, 0, 0.6f, 0},  {57, 0.6f, 0.2f, 0},    {58, 1, 1, 0},
    {59, 0.2f, 0.2f, 0.8f}, {60, 0.8f, 0, 0.8f}, {61, 0.2f, 0.2f, 0.2f}, {62, 0, 0.2f, 0},
    {63, 0.6f, 0.6f, 0},   {64, 0.15f, 0.15f, 0.6f}, {65, 1, 0.2f, 1}, {66, 0, 0, 0},
    {67, 0, 0.1f, 0},      {68, 0.49f, 0.43f, 0.24f}, {73, 1, 1, 1},   {74, 1, 0.2f, 0.2f},
    {87, 0.5f, 0.5f, 0.4f}, {88, 1, 0.3f, 0},  {89, 0.5f, 0.5f, 0.4f}, {90, 0.8f, 0.8f, 0.7f},
    {91, 1, 1, 0.9f},
};

struct Swatch {
    int index;
    int x, y;  // texel of the sheet, y from the bottom
};

// Index 33 is left out because OGL_sample_sheet_colours mixes it from 29 and 32.
constexpr Swatch sheet_swatches[] = {
    {28, 319, 155}, {29, 319, 147}, {30, 319, 139}, {31, 319, 131}, {32, 319, 123}, {34, 319, 115}, {35, 319, 107},
    {36, 319, 99},  {37, 319, 91},  {38, 319, 83},  {39, 319, 75},  {40, 319, 67},  {41, 395, 115},
};

// Rows are red, green and blue; the columns are seven stops spaced 1/6 apart: black, red, orange,
// yellow, green, blue and magenta.
constexpr float ramp_stops[3][7] = {
    {0, 1, 1, 1, 0, 0, 0.8f},
    {0, 0, 0.32f, 1, 1, 0, 0},
    {0, 0, 0.08f, 0, 0, 1, 0.8f},
};

}  // namespace

// Writes only the listed indices, so sampled and pulsing colours survive a repeated call.
void OGL_fill_colour_table() {
    for (const FixedColour& c : fixed_colours) OGL_set_colour(c.index, c.r, c.g, c.b);
}

// Needs the sheet's pixels in image_buffer, 512 to a row, four bytes each, bottom row first.
// Colour 28 at (319, 155) is read at byte (155 * 512 + 319) * 4 = 318716; the fourth byte is
// ignored.
void OGL_sample_sheet_colours() {
    for (const Swatch& s : sheet_swatches) {
        const std::uint8_t* t = image_buffer + (static_cast<std::size_t>(s.y) * 512 + s.x) * 4;
        OGL_set_colour(s.index, t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f);
    }
    // Must follow the loop, which supplies both colours averaged here.
    for (int k = 0; k < 3; ++k) colour_table[33][k] = (colour_table[29][k] + colour_table[32][k]) / 2.0f;
}

// Sets a grey, a red, a yellow and a green of the same brightness t; the weak channels follow at a
// fifth, so at t = 1 colour 70 is (1, 0.2, 0.2).
void OGL_set_pulse_colours(float t) {
    const float u = 0.2f * t;
    OGL_set_colour(69, t, t, t);
    OGL_set_colour(70, t, u, u);
    OGL_set_colour(71, t, t, u);
    OGL_set_colour(72, u, t, u);
}

void OGL_set_colour(int index, float r, float g, float b) {
    colour_table[index][0] = r;
    colour_table[index][1] = g;
    colour_table[index][2] = b;
}

// Works on a copy, so that the tint does not build up in the table from call to call. The GL
// colour stays current until something else sets it.
void OGL_apply_colour(int index, float alpha) {
    float c[3] = {colour_table[index][0], colour_table[index][1], colour_table[index][2]};
    if (index <= 38)
        for (int k = 0; k < 3; ++k) c[k] *= colour_tint[k];
    // glColor3fv sets alpha to 1, so anything above 0.99 is drawn as fully opaque.
    if (alpha > 0.99f) glColor3fv(c);
    else glColor4f(c[0], c[1], c[2], alpha);
}

// State and colour are set before glBegin, because OpenGL rejects most state changes between
// glBegin and glEnd. Alpha below 0.99 selects mode 5 instead of 4.
void OGL_line(int colour, float alpha, float x1, float y1, float x2, float y2) {
    set_gl_state(1, 0, 3, alpha < 0.99f ? 5 : 4, 9, 11);
    OGL_apply_colour(colour, alpha);
    // The half unit moves whole coordinates to pixel centres, where lines rasterise predictably.
    const float ox = window_x_offset() + 0.5f, oy = window_y_offset() + 0.5f;
    glBegin(GL_LINES);
    glVertex2f(x1 + ox, y1 + oy);
    glVertex2f(x2 + ox, y2 + oy);
    glEnd();
    // The recorder receives the coordinates with the offset already added, exactly as drawn.
    if (drawing_recorder != nullptr) OGL_record_line(x1 + ox, y1 + oy, x2 + ox, y2 + oy);
}

// Filled areas get no half unit, since their edges belong on pixel borders. Nothing is recorded
// here.
void OGL_fill_rect(int colour, float alpha, float x, float y, float w, float h) {
    set_gl_state(1, 0, 3, 5, 9, 11);
    OGL_apply_colour(colour, alpha);
    x += window_x_offset();
    y += window_y_offset();
    glBegin(GL_QUADS);
    glVertex2f(x, y);
    glVertex2f(x, y + h);
    glVertex2f(x + w, y + h);
    glVertex2f(x + w, y);
    glEnd();
}

// The outline stays inside w by h: x = 10 and w = 5 run from 10.5 to 14.5, covering pixels 10 to
// 14.
void OGL_frame_rect(int colour, float alpha, float x, float y, float w, float h) {
    set_gl_state(1, 0, 3, alpha < 0.99f ? 5 : 4, 9, 11);
    OGL_apply_colour(colour, alpha);
    const float X = x + window_x_offset() + 0.5f, Y = y + window_y_offset() + 0.5f;
    glBegin(GL_LINE_STRIP);
    glVertex2f(X, Y);
    glVertex2f(X, Y + h - 1);
    glVertex2f(X + w - 1, Y + h - 1);
    glVertex2f(X + w - 1, Y);
    // A line strip does not close itself, so the first corner is repeated.
    glVertex2f(X, Y);
    glEnd();
    if (drawing_recorder != nullptr) {
        OGL_record_line(X, Y, X, Y + h - 1);
        OGL_record_line(X, Y + h - 1, X + w - 1, Y + h - 1);
        OGL_record_line(X + w - 1, Y + h - 1, X + w - 1, Y);
        OGL_record_line(X + w - 1, Y, X, Y);
    }
}

// Takes two opposite corners instead of a size. Colour 15 is black, so alpha alone sets how much
// it darkens.
void OGL_shade_box(float x1, float y1, float x2, float y2, float alpha) {
    set_gl_state(1, 0, 3, 5, 9, 11);
    OGL_apply_colour(15, alpha);
    const float ox = window_x_offset(), oy = window_y_offset();
    glBegin(GL_QUADS);
    glVertex2f(x1 + ox, y1 + oy);
    glVertex2f(x1 + ox, y2 + oy);
    glVertex2f(x2 + ox, y2 + oy);
    glVertex2f(x2 + ox, y1 + oy);
    glEnd();
}

// Each corner brings its own texture coordinates, and only the positions are shifted by the window
// offset. A slot of 0 or less keeps the texture that is already bound.
void OGL_tex_quad(int slot, int colour, float alpha, float x0, float y0, float s0, float t0, float x1, float y1,
                  float s1, float t1, float x2, float y2, float s2, float t2, float x3, float y3, float s3, float t3,
                  int texture_units, int alpha_mode) {
    set_gl_state(1, texture_units, 3, alpha_mode, 9, 11);
    if (slot > 0) OGL_bind_tex(slot, 0);
    OGL_apply_colour(colour, alpha);
    const float ox = window_x_offset(), oy = window_y_offset();
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex2f(x0 + ox, y0 + oy);
    glTexCoord2f(s1, t1);
    glVertex2f(x1 + ox, y1 + oy);
    glTexCoord2f(s2, t2);
    glVertex2f(x2 + ox, y2 + oy);
    glTexCoord2f(s3, t3);
    glVertex2f(x3 + ox, y3 + oy);
    glEnd();
}

// The image covers a fixed 1024 by 1024 square from the origin, without the window offset.
void OGL_draw_background() {
    const PanelGeometry g = panel_geometry();
    // When the panel is shifted, the whole visible area is filled with colour 28 first, so the
    // parts that the image does not reach are painted too.
    if ((g.x_offset > 0.5f || g.y_offset > 0.5f) && current_window_id() != 0) {
        set_gl_state(1, 0, 3, 4, 9, 11);
        OGL_apply_colour(28, 1);
        glBegin(GL_QUADS);
        glVertex2f(g.visible[0], g.visible[1]);
        glVertex2f(g.visible[0], g.visible[3]);
        glVertex2f(g.visible[2], g.visible[3]);
        glVertex2f(g.visible[2], g.visible[1]);
        glEnd();
    }
    set_gl_state(1, 1, 3, 6, 9, 11);
    OGL_apply_colour(0, 1);
    OGL_bind_tex(TEX_SLOT_BACKGROUND, 0);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(0, 1);
    glVertex2f(0, 1024);
    glTexCoord2f(1, 1);
    glVertex2f(1024, 1024);
    glTexCoord2f(1, 0);
    glVertex2f(1024, 0);
    glEnd();
}

// Stacks horizontal lines one unit apart: radius 3 gives seven, with half lengths 0, 2.24, 2.83, 3
// and back. They go through OGL_line and are therefore recorded.
void OGL_fill_disc(int colour, float x, float y, float r) {
    for (float v = -r; v <= r; v += 1.0f) {
        const float half = std::sqrt(std::max(0.0f, r * r - v * v));
        OGL_line(colour, 1, x - half, y + v, x + half, y + v);
    }
}

// Goes clockwise from the top in steps of 5 degrees. The tables are indexed by whole degrees and
// must include 360, whose point closes the ring as the 73rd.
void OGL_circle(int colour, float x, float y, float r) {
    set_gl_state(1, 0, 3, 4, 9, 11);
    OGL_apply_colour(colour, 1);
    const float ox = window_x_offset() + 0.5f, oy = window_y_offset() + 0.5f;
    glBegin(GL_LINE_STRIP);
    for (int d = 0; d <= 360; d += 5) glVertex2f(x + r * sin_table[d] + ox, y + r * cos_table[d] + oy);
    glEnd();
}

// Fills a band with arcs one unit apart, each made of one-degree chords. Angles are degrees
// clockwise from the top. Radii 10 to 12 over 0 to 90 degrees take 3 * 91 = 273 line calls, so
// large bands are costly. Nothing is drawn when a1 exceeds a2 or r1 exceeds r2.
void OGL_arc_lines(int colour, float x, float y, float r1, float r2, float a1, float a2) {
    const float rad = unit_constants[unit::rad_per_deg];
    for (float rho = r1; rho <= r2; rho += 1.0f) {
        float px = x + rho * std::sin(a1 * rad), py = y + rho * std::cos(a1 * rad);
        for (float a = a1; a <= a2; a += 1.0f) {
            const float nx = x + rho * std::sin(a * rad), ny = y + rho * std::cos(a * rad);
            OGL_line(colour, 1, px, py, nx, ny);
            px = nx;
            py = ny;
        }
    }
}

// Centres the text on x and draws the shade first so that it lies behind the text, 2 units wider
// on each side.
void OGL_label_box(int colour, float x, float y, const std::string& text) {
    const float w = OGL_string_width(text);
    OGL_shade_box(x - w / 2 - 2, y - 2, x + w / 2 + 2, y + 8, 0.5f);
    OGL_draw_string(colour, x - w / 2, y, text, NO_WRAP, FONT_PROPORTIONAL);
}

// Sets the GL colour directly, past the table and the tint. The value is clamped, then mixed
// between two stops: 0.25 falls in interval 2 with f = 0.5, halfway from red to orange, giving (1,
// 0.16, 0.04).
void OGL_colour_ramp(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    // Stays 6 when no test below matches, which covers the last interval including exactly 1.
    int k = 6;
    if (v < 1.0f / 6) k = 1;
    else if (v < 1.0f / 3) k = 2;
    else if (v < 0.5f) k = 3;
    else if (v < 2.0f / 3) k = 4;
    else if (v < 5.0f / 6) k = 5;
    const float f = (v - static_cast<float>(k - 1) / 6.0f) * 6.0f;
    float c[3];
    for (int i = 0; i < 3; ++i) c[i] = ramp_stops[i][k - 1] * (1 - f) + ramp_stops[i][k] * f;
    glColor4f(c[0], c[1], c[2], 1);
}

// OpenGL multiplies the light's ambient value by the material's, so light 0 contributes the square
// of level: 0.5 gives 0.25. 128 is the highest shininess that OpenGL accepts.
void OGL_ambient_light(float level) {
    const GLfloat a[4] = {level, level, level, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, a);
    glMaterialfv(GL_FRONT, GL_AMBIENT, a);
    glMaterialf(GL_FRONT, GL_SHININESS, 128);
}

// Must be called between glBegin and glEnd. The coordinates are used as given, with no window
// offset.
void OGL_vertex_pair(float x1, float y1, float z1, float x2, float y2, float z2) {
    glVertex3f(x1, y1, z1);
    glVertex3f(x2, y2, z2);
}
