// Widget drawing layer: stretchable frames cut from the sprite sheet, sprites, window frames,
// panels, digit marks and the label convention shared by every control.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/Graph/hl_btn.h"
#include "Common/Graph/hl_graph.h"

namespace btn_detail {

// Draws the look of the controls by cutting rectangles out of the sprite sheet and placing them in
// panel units. A frame function looks up its measurements by type number, splits the target into
// fixed end pieces and repeated middle pieces, and hands each piece to blit. Window frames and
// panels are built on BTN_frame2, while BTN_split_label and BTN_label hold the label format and
// its layout. An unknown type ends in fatal, and the caller returns without drawing that frame.
float round_away(float v) { return v >= 0 ? std::floor(v + 0.5f) : -std::floor(-v + 0.5f); }

// Adds up the widths character by character, so an empty string measures 0. BTN_label subtracts
// the result to right-align, BTN_frame2 subtracts half of it to centre.
float text_width(const std::string& s) {
    float w = 0;
    for (const char& c : s) w += char_width(&c);
    return w;
}

// All four edges count as inside, so a pointer exactly on an edge shared by two areas hits both.
// Each pair must be given low value first.
bool pointer_in(float x0, float x1, float y0, float y1) {
    return mouse_pos[0] >= x0 && mouse_pos[0] <= x1 && mouse_pos[1] >= y0 && mouse_pos[1] <= y1;
}

// Equal source limits return to0 instead of dividing by zero. Nothing is clamped: 15 mapped from
// 0..10 to 0..100 gives 150.
float interpolate(float v, float from0, float from1, float to0, float to1) {
    if (from1 == from0) return to0;
    return to0 + (v - from0) / (from1 - from0) * (to1 - to0);
}

// Callers in this file return straight after it, so they do not depend on whether the alert comes
// back. The line argument is a fixed number that tells the calls apart.
void fatal(const std::string& line1, const std::string& line2, const std::string& line3,
           const std::string& line4, int line) {
    MACIBM_alert(0, line1, line2, line3, line4, ALERT_FATAL, source_unit, line);
}

}  // namespace btn_detail

using namespace btn_detail;

namespace {

// Side of the sheet in pixels; dividing a pixel position by it gives the texture coordinate, so
// pixel 256 becomes 0.5.
constexpr float sheet = 512.0f;

// One blit from the sheet: panel rectangle x0..x1 × y0..y1, sheet rectangle in pixels.
// Corners run clockwise (y up), the program's front-face order.
void blit(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1, int colour) {
    // OGL_tex_quad adds the window offset, so the rectangle stays relative to the panel here. The
    // last two arguments are one texture unit and alpha mode 5, the mode OGL_line picks for
    // translucent colours.
    OGL_tex_quad(sprite_sheet_slot, colour, 1.0f, x0, y0, s0 / sheet, t0 / sheet, x0, y1, s0 / sheet, t1 / sheet,
                 x1, y1, s1 / sheet, t1 / sheet, x1, y0, s1 / sheet, t0 / sheet, 1, 5);
}

// A horizontal bar on the sheet, in pixels. The cap is the width of each end piece and what lies
// between the caps is repeated, so width must exceed twice the cap: BTN_frame1 divides by the
// difference. The extra is added to the requested width.
struct BarType {
    float left, bottom, width, height, cap, extra, y_shift;
};

// Returns false for an unknown type and leaves b unset, so the result must be tested before b is
// read. Type 6 has no row because BTN_frame0 draws it vertically.
bool bar_type(int type, BarType& b) {
    switch (type) {
        case 0: b = {1, 487, 100, 26, 10, 0, -3}; return true;
        case 1: b = {102, 487, 100, 26, 20, 0, -3}; return true;
        case 2: b = {304, 486, 52, 26, 10, 0, 0}; return true;
        case 3: b = {304, 459, 52, 26, 10, 0, 0}; return true;
        case 4: b = {112, 161, 28, 16, 10, 0, 0}; return true;
        case 5: b = {83, 161, 28, 16, 10, 0, 0}; return true;
        case 7: b = {240, 242, 65, 24, 10, 0, 0}; return true;
        case 8: b = {289, 219, 16, 16, 7, 0, 0}; return true;
        case 9: b = {262, 133, 51, 26, 10, 4, 0}; return true;
        case 10: b = {357, 487, 68, 26, 26, 4, 0}; return true;
        case 11: b = {339, 0, 100, 56, 25, 0, 0}; return true;
        default: return false;
    }
}

// A square panel picture on the sheet. The margins tell how far the frame reaches beyond the
// content rectangle on the sides, below and above.
struct PanelType {
    float left, bottom, side, margin_side, margin_below, margin_above;
    int title_colour;
    float title_drop;  // title line below the content's top edge
};

// Also limits the kinds that BTN_window_frame accepts: apart from 1 and 19, a kind must have a row
// here.
bool panel_type(int type, PanelType& p) {
    switch (type) {
        case 11: p = {1, 358, 100, 9, 14, 4, 34, 13}; return true;
        case 12: p = {102, 358, 100, 9, 14, 4, 37, 16}; return true;
        case 13: p = {203, 358, 100, 9, 14, 4, 37, 16}; return true;
        case 14: p = {304, 358, 100, 9, 14, 4, 37, 16}; return true;
        case 15: p = {405, 358, 100, 9, 14, 4, 40, 16}; return true;
        case 16: p = {1, 289, 68, 2, 2, 2, 37, 16}; return true;
        case 17: p = {70, 315, 42, 8, 13, 2, 37, 16}; return true;
        case 18: p = {440, 12, 44, 6, 9, 4, 37, 16}; return true;
        default: return false;
    }
}

// The finite test matters because floor of infinity equals infinity and would pass as whole.
bool is_whole(float v) { return std::isfinite(v) && std::floor(v) == v; }

}  // namespace

