// Bitmap fonts, text with word wrapping, and numbers in mono-spaced cells.
#include "Common/Graph/hl_graph_text.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "Common/GenC/hl_mnw_alert.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/Graph/hl_graph_colour.h"
#include "Common/Graph/hl_graph_platform.h"
#include "Common/Graph/hl_graph_record.h"
#include "Common/Graph/hl_graph_state.h"

// Draws strings and numbers as textured quads cut from font pictures. OGL_select_font sets the
// state, texture and colour and returns the cell grid; OGL_draw_string and OGL_draw_number then
// move a pen and have OGL_glyph emit four vertices per character. Each draw opens its own batch of
// quads unless a text run of the same font is open, in which case many draws share one batch. When
// a layout record is set, the drawn words and numbers are also reported to it.
float font_scale = 1.0f;

namespace {

// Characters of cells 63..90 of the Latin fonts, in cell order.
constexpr std::string_view punctuation_cells = "!@#$%^&*()-_+=[]|\\':;<.>,?/`";

// Digits take cells 1..10, then capitals and small letters alternate: 'A' is 11, 'a' 12, 'Z' 61,
// 'z' 62. A character without a cell, such as a space or '"', stays at 0, which the drawing treats
// as blank.
constexpr std::array<int, 256> make_cell_table() {
    std::array<int, 256> t{};
    for (int c = '0'; c <= '9'; ++c) t[c] = 1 + (c - '0');
    for (int n = 0; n < 26; ++n) {
        t['A' + n] = 11 + 2 * n;
        t['a' + n] = 12 + 2 * n;
    }
    for (std::size_t k = 0; k < punctuation_cells.size(); ++k)
        t[static_cast<unsigned char>(punctuation_cells[k])] = 63 + static_cast<int>(k);
    return t;
}
constexpr std::array<int, 256> cell_table = make_cell_table();

// Starts from 6 for printable characters and then overwrites the exceptions, so the order matters.
// Codes outside 32..126 keep width 0 and do not move the pen.
constexpr std::array<std::uint8_t, 256> make_width_table() {
    std::array<std::uint8_t, 256> w{};
    for (int c = 32; c < 127; ++c) w[c] = 6;
    w['"'] = w['{'] = w['}'] = w['~'] = 0;
    for (char c : std::string_view(",.")) w[static_cast<unsigned char>(c)] = 2;
    for (char c : std::string_view("!':;I`il")) w[static_cast<unsigned char>(c)] = 3;
    for (char c : std::string_view(" ()*[]frt|")) w[static_cast<unsigned char>(c)] = 4;
    for (char c : std::string_view("$/?EFJLScjks")) w[static_cast<unsigned char>(c)] = 5;
    for (char c : std::string_view("<>ACDGHNTUVXY")) w[static_cast<unsigned char>(c)] = 7;
    for (char c : std::string_view("#%&OQmw")) w[static_cast<unsigned char>(c)] = 8;
    for (char c : std::string_view("@MW")) w[static_cast<unsigned char>(c)] = 9;
    return w;
}
constexpr std::array<std::uint8_t, 256> width_table = make_width_table();

struct FontGrid {
    int slot;
    float x, y, w, h;
    int per_row;
    // Pen step between glyphs; 0 for the proportional font, whose steps come from width_table
    // instead.
    int advance;
};

bool font_grid(int font, FontGrid& g) {
    switch (font) {
        case FONT_PROPORTIONAL: g = {TEX_SLOT_SPRITE_SHEET, 0, 0, 8, 11, 21, 0}; return true;
        // The two mono-spaced fonts share their cells and differ only in the step. Their grid
        // starts at texel 168, just past the 21 columns of 8 texels of the proportional font.
        case FONT_MONO_SMALL: g = {TEX_SLOT_SPRITE_SHEET, 168, 0, 8, 11, 21, 6}; return true;
        case FONT_MONO_WIDE: g = {TEX_SLOT_SPRITE_SHEET, 168, 0, 8, 11, 21, 10}; return true;
        case FONT_KOREAN: g = {TEX_SLOT_KOREAN_FONT, 0, 0, 13, 13, 40, 15}; return true;
        default: return false;
    }
}

// Rounds half away from zero, as the pen positions are.
float round_pen(float v) {
    return v >= 0 ? std::trunc(v + 0.5f) : std::trunc(v - 0.5f);
}

bool is_break(char c) {
    return c == '\0' || c == ' ' || c == '-' || c == '/' || c == ':';
}

// The font of an open text run (0 when none): its state and texture are set and its quads open.
int text_run_font = 0;

// While a run is open, draw only in its font: another font would change state and call glBegin
// inside the open quads, which OpenGL does not allow.
bool in_text_run(int font) { return text_run_font != 0 && text_run_font == font; }

// The ink of a glyph cell stands in all but its top two rows, and in all but the last column of
// its advance (the space before the next glyph).
float ink_height(float cell_h) { return cell_h - 2; }

// A number is one word of the layout record, from its sign to its last cell.
void record_number(float x0, float x1, float cell_bottom, float cell_h, float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    OGL_record_word(x0, x1 - 1, cell_bottom, ink_height(cell_h), text);
}

// The words of a string as they are drawn, for the layout record: a word ends at a blank glyph, at
// a character that draws nothing and at a line break.
struct word_recorder {
    float height;
    float x0 = 0, x1 = 0, y = 0;
    std::size_t first = 0, last = 0;
    bool open = false;
    void glyph(float x, float advance, float cell_y, std::size_t i, std::size_t end, bool blank, const std::string& t) {
        // A changed cell_y means the line has wrapped, so the old word is closed with its own y
        // before a new one opens.
        if (blank || (open && cell_y != y)) close(t);
        if (blank) return;
        if (!open) x0 = x, y = cell_y, first = i, open = true;
        x1 = x + advance - 1;
        last = end;
    }
    void close(const std::string& t) {
        if (open) OGL_record_word(x0, x1, y, height, std::string_view(t).substr(first, last - first));
        open = false;
    }
};

// What OGL_select_font hands back: the cell grid and the advance.
struct FontCells {
    float x, y, w, h;
    int advance;
};

}  // namespace

