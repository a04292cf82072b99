// The interface sprite sheet "interface.png": 512 x 512 RGBA, every widget picture at the sheet
// rectangle the widget code cuts it from, the Latin fonts in their cells and the colour swatches.
// One style throughout: dark slate panels, thin steel edges, a cyan accent, soft rounded corners.
#include <string>
#include <string_view>

#include "canvas.h"
#include "fonts.h"

namespace {

// Theme.
const Rgba ink = rgb(255, 255, 255);
const Rgba accent = rgb(86, 182, 232);
const Rgba accent_dim = rgb(58, 124, 168);
const Rgba steel = rgb(84, 102, 126);
const Rgba steel_light = rgb(138, 160, 188);
const Rgba well = rgb(12, 16, 23);
const Rgba panel_fill = rgb(33, 41, 55, 240);

Rgba vgrad(float y, float y0, float y1, Rgba bottom, Rgba top) {
    return mix(bottom, top, std::clamp((y - y0) / std::max(1.0f, y1 - y0), 0.0f, 1.0f));
}

// ---- Fonts -------------------------------------------------------------------------------
constexpr std::string_view punctuation_cells = "!@#$%^&*()-_+=[]|\\':;<.>,?/`";

char cell_char(int cell) {
    if (cell == 0) return ' ';
    if (cell <= 10) return static_cast<char>('0' + cell - 1);
    if (cell <= 62) {
        const int n = (cell - 11) / 2;
        return static_cast<char>(((cell - 11) % 2 == 0 ? 'A' : 'a') + n);
    }
    return punctuation_cells[static_cast<std::size_t>(cell - 63)];
}

// Advance of the proportional font (the program's width table): glyphs are centred in it.
int advance_of(char c) {
    auto in = [c](std::string_view s) { return s.find(c) != std::string_view::npos; };
    if (in(",.")) return 2;
    if (in("!':;I`il")) return 3;
    if (in(" ()*[]frt|")) return 4;
    if (in("$/?EFJLScjks")) return 5;
    if (in("<>ACDGHNTUVXY")) return 7;
    if (in("#%&OQmw")) return 8;
    if (in("@MW")) return 9;
    return 6;
}

void draw_font(Canvas& c, const GlyphFont& font, int origin_x, int fixed_advance) {
    for (int cell = 1; cell < 91; ++cell) {
        const char ch = cell_char(cell);
        const int cx = origin_x + 8 * (cell % 21), cy = 11 * (cell / 21);
        int left = 0, width = 0;
        font.ink_extent(static_cast<unsigned char>(ch), left, width);
        const int room = fixed_advance > 0 ? fixed_advance : advance_of(ch);
        // Ink from the cell's left edge, centred in the advance less one column of spacing.
        int pen = cx + std::max(0, (room - 1 - width) / 2) - left;
        if (width >= room) pen = cx - left;
        // Numbers draw their point and commas half a cell left of a digit cell: in the mono-spaced
        // fonts these marks stand one column further right, in the gap between two digits' ink.
        if (fixed_advance > 0 && (ch == '.' || ch == ',')) pen += 1;
        if (fixed_advance > 0 && (ch == '.' || ch == ',')) {
            // The font's own marks are a pixel or two at this size, and its comma falls on the next
            // digit: a number's point and commas would not be read. Drawn by hand instead, where
            // no digit has ink: the point a solid 2 x 2 dot just below the digits' foot, ending
            // in the gap after the digit before it; the comma a stroke in that gap with a tail.
            const Rgba white = rgb(255, 255, 255, 255);
            if (ch == '.') {
                for (int y = cy; y < cy + 2; ++y)
                    for (int x = cx + 1; x < cx + 3; ++x) c.set(x, y, white);
            } else {
                c.set(cx + 2, cy + 2, white);
                c.set(cx + 2, cy + 1, white);
                c.set(cx + 1, cy, white);
            }
            continue;
        }
        font.draw(c, static_cast<unsigned char>(ch), pen, cy + 2, cx, cy, cx + 8, cy + 11, 0);
    }
}

// ---- Frames ------------------------------------------------------------------------------
// Nine-part panel sprite of side D at (l, b): corners hold the edges, the middle tiles.
void panel(Canvas& c, int l, int b, int D, float radius, Rgba border, Rgba fill, bool title_band, Rgba band) {
    const float x0 = l + 0.5f, y0 = b + 0.5f, x1 = l + D - 0.5f, y1 = b + D - 0.5f;
    c.round_rect(x0 - 0.5f, y0 - 0.5f, x1 + 0.5f, y1 + 0.5f, radius + 0.5f, rgb(0, 0, 0, 110));  // soft outline
    c.round_rect(x0, y0, x1, y1, radius, border);
    c.round_rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, std::max(0.0f, radius - 1), fill);
    if (title_band) {
        const float top = y1 - 1, bottom = y1 - 19;
        c.round_rect(x0 + 1, bottom, x1 - 1, top, std::max(0.0f, radius - 1),
                     [=](float, float y) { return vgrad(y, bottom, top, band, mix(band, ink, 0.18f)); });
        c.fill_rect(l + 2, int(bottom), l + D - 2, int(bottom) + 1, mix(border, ink, 0.1f));
    }
    // A faint inner highlight under the top edge.
    c.blend_rect(l + int(radius) + 1, b + D - 3, l + D - int(radius) - 1, b + D - 2, rgb(255, 255, 255, 28));
}