// Splits "name|unit{" plus one skipped character plus help. In "Speed|m/s{?Set it" the brace is at
// 9 and the bar at 5, giving "Speed", "m/s" and "Set it". The last brace in the label starts the
// help.
SplitLabel BTN_split_label(const std::string& label) {
    const size_t n = label.size();
    size_t h = label.rfind('{');
    if (h == std::string::npos) h = n;
    // The unit's '|' counts only before the help, so a '|' inside a help text stays in the help.
    size_t u = h == 0 ? std::string::npos : label.rfind('|', h - 1);
    // Without a unit the name runs up to the brace, or to the end of the label, and the test below
    // leaves the unit empty.
    if (u == std::string::npos) u = h;
    SplitLabel out;
    out.name = label.substr(0, u);
    if (u + 1 < h) out.unit = label.substr(u + 1, h - u - 1);
    // Without a brace h equals n, so this test fails and the help stays empty; it also keeps
    // substr from throwing when the brace is the last character.
    if (h + 2 <= n) out.help = label.substr(h + 2);
    return out;
}

// Kind 0 ends the text at x, other kinds start it there, and kind 1 is never broken. A leading '-'
// is dropped and forbids a break. Otherwise a text above 12 characters splits at the space, '-' or
// '/' nearest its middle: "Rotation period" has 15 characters, middle 7, and breaks at 8.
void BTN_label(float x, float y, int kind, const std::string& text) {
    if (text.empty()) return;
    const bool keep_whole = text[0] == '-';
    std::string one = keep_whole ? text.substr(1) : text;
    std::string two;
    if (kind != 1 && !keep_whole && text.size() > 12) {
        const int n = static_cast<int>(text.size());
        const int mid = n / 2;
        int best = 0;
        int best_distance = mid;  // position 0's distance: a break must be nearer than that
        for (int i = 0; i < n; ++i) {
            const char c = text[i];
            if (c != ' ' && c != '-' && c != '/') continue;
            const int d = std::abs(i - mid);
            // The strict comparison lets the left one win when two breaks are equally far from the
            // middle.
            if (d < best_distance) {
                best_distance = d;
                best = i;
            }
        }
        // Zero means that no break was found, and a break on the last character would leave the
        // second line empty. The separator itself is not drawn.
        if (best > 0 && best < n - 1) {
            one = text.substr(0, best);
            two = text.substr(best + 1);
            // Half of the 10-unit line spacing, so that the two lines lie evenly around the y
            // asked for.
            y += 5;
        }
    }
    const float x1 = kind == 0 ? x - text_width(one) : x;
    OGL_draw_string(37, x1, y, one, 9999, 100);
    if (kind != 1 && !two.empty()) {
        const float x2 = kind == 0 ? x - text_width(two) : x;
        OGL_draw_string(37, x2, y - 10, two, 9999, 100);
    }
}

