// A record of where the 2D drawing of a frame put its words and lines, for tests of a screen's
// layout: the box of every word (a run of glyphs between blanks, or a whole number) and every
// line segment, in window pixels (x from the window's left edge, y from its bottom edge). Nothing
// is recorded unless a record is set; the drawing routines then test one pointer per call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct drawn_box {
    float x0, y0, x1, y1;
};
struct drawn_word {
    drawn_box box;
    std::string text;
};
// Ends at pixel centres, as OpenGL rasterises a one-pixel line.
struct drawn_segment {
    float x1, y1, x2, y2;
};
struct drawing_record {
    std::vector<drawn_word> words;
    std::vector<drawn_segment> lines;
};

// The record being filled, or nullptr (the default): set it, draw a frame, set it back.
inline drawing_record* drawing_recorder = nullptr;

// Both take coordinates of the 2D projection, as the drawing gives them to glVertex.
// A line segment.
void OGL_record_line(float x1, float y1, float x2, float y2);
// A word of glyph cells: from the first glyph's pen to the right edge of the last one's ink, from
// the cells' bottom up by the height of their ink.
void OGL_record_word(float x0, float x1, float cell_bottom, float ink_height, std::string_view text);