int font_cell_of(unsigned char c) {
    return cell_table[c];
}

void OGL_begin_text_run(int font) {
    OGL_end_text_run();
    float cx, cy, cw, ch;
    // State and texture cannot change between glBegin and glEnd, so the font is selected first.
    // text_run_font is set only afterwards, or the selection would take the run as open and skip
    // that setup.
    if (OGL_select_font(font, 43, cx, cy, cw, ch) < 0) return;
    glBegin(GL_QUADS);
    text_run_font = font;
}

void OGL_end_text_run() {
    if (text_run_font == 0) return;
    text_run_font = 0;
    glEnd();
}

// Within a run of the same font only the colour changes: the run has stated the state and bound
// the texture, and its quads are open.
int OGL_select_font(int font, int colour, float& cell_x, float& cell_y, float& cell_w, float& cell_h) {
    FontGrid g{};
    if (!font_grid(font, g)) {
        MACIBM_alert(current_window_id(), "String proc with bad charset!", "", "", "", ALERT_FATAL,
                     "Common/Graph/hl_graph", 306);
        return -1;
    }
    // Must come before glColor3fv, because set_gl_state leaves its own current colour behind.
    if (!in_text_run(font)) set_gl_state(1, 1, 3, 5, 9, 11);
    float c[3] = {colour_table[colour][0], colour_table[colour][1], colour_table[colour][2]};
    if (colour <= 38)
        for (int k = 0; k < 3; ++k) c[k] *= colour_tint[k];
    glColor3fv(c);
    if (!in_text_run(font)) OGL_bind_tex(g.slot, 0);
    cell_x = g.x;
    cell_y = g.y;
    cell_w = g.w;
    cell_h = g.h;
    return g.advance;
}

// Emits vertices only, so the caller must have selected the font and opened GL_QUADS.
void OGL_glyph(float x, float y, float cell_x, float cell_y, float cell_w, float cell_h, int code, int font) {
    FontGrid g{};
    if (!font_grid(font, g)) return;
    int cell = 0;
    if (font == FONT_KOREAN) {
        cell = code;
        // A glyph number outside the picture (or in its last, clipped column) draws a blank.
        const int column = cell % g.per_row;
        const int row = cell / g.per_row;
        // Column 39 would end at texel 40 * 13 = 520, past the 512 of the picture. A negative code
        // also ends here.
        if (cell < 0 || (column + 1) * cell_w > 512 || cell_y + (row + 1) * cell_h > 512) return;
    } else {
        cell = cell_table[static_cast<unsigned char>(code & 0xFF)];
    }
    // For 'Z', cell 61 is column 19 and row 2 of 21 per row, so its corner lies 152 texels right
    // of and 22 above the grid's origin.
    const float s0 = (cell_x + cell_w * static_cast<float>(cell % g.per_row)) / 512.0f;
    const float t0 = (cell_y + cell_h * static_cast<float>(cell / g.per_row)) / 512.0f;
    const float s1 = s0 + cell_w / 512.0f;
    const float t1 = t0 + cell_h / 512.0f;
    float w = cell_w, h = cell_h;
    // Enlarges the quad from its lower-left corner; a scale of 1 or less leaves the cell size as
    // it is.
    if (font_scale > 1) {
        w *= font_scale;
        h *= font_scale;
    }
    glTexCoord2f(s0, t0);
    glVertex2f(x, y);
    glTexCoord2f(s0, t1);
    glVertex2f(x, y + h);
    glTexCoord2f(s1, t1);
    glVertex2f(x + w, y + h);
    glTexCoord2f(s1, t0);
    glVertex2f(x + w, y);
}