// Panel and sheet rectangles have the same size, so the picture is not scaled. Both positions are
// centres: half sizes of 9 around (129, 187) cut out 120..138 by 178..196.
void BTN_sprite(float x, float y, float sheet_x, float sheet_y, float half_width, float half_height, int colour) {
    blit(x - half_width, y - half_height, x + half_width, y + half_height, sheet_x - half_width,
         sheet_y - half_height, sheet_x + half_width, sheet_y + half_height, colour);
}

// Stacks a bottom piece, repeated middles and a top piece into a bar 20 wide. Height 100 gives a
// total of 108: ends of 10, four middles of 20 and a last one cut to 8.
void BTN_frame0(int type, float x, float y, float height) {
    if (type != 6) return fatal("Bad BTN_frame0 call!", "", "", "", 79);
    if (!is_whole(x)) return fatal("BTN_frame0 non-int x_center!", "", "", "", 80);
    if (!is_whole(y)) return fatal("BTN_frame0 non-int y_center!", "", "", "", 81);
    // Rounding the half height keeps the total even, so with a whole centre the bar's outer edges
    // fall on whole units.
    const float total = 2 * round_away(height / 2) + 8;
    const float inner_end = total - 10;
    const int k = static_cast<int>((total - 20) / 20) + 1;
    const float base = y - total / 2;
    for (int i = -1; i <= k; ++i) {
        float y0, y1, r0, r1;
        if (i == -1) {
            y0 = 0, y1 = 10, r0 = 248, r1 = 258;
        } else if (i == k) {
            y0 = inner_end, y1 = total, r0 = 278, r1 = 288;
        } else {
            y0 = 10 + 20.0f * i, y1 = y0 + 20, r0 = 258, r1 = 278;
            if (inner_end < y1) {
                y1 = inner_end;
                r1 = std::clamp(258 + (inner_end - y0) * 2 / 3, 258.0f, 278.0f);
            }
        }
        // When the middles fit exactly, the last one is empty: height 92 gives a total of 100, and
        // piece 4 would run from 90 to 90.
        if (y1 <= y0) continue;
        blit(x - 10, base + y0, x + 10, base + y1, 102, r0, 122, r1, 0);
    }
}

// The horizontal counterpart of BTN_frame0, centred on x and y. Type 0 at width 250 has caps of 10
// and middles of 80, so k is 3: middles start at 10, 90 and 170, the last is cut at 240, and the
// right cap ends at 250.
void BTN_frame1(int type, float x, float y, float width, int colour) {
    BarType b;
    if (!bar_type(type, b)) return fatal("Bad BTN_frame1 call!", "", "", "", 147);
    y += b.y_shift;
    const float total = 2 * round_away(width / 2) + b.extra;
    const float inner_end = total - b.cap;
    const float middle = b.width - 2 * b.cap;
    const int k = static_cast<int>((total - 2 * b.cap) / middle) + 1;
    if (k < -1) return;
    const float base = x - total / 2;
    const float y0 = y - b.height / 2, y1 = y + b.height / 2;
    for (int i = -1; i <= k; ++i) {
        float x0, x1, c0, c1;
        if (i == -1) {
            x0 = 0, x1 = b.cap, c0 = 0, c1 = b.cap;
        } else if (i == k) {
            x0 = inner_end, x1 = total, c0 = b.width - b.cap, c1 = b.width;
        } else {
            x0 = b.cap + middle * i, x1 = x0 + middle, c0 = b.cap, c1 = b.width - b.cap;
            if (inner_end < x1) {
                x1 = inner_end;
                c1 = std::clamp(b.cap + middle * (inner_end - x0) / (b.width - b.cap), b.cap, b.width - b.cap);
            }
        }
        // Skips the empty middle left by an exact fit, such as type 0 at width 180.
        if (x1 <= x0) continue;
        blit(base + x0, y0, base + x1, y1, b.left + c0, b.bottom, b.left + c1, b.bottom + b.height, colour);
    }
}

