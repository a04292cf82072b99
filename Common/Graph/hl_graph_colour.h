// Colour table and 2D primitives in panel units of the current window.
#pragma once

#include <array>
#include <string>

inline constexpr int colour_table_size = 94;  // indices 0..93; callers use 0..92

extern float colour_table[colour_table_size][3];
// Entries 0..38 are multiplied by this tint when drawn; stays (1, 1, 1).
extern float colour_tint[3];

// Fills the fixed entries of the colour table (start-up, before the window exists).
void OGL_fill_colour_table();
// Takes entries 28..41 (and 33 as the mean of 29 and 32) from the sprite sheet decoded in
// image_buffer (512 texels wide, RGBA, bottom row first). Run right after the sheet is loaded.
void OGL_sample_sheet_colours();
// Pulse entries 69..72 from the pulse brightness t = 0.7 + 0.3 sin(15 real_time).
void OGL_set_pulse_colours(float t);

void OGL_set_colour(int index, float r, float g, float b);
// Sets the GL colour of an entry: tinted up to 38, opaque above alpha 0.99, else with alpha.
void OGL_apply_colour(int index, float alpha);

void OGL_line(int colour, float alpha, float x1, float y1, float x2, float y2);
void OGL_fill_rect(int colour, float alpha, float x, float y, float w, float h);
void OGL_frame_rect(int colour, float alpha, float x, float y, float w, float h);
void OGL_shade_box(float x1, float y1, float x2, float y2, float alpha);
// Corners in drawing order (x, y, s, t) each; slot <= 0 binds nothing.
void OGL_tex_quad(int slot, int colour, float alpha, float x0, float y0, float s0, float t0, float x1, float y1,
                  float s1, float t1, float x2, float y2, float s2, float t2, float x3, float y3, float s3, float t3,
                  int texture_units, int alpha_mode);
void OGL_draw_background();

void OGL_fill_disc(int colour, float x, float y, float r);
void OGL_circle(int colour, float x, float y, float r);
void OGL_arc_lines(int colour, float x, float y, float r1, float r2, float a1, float a2);
void OGL_label_box(int colour, float x, float y, const std::string& text);
void OGL_colour_ramp(float v);
void OGL_ambient_light(float level);
void OGL_vertex_pair(float x1, float y1, float z1, float x2, float y2, float z2);