float char_width(const char* c) {
    return static_cast<float>(width_table[static_cast<unsigned char>(*c)]);
}

// Adds the proportional widths with no regard to wrapping: "Map" gives 9 + 6 + 6 = 21.
float OGL_string_width(const std::string& text) {
    float w = 0;
    for (char c : text) w += char_width(&c);
    return w;
}

void OGL_draw_string(int colour, float x, float y, const std::string& text, float wrap_width, int font) {
    FontCells g{};
    g.advance = OGL_select_font(font, colour, g.x, g.y, g.w, g.h);
    if (g.advance < 0) return;
    float X = round_pen(x + window_x_offset());
    float Y = round_pen(y + window_y_offset()) - 2;
    const float X0 = X;
    const bool wrapping = wrap_width < NO_WRAP;
    const std::size_t n = text.size();
    const bool own_batch = !in_text_run(font);
    if (own_batch) glBegin(GL_QUADS);
    const bool recording = drawing_recorder != nullptr;
    word_recorder words{ink_height(g.h)};
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        std::size_t next = i + 1;
        if (font == FONT_KOREAN && i + 1 >= n) break;  // half a glyph code: the text ends here
        const bool drawn = c != '\r' && c != '\n' && c != '\t';
        if (drawn) {
            int code = static_cast<unsigned char>(c);
            // Two bytes form one glyph number, with 127 second bytes to each first byte: (1, 1)
            // gives 0, the blank, (1, 2) gives 1 and (2, 1) gives 127.
            if (font == FONT_KOREAN)
                code = 127 * static_cast<signed char>(c) + static_cast<signed char>(text[i + 1]) - 128;
            OGL_glyph(X, Y, g.x, g.y, g.w, g.h, code, font);
            const float advance = font == FONT_PROPORTIONAL ? char_width(&c) : static_cast<float>(g.advance);
            if (recording) {
                const bool blank = font == FONT_KOREAN ? code == 0 : cell_table[static_cast<unsigned char>(c)] == 0;
                words.glyph(X, advance, Y, i, font == FONT_KOREAN ? i + 2 : i + 1, blank, text);
            }
            X += advance;
        } else if (recording) {
            words.close(text);
        }
        if (font == FONT_KOREAN) next += 1;
        if (wrapping) {
            // Looks ahead to the end of the next word, estimating 6 units per byte whatever the
            // real widths.
            float W = X;
            for (std::size_t p = next; p < n && !is_break(text[p]); ++p) W += 6;
            // Wraps only after a break character, which stays on the old line; a long word is
            // never split. With wrap_width 60 and the pen 40 along after a space, a six-letter
            // word reaches 76 and moves down.
            if (is_break(c) && W > X0 + wrap_width) {
                X = X0;
                Y -= 10;
            }
            if (c == '\n') {
                X = X0;
                Y -= 10;
            }
        }
        i = next;
    }
    if (recording) words.close(text);
    if (own_batch) glEnd();
}