// The rectangle describes the content; the frame is drawn outside it by the margins. Corners take
// 0.4 of the picture's side and middles 0.2. Type 11 at width 300 is 318 wide outside, with
// corners of 40, eleven middles of 20 and a twelfth cut to 18.
void BTN_frame2(int type, float left, float bottom, float width, float height, const std::string& title) {
    PanelType p;
    if (!panel_type(type, p)) return fatal("Bad BTN_frame2 call!", "", "", "", 203);
    const float ox = left - p.margin_side, oy = bottom - p.margin_below;
    const float ow = width + 2 * p.margin_side, oh = height + p.margin_below + p.margin_above;
    const float corner = 0.4f * p.side, middle = 0.2f * p.side;
    const int kx = static_cast<int>((ow - 2 * corner) / middle) + 1;
    const int ky = static_cast<int>((oh - 2 * corner) / middle) + 1;
    if (kx >= -1 && ky >= -1) {
        // One axis of the nine-part cut: panel span and sheet span of cell i.
        auto cell = [&](int i, int last, float outer, float& a0, float& a1, float& s0, float& s1) {
            if (i == -1) {
                a0 = 0, a1 = corner, s0 = 0, s1 = corner;
            } else if (i == last) {
                a0 = outer - corner, a1 = outer, s0 = p.side - corner, s1 = p.side;
            } else {
                a0 = corner + middle * i, a1 = a0 + middle;
                if (a1 > outer - corner) a1 = outer - corner;
                // The sheet span is shortened along with the panel span, so a cut middle is
                // cropped, not squeezed.
                s0 = corner, s1 = corner + (a1 - a0);
            }
        };
        for (int j = -1; j <= ky; ++j) {
            float y0, y1, t0, t1;
            cell(j, ky, oh, y0, y1, t0, t1);
            if (y1 <= y0) continue;
            for (int i = -1; i <= kx; ++i) {
                float x0, x1, s0, s1;
                cell(i, kx, ow, x0, x1, s0, s1);
                if (x1 <= x0) continue;
                blit(ox + x0, oy + y0, ox + x1, oy + y1, p.left + s0, p.bottom + t0, p.left + s1, p.bottom + t1, 0);
            }
        }
    }
    if (!title.empty()) {
        OGL_draw_string(p.title_colour, left + width / 2 - text_width(title) / 2, bottom + height - p.title_drop,
                        title, 9999, 100);
    }
    // The boxes are placed from window_rect and not from this rectangle, so type 11 belongs to a
    // frame that covers the whole window.
    if (type == 11 && current_window != WINDOW_FLIGHT && !is_modal_window_id(current_window)) BTN_close_boxes(0);
}

// The outer frame comes first so that the inner part lies on top of it. Kind 1 adds a bar 50 below
// the top, kind 19 nothing, and other kinds a panel that leaves 10 free at the sides and bottom
// and 30 at the top.
void BTN_window_frame(int active, int kind) {
    const float w = window_rect[2], h = window_rect[3];
    BTN_frame2(active ? 11 : 12, 0, 0, w, h, window_title);
    if (kind == 1) {
        BTN_frame1(1, w / 2, h - 50, w, 0);
    } else if (kind != 19) {
        BTN_frame2(kind, 10, 10, w - 20, h - 40, "");
    }
}

// A negative position or size asks for the default: 10 for a position, the rest of the window for
// a size. In a window 400 wide, a default left and width give 10 and 380.
void BTN_panel(float top_gap, int type, float left, float bottom, float width, float height,
               const std::string& title, float* right, float* top) {
    // The positions must be settled before the sizes, which are computed from them.
    if (left < 0) left = 10;
    if (bottom < 0) bottom = 10;
    if (width < 0) width = window_rect[2] - 10 - left;
    if (height < 0) height = window_rect[3] - 28 - bottom - top_gap;
    BTN_frame2(type, left, bottom, width, height, title);
    // Hands back where a neighbouring panel can start, 10 beyond this one; either pointer may be
    // null.
    if (right) *right = left + width + 10;
    if (top) *top = bottom + height + 10;
}

// Draws the box and, for each digit column, one mark above and one below. Columns are 10 apart, as
// in the click test of number_field: with 4 digits it passes x + 19 and offset 2, which puts the
// marks at x + 6, 16, 26 and 36. Zero digits draw the box alone.
void BTN_digit_marks(float x, float y, float box_width, float offset, int digits) {
    BTN_frame1(9, x, y, box_width, 0);
    for (int i = 0; i < digits; ++i) {
        const float cx = x + offset + 10.0f * i - 5.0f * digits + 5;
        BTN_sprite(cx, y + 15, 90, 206, 7, 9, 0);
        BTN_sprite(cx, y - 13, 90, 187, 7, 9, 0);
    }
}

// Draws the same picture in both top corners of the current window; pressed only selects another
// place on the sheet.
void BTN_close_boxes(int pressed) {
    const float y = window_rect[3] - 10;
    const float sheet_y = pressed ? 206 : 187;
    BTN_sprite(16, y, 129, sheet_y, 9, 9, 0);
    BTN_sprite(window_rect[2] - 16, y, 129, sheet_y, 9, 9, 0);
}