// Horizontal bar sprite: rounded box from row y0 to y1 inside the rectangle, vertical gradient.
void bar(Canvas& c, int l, int b, int w, int h, float inset_y, float radius, Rgba border, Rgba low, Rgba high) {
    const float x0 = l + 1, x1 = l + w - 1, y0 = b + inset_y, y1 = b + h - inset_y;
    c.round_rect(x0, y0, x1, y1, radius, border);
    c.round_rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, std::max(0.0f, radius - 1),
                 [=](float, float y) { return vgrad(y, y0, y1, low, high); });
}

void triangle(Canvas& c, float cx, float cy, float size, int dir, Rgba col) {
    // dir 0 up, 1 down, 2 left, 3 right
    const float s = size;
    std::vector<std::pair<float, float>> p;
    if (dir == 0) p = {{cx - s, cy - s * 0.55f}, {cx, cy + s * 0.55f}, {cx + s, cy - s * 0.55f}};
    if (dir == 1) p = {{cx - s, cy + s * 0.55f}, {cx + s, cy + s * 0.55f}, {cx, cy - s * 0.55f}};
    if (dir == 2) p = {{cx + s * 0.55f, cy - s}, {cx - s * 0.55f, cy}, {cx + s * 0.55f, cy + s}};
    if (dir == 3) p = {{cx - s * 0.55f, cy - s}, {cx - s * 0.55f, cy + s}, {cx + s * 0.55f, cy}};
    c.polygon(p, col);
}

void small_button(Canvas& c, int l, int b, int w, int h, bool pressed) {
    const Rgba low = pressed ? rgb(30, 40, 54) : rgb(50, 63, 82);
    const Rgba high = pressed ? rgb(46, 60, 80) : rgb(78, 96, 122);
    c.round_rect(l + 0.5f, b + 0.5f, l + w - 0.5f, b + h - 0.5f, 4, pressed ? accent_dim : steel);
    c.round_rect(l + 1.5f, b + 1.5f, l + w - 1.5f, b + h - 1.5f, 3,
                 [=](float, float y) { return vgrad(y, float(b), float(b + h), low, high); });
}

void document_icon(Canvas& c, int l, int b, Rgba tab) {
    c.polygon({{l + 2.0f, b + 0.5f}, {l + 2.0f, b + 11.5f}, {l + 7.5f, b + 11.5f}, {l + 10.0f, b + 9.0f},
               {l + 10.0f, b + 0.5f}},
              rgb(205, 215, 228));
    c.polygon({{l + 7.5f, b + 11.5f}, {l + 7.5f, b + 9.0f}, {l + 10.0f, b + 9.0f}}, rgb(140, 152, 170));
    c.fill_rect(l + 3, b + 2, l + 9, b + 5, tab);
    for (int k = 0; k < 2; ++k) c.fill_rect(l + 3, b + 6 + 2 * k, l + 7, b + 7 + 2 * k, rgb(120, 132, 150));
}