void OGL_draw_number(int colour, float x, float y, float value, int cells, int decimals, int font) {
    if (font != FONT_MONO_SMALL && font != FONT_MONO_WIDE) {
        MACIBM_alert(current_window_id(), "Numbers must be mono-spaced!",
                     "This is because we increment by a constant step size for each digit.", "", "", ALERT_FATAL,
                     "Common/Graph/hl_graph", 366);
        return;
    }
    FontCells g{};
    g.advance = OGL_select_font(font, colour, g.x, g.y, g.w, g.h);
    if (g.advance < 0) return;
    const float step = static_cast<float>(g.advance);
    const float X = round_pen(x + window_x_offset());
    const float Y = round_pen(y + window_y_offset()) - 2;
    auto glyph = [&](float gx, float gy, char c) { OGL_glyph(gx, gy, g.x, g.y, g.w, g.h, c, font); };
    auto digit_char = [](long double d) {
        const long long k = static_cast<long long>(d);
        return (k >= 0 && k <= 9) ? static_cast<char>('0' + k) : '0';
    };
    const bool own_batch = !in_text_run(font);
    if (own_batch) glBegin(GL_QUADS);
    // Handled before any arithmetic, since dividing an infinity by ten never brings it under the
    // limit of the exponent form's loop.
    if (!std::isfinite(value)) {
        // No number to show: dashes in every cell.
        for (int i = 0; i < cells; ++i) glyph(X + static_cast<float>(i) * step, Y, '-');
        if (drawing_recorder != nullptr) record_number(X, X + static_cast<float>(cells) * step, Y, g.h, value);
        if (own_batch) glEnd();
        return;
    }
    const bool negative = value < 0;
    const float a = std::fabs(value);
    // The magnitude in units of the last decimal: 1234.5 with one decimal gives 12345, which
    // passes 9, 99, 999 and 9999 and so needs 5 digits.
    const double u = std::pow(10.0, decimals) * static_cast<double>(a);
    int digits = 1;
    // The last threshold lets ten cells overflow into the exponent form instead of dropping digits.
    for (double threshold = 9; threshold < 1e11; threshold = threshold * 10 + 9)
        if (u > threshold) ++digits;
    // Tiny negatives lose their sign: -0.001 with one decimal scales to 0.01. The sign stands one
    // cell left of x, outside the counted cells.
    const bool signed_out = negative && u > 0.1;
    if (signed_out) glyph(X - step + 1, Y, '-');
    const float start = signed_out ? X - step + 1 : X;
    if (digits > cells) {
        float v = a;
        int e = 2;
        // Leaves a three-digit mantissa read as d.dd, hence e starts at 2: 1234567 shrinks to
        // 123.4567 with e = 6 and shows as 1.23x6. Stopping below 999 keeps the rounded D from
        // reaching 1000. This form takes five cells whatever `cells` says.
        while (v >= 999) {
            v = v / 10.0f;
            ++e;
        }
        const long long D = static_cast<long long>(std::floor(static_cast<double>(v) + 0.5));
        // Where a fixed form puts a point after its first cell: the font's point is drawn for it.
        glyph(X + 0.5f * step, Y, '.');
        glyph(X, Y, digit_char(static_cast<long double>((D / 100) % 10)));
        glyph(X + step, Y, digit_char(static_cast<long double>((D / 10) % 10)));
        glyph(X + 2 * step, Y, digit_char(static_cast<long double>(D % 10)));
        glyph(X + 3 * step, Y, 'x');
        glyph(X + 4 * step, Y, e > 9 ? '0' : static_cast<char>('0' + e));
        if (drawing_recorder != nullptr) record_number(start, X + 5 * step, Y, g.h, value);
    } else {
        // Adding a half and truncating rounds to the last decimal. With 5 cells and 1 decimal,
        // 12.34 becomes 123.9, whose digits 0, 0, 1, 2, 3 read 0,012.3 with the marks; leading
        // zeros are drawn.
        const long double L = static_cast<long double>(u) + 0.5L;
        if (decimals > 0) glyph(X + (static_cast<float>(cells - decimals) - 0.5f) * step, Y, '.');
        const int I = cells - decimals;
        // Marks sit between cells and take none themselves. Their places depend on the cell count,
        // not on the value, so they stay put as the number changes.
        for (int sep = 3; sep <= 9; sep += 3)
            if (I > sep) glyph(X + (static_cast<float>(I - sep) - 0.5f) * step, Y, ',');
        for (int p = cells - 1; p >= 0; --p) {
            const long double d = std::fmod(std::trunc(L / std::pow(10.0L, p)), 10.0L);
            glyph(X + static_cast<float>(cells - 1 - p) * step, Y, digit_char(d));
        }
        if (drawing_recorder != nullptr) record_number(start, X + static_cast<float>(cells) * step, Y, g.h, value);
    }
    if (own_batch) glEnd();
}

void int_to_text(int value, char* out, int min_digits) {
    // The wider type lets the lowest int be negated without overflow. The caller's buffer needs up
    // to 12 characters: sign, ten digits and the terminator.
    long long v = value;
    int k = 0;
    if (v < 0) {
        out[k++] = '-';
        v = -v;
    }
    long long place = 1000000000LL;
    for (int exponent = 9; exponent >= 1; --exponent, place /= 10) {
        // A place is written once the value reaches it or the padding asks for it: 42 with
        // min_digits 4 gives 0042. The units digit follows the loop unconditionally, so 0 still
        // gives one digit.
        if (v >= place || min_digits > exponent) {
            const long long d = (v / place) % 10;
            out[k++] = (d >= 0 && d <= 9) ? static_cast<char>('0' + d) : '0';
        }
    }
    out[k++] = static_cast<char>('0' + v % 10);
    out[k] = '\0';
}
