// Bitmap fonts (100 proportional, 101 mono 6 units, 102 mono 10 units, 103 Korean), text and numbers.
#pragma once

#include <string>

inline constexpr int FONT_PROPORTIONAL = 100;
inline constexpr int FONT_MONO_SMALL = 101;
inline constexpr int FONT_MONO_WIDE = 102;
inline constexpr int FONT_KOREAN = 103;
inline constexpr float NO_WRAP = 9999.0f;

extern float font_scale;

// Requests the text state, sets the colour, binds the font's texture and returns its cell grid and
// advance (0 for the proportional font). A font outside 100..103 is a fatal alert and gives -1.
// Every text and number is drawn through it; inside a text run of the font only the colour is set.
int OGL_select_font(int font, int colour, float& cell_x, float& cell_y, float& cell_w, float& cell_h);
// One glyph quad inside an open glBegin(GL_QUADS).
void OGL_glyph(float x, float y, float cell_x, float cell_y, float cell_w, float cell_h, int code, int font);
// Advance of one character of the proportional font.
float char_width(const char* c);
// Sum of char_width over a text (the proportional font's width of it).
float OGL_string_width(const std::string& text);
// y is the baseline; wrap_width 9999 (NO_WRAP) means no wrapping.
void OGL_draw_string(int colour, float x, float y, const std::string& text, float wrap_width, int font);
// Right-aligned, zero-padded number in `cells` mono-spaced cells (font 101 or 102), or d.ddxe when
// the cells are too few; non-finite values draw dashes.
void OGL_draw_number(int colour, float x, float y, float value, int cells, int decimals, int font);
// Decimal text with '-' for negatives and leading zeros up to min_digits; out needs 12 bytes.
void int_to_text(int value, char* out, int min_digits);

// A run of strings and numbers of one font drawn as one batch of quads (one state request and one
// texture bind). Between begin and end draw nothing but text of that font; colours may change from
// call to call. Begin closes a run left open; end without a run does nothing.
void OGL_begin_text_run(int font);
void OGL_end_text_run();

// Cell of a character in fonts 100..102 (0, the blank, for characters without a glyph).
int font_cell_of(unsigned char c);