void folder_icon(Canvas& c, float l, float b, float w, float h) {
    c.round_rect(l, b + h * 0.72f, l + w * 0.45f, b + h * 0.92f, 1.5f, rgb(196, 150, 62));
    c.round_rect(l, b, l + w, b + h * 0.8f, 1.5f, rgb(222, 176, 78));
    c.round_rect(l + 0.5f, b + 0.5f, l + w - 0.5f, b + h * 0.62f, 1.2f,
                 [=](float, float y) { return vgrad(y, b, b + h * 0.62f, rgb(214, 160, 56), rgb(246, 206, 112)); });
}

}  // namespace

void write_sprite_sheet(const std::string& res_dir, const std::string& font_dir) {
    Canvas c(512, 512);

    // Fonts 100 (proportional, 0..168) and 101/102 (mono-spaced, 168..336), cells 8 x 11 from the bottom.
    GlyphFont sans(font_dir + "/DejaVuSans.ttf", 9);
    GlyphFont mono(font_dir + "/DejaVuSansMono.ttf", 9);
    draw_font(c, sans, 0, 0);
    draw_font(c, mono, 168, 6);

    // ---- Panels (nine-part frames) ----
    panel(c, 1, 358, 100, 5, accent_dim, panel_fill, true, rgb(40, 84, 120));     // active window
    panel(c, 102, 358, 100, 5, steel, panel_fill, true, rgb(48, 58, 74));         // inactive window
    panel(c, 203, 358, 100, 4, rgb(62, 76, 96), rgb(27, 34, 46, 235), false, {}); // panel
    panel(c, 304, 358, 100, 4, rgb(196, 154, 72), rgb(40, 35, 24, 246), false, {});  // hover help
    panel(c, 405, 358, 100, 5, rgb(98, 128, 196), rgb(25, 32, 56, 246), false, {});  // about panel
    panel(c, 1, 289, 68, 3, rgb(62, 76, 96), rgb(10, 13, 19, 250), false, {});       // list box
    panel(c, 70, 315, 42, 3, rgb(86, 120, 152), rgb(26, 33, 45, 248), false, {});    // drop-down menu
    panel(c, 440, 12, 44, 3, rgb(62, 76, 96), rgb(27, 34, 46, 235), false, {});      // small panel

    // ---- Bars ----
    // Menu bar and window title strip: full-height strips with a cyan rule along the bottom.
    for (int k = 0; k < 2; ++k) {
        const int l = k == 0 ? 1 : 102;
        const Rgba lo = k == 0 ? rgb(28, 35, 47) : rgb(30, 52, 74), hi = k == 0 ? rgb(52, 64, 83) : rgb(52, 86, 116);
        c.shape(l, 487, l + 100, 512, [](float, float) { return true; },
                [=](float, float y) { return vgrad(y, 487, 512, lo, hi); });
        c.fill_rect(l, 487, l + 100, 489, k == 0 ? accent_dim : accent);
        c.fill_rect(l, 510, l + 100, 511, rgb(96, 116, 142));
        if (k == 1) {
            c.fill_rect(l, 487, l + 2, 512, accent);
            c.fill_rect(l + 98, 487, l + 100, 512, accent);
        }
    }
    bar(c, 304, 486, 52, 26, 3, 5, steel_light, rgb(50, 64, 84), rgb(86, 106, 134));   // button
    c.blend_rect(309, 505, 351, 506, rgb(255, 255, 255, 40));
    bar(c, 304, 459, 52, 26, 3, 5, accent, rgb(44, 70, 96), rgb(30, 44, 60));           // button pressed
    bar(c, 112, 161, 28, 16, 1, 4, rgb(62, 76, 96), well, rgb(18, 23, 32));             // progress trough
    bar(c, 83, 161, 28, 16, 2, 3, rgb(40, 120, 176), rgb(44, 128, 186), rgb(128, 210, 248));  // progress fill
    bar(c, 240, 242, 65, 24, 8.5f, 3.5f, rgb(70, 86, 108), well, rgb(20, 26, 36));       // slider track
    bar(c, 289, 219, 16, 16, 4, 3.5f, rgb(200, 200, 200), rgb(150, 150, 150), rgb(255, 255, 255));  // slider fill
    bar(c, 262, 133, 51, 26, 5, 3, rgb(78, 96, 120), well, rgb(16, 21, 30));             // value box
    // Choice-list box: a field with a drop-down arrow in its right cap.
    bar(c, 357, 487, 68, 25, 2, 4, rgb(86, 120, 152), rgb(20, 26, 36), rgb(38, 48, 64));
    c.fill_rect(399, 490, 400, 509, rgb(86, 120, 152));
    triangle(c, 411.5f, 499.5f, 4.5f, 1, accent);
    bar(c, 339, 0, 100, 56, 2, 6, steel, rgb(27, 34, 46), rgb(44, 55, 72));              // tall bar

    // ---- Tabs ----
    for (int k = 0; k < 2; ++k) {
        const int b = k == 0 ? 486 : 459;
        const Rgba lo = k == 0 ? rgb(44, 72, 100) : rgb(28, 35, 47), hi = k == 0 ? rgb(66, 106, 142) : rgb(42, 52, 68);
        c.shape(205, b, 301, b + 26,
                [=](float x, float y) { return Canvas::in_round_rect(x, y, 205, b - 10, 301, b + 24, 6); },
                [=](float, float y) { return vgrad(y, float(b), float(b + 24), lo, hi); });
        c.shape(205, b, 301, b + 26,
                [=](float x, float y) {
                    return Canvas::in_round_rect(x, y, 205, b - 10, 301, b + 24, 6) &&
                           !Canvas::in_round_rect(x, y, 206, b - 10, 300, b + 23, 5);
                },
                [=](float, float) { return k == 0 ? accent : steel; });
        if (k == 0) c.fill_rect(211, b + 21, 295, b + 23, accent);
    }

    // ---- Vertical track of scroll bars ----
    c.round_rect(107, 249, 117, 287, 4, rgb(62, 76, 96));
    c.round_rect(108, 250, 116, 286, 3, well);

    // ---- Scroll arrows and thumb ----
    small_button(c, 83, 266, 18, 22, false);
    triangle(c, 92, 277, 4.5f, 0, accent);
    small_button(c, 83, 216, 18, 22, false);
    triangle(c, 92, 227, 4.5f, 1, accent);
    c.round_rect(84.5f, 240.5f, 99.5f, 264.5f, 5, steel_light);
    c.round_rect(85.5f, 241.5f, 98.5f, 263.5f, 4,
                 [](float x, float) { return vgrad(x, 85, 99, rgb(70, 88, 112), rgb(104, 126, 154)); });
    for (int k = -1; k <= 1; ++k) c.fill_rect(88, 252 + 3 * k, 96, 253 + 3 * k, rgb(40, 50, 64));

    // ---- Slider knob ----
    c.polygon({{263.5f, 280.5f}, {263.5f, 288}, {281, 288}, {281, 280.5f}, {272.25f, 268.5f}}, steel_light);
    c.polygon({{265, 281}, {265, 286.5f}, {279.5f, 286.5f}, {279.5f, 281}, {272.25f, 271}}, rgb(74, 94, 120));
    c.fill_rect(271, 276, 274, 285, accent);

    // ---- File-chooser icon ----
    small_button(c, 208, 133, 26, 26, false);
    folder_icon(c, 212, 138, 18, 15);

    // ---- Check box and tick, radio circle and dot ----
    c.round_rect(141.5f, 180.5f, 155.5f, 194.5f, 3, steel_light);
    c.round_rect(142.5f, 181.5f, 154.5f, 193.5f, 2, well);
    c.line(142.5f, 206.5f, 146.5f, 201.5f, 2.4f, ink);
    c.line(146.5f, 201.5f, 154.5f, 212.5f, 2.4f, ink);
    c.disc(92, 132, 7.2f, steel_light);
    c.disc(92, 132, 6.2f, well);
    c.disc(92, 151, 3.6f, ink);

    // ---- View dial and its arrows ----
    c.disc(206, 189, 27.5f, rgb(62, 76, 96));
    c.disc(206, 189, 26.5f, rgb(20, 26, 36));
    c.ring(206, 189, 19, 20, rgb(58, 124, 168));
    for (int k = 0; k < 12; ++k) {
        const float a = k * 3.14159265f / 6;
        const float r0 = k % 3 == 0 ? 20.5f : 22.5f;
        c.line(206 + r0 * std::sin(a), 189 + r0 * std::cos(a), 206 + 25 * std::sin(a), 189 + 25 * std::cos(a),
               k % 3 == 0 ? 2.0f : 1.2f, steel_light);
    }
    triangle(c, 206, 199, 4, 0, accent);
    triangle(c, 206, 179, 4, 1, accent);
    triangle(c, 196, 189, 4, 2, accent);
    triangle(c, 216, 189, 4, 3, accent);
    c.disc(206, 189, 3, steel_light);
    for (int k = 0; k < 2; ++k) {
        const int l = k == 0 ? 210 : 241;
        small_button(c, l, 106, 30, 18, false);
        const float cx = l + 15.0f;
        c.line(cx - 6, 115, cx + 6, 115, 2.2f, accent);
        triangle(c, k == 0 ? cx - 6 : cx + 6, 115, 4.5f, k == 0 ? 2 : 3, accent);
    }

    // ---- Close boxes ----
    for (int k = 0; k < 2; ++k) {
        const int b = k == 0 ? 178 : 197;
        c.round_rect(121.5f, b + 1.5f, 136.5f, b + 16.5f, 3, k == 0 ? steel_light : rgb(230, 120, 110));
        c.round_rect(122.5f, b + 2.5f, 135.5f, b + 15.5f, 2, k == 0 ? rgb(60, 74, 94) : rgb(150, 46, 40));
        c.line(125.5f, b + 5.5f, 132.5f, b + 12.5f, 1.8f, ink);
        c.line(125.5f, b + 12.5f, 132.5f, b + 5.5f, 1.8f, ink);
    }

    // ---- Digit marks (up above, down below each digit of a number field) ----
    triangle(c, 90, 203, 4, 0, rgb(120, 196, 238));
    triangle(c, 90, 190, 4, 1, rgb(120, 196, 238));

    // ---- Submenu arrow (the menus cut a 9 x 9 sprite around 167, 187) ----
    triangle(c, 167, 187, 3.6f, 3, ink);

    // ---- File-kind icons of the file lists (12 x 12 on row 57) ----
    folder_icon(c, 35, 58, 11, 10);
    const int doc_columns[] = {48, 62, 76, 90, 104, 118, 132, 146};
    const Rgba doc_tabs[] = {rgb(90, 170, 230), rgb(110, 200, 120), rgb(230, 120, 110), rgb(220, 190, 90),
                             rgb(170, 130, 220), rgb(90, 200, 200), rgb(230, 150, 80), rgb(160, 170, 185)};
    for (int k = 0; k < 8; ++k) document_icon(c, doc_columns[k], 57, doc_tabs[k]);

    // ---- Colour swatches sampled by the colour table (opaque, 7 x 7 around each sample) ----
    struct Swatch {
        int x, y;
        Rgba colour;
    };
    const Swatch swatches[] = {
        {319, 155, rgb(17, 22, 31)},    // 28 screen background
        {319, 147, rgb(16, 20, 28)},    // 29 menu edge line, dark
        {319, 139, rgb(86, 182, 232)},  // 30 menu highlight
        {319, 131, rgb(92, 112, 138)},  // 31 menu edge line, light
        {319, 123, rgb(222, 230, 240)}, // 32 menu and choice-list text
        {319, 115, rgb(255, 255, 255)}, // 34 title of the active window
        {319, 107, rgb(255, 255, 255)}, // 35 tab text, chosen
        {319, 99, rgb(150, 162, 180)},  // 36 tab text, not chosen
        {319, 91, rgb(205, 214, 226)},  // 37 labels, panel titles, alert text
        {319, 83, rgb(128, 224, 255)},  // 38 text and numbers in fields
        {319, 75, rgb(255, 200, 96)},   // 39 warning accent
        {319, 67, rgb(255, 222, 150)},  // 40 help and hint text
        {395, 115, rgb(120, 220, 140)}, // 41 good / active accent
    };
    for (const Swatch& s : swatches) {
        c.fill_rect(s.x - 3, s.y - 3, s.x + 4, s.y + 4, s.colour);
    }

    c.write_png(res_dir + "/bitmaps/interface.png");
}
