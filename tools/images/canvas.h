// A small RGBA painter for the generated art: coordinates count from the left and from the BOTTOM
// edge (as the program's textures do), shapes are anti-aliased by 4 x 4 supersampling.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Paints anti-aliased shapes into a byte buffer, using float colours on a 0 to 255 scale so that
// mixing and blending round only when a pixel is stored. The curved and slanted shapes all go
// through Canvas::shape, which counts the samples inside an outline and passes that coverage to
// blend. Blend reads the old pixel with get and stores the result with set, which clips to the
// canvas and clamps the channels. Drawing takes effect at once, so later calls cover earlier ones.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 255;
};

inline Rgba rgb(float r, float g, float b, float a = 255) {
    return {r, g, b, a};
}
// t is not clamped: 0 gives p, 1 gives q, and values outside that range extrapolate.
inline Rgba mix(Rgba p, Rgba q, float t) {
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}

class Canvas {
public:
    // The default fill is fully transparent, so untouched pixels keep alpha 0.
    Canvas(int w, int h, Rgba fill = {0, 0, 0, 0}) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h * 4) {
        clear(fill);
    }
    int width() const { return w_; }
    int height() const { return h_; }
    void clear(Rgba c) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) set(x, y, c);
    }
    // Does no bounds check; callers must pass coordinates for which inside() holds. Rows are
    // contiguous, so a pointer to x = 0 can serve as a whole row, as write_png uses it.
    std::uint8_t* at(int x, int y) { return &px_[(static_cast<std::size_t>(y) * w_ + x) * 4]; }
    const std::uint8_t* at(int x, int y) const { return &px_[(static_cast<std::size_t>(y) * w_ + x) * 4]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    void set(int x, int y, Rgba c) {
        // Pixels off the canvas are dropped silently, which lets shapes overlap the border.
        if (!inside(x, y)) return;
        std::uint8_t* p = at(x, y);
        p[0] = clamp8(c.r);
        p[1] = clamp8(c.g);
        p[2] = clamp8(c.b);
        p[3] = clamp8(c.a);
    }
    Rgba get(int x, int y) const {
        // Reads outside the canvas return the nearest edge pixel. The canvas must not be empty, or
        // the clamp bounds would cross.
        const std::uint8_t* p = at(std::clamp(x, 0, w_ - 1), std::clamp(y, 0, h_ - 1));
        return {float(p[0]), float(p[1]), float(p[2]), float(p[3])};
    }
    // Source-over blend with an extra coverage factor.
    void blend(int x, int y, Rgba c, float coverage = 1) {
        if (!inside(x, y) || coverage <= 0) return;
        const Rgba d = get(x, y);
        const float sa = c.a / 255.0f * std::min(coverage, 1.0f);
        const float da = d.a / 255.0f;
        // Half coverage of an opaque colour gives sa = 0.5; over an opaque pixel oa is 1, over a
        // transparent one 0.5.
        const float oa = sa + da * (1 - sa);
        // Avoids dividing by zero below when both source and destination are transparent.
        if (oa <= 0) {
            set(x, y, {0, 0, 0, 0});
            return;
        }
        // Dividing by oa undoes the alpha weighting, so a colour drawn on a transparent pixel
        // keeps its full strength and does not darken at soft edges.
        auto ch = [&](float s, float dd) { return (s * sa + dd * da * (1 - sa)) / oa; };
        set(x, y, {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), oa * 255});
    }
    // Overwrites colour and alpha, even with a translucent colour, whereas blend_rect composites.
    // The upper bounds are exclusive in both.
    void fill_rect(int x0, int y0, int x1, int y1, Rgba c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) set(x, y, c);
    }
    void blend_rect(int x0, int y0, int x1, int y1, Rgba c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) blend(x, y, c);
    }
    // Paints every pixel of a box by coverage of `inside` (4 x 4 samples) with colour paint(x, y).
    void shape(int x0, int y0, int x1, int y1, const std::function<bool(float, float)>& in,
               const std::function<Rgba(float, float)>& paint) {
        // The box must enclose the outline, since parts beyond it are never sampled.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (in(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4)) ++hits;
                // The colour is taken once at the pixel centre, even if the centre itself is
                // outside the outline; 8 hits of 16 blend at 0.5.
                if (hits) blend(x, y, paint(x + 0.5f, y + 0.5f), hits / 16.0f);
            }
    }
    // Rounded rectangle [x0, x1] x [y0, y1] in continuous coordinates.
    static bool in_round_rect(float px, float py, float x0, float y0, float x1, float y1, float r) {
        // Finds the nearest point of the rectangle shrunk by r. With a 10 x 10 box at the origin
        // and r = 3, (1, 1) maps to (3, 3), squared distance 8 against 9, so it is inside; (0.5,
        // 0.5) gives 12.5 and is cut off. r must not exceed half of either side.
        const float cx = std::clamp(px, x0 + r, x1 - r), cy = std::clamp(py, y0 + r, y1 - r);
        const float dx = px - cx, dy = py - cy;
        return px >= x0 && px <= x1 && py >= y0 && py <= y1 && dx * dx + dy * dy <= r * r;
    }
    void round_rect(float x0, float y0, float x1, float y1, float r, const std::function<Rgba(float, float)>& paint) {
        shape(int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1)),
              [=](float px, float py) { return in_round_rect(px, py, x0, y0, x1, y1, r); }, paint);
    }
    void round_rect(float x0, float y0, float x1, float y1, float r, Rgba c) {
        round_rect(x0, y0, x1, y1, r, [c](float, float) { return c; });
    }
    // A rounded frame: outer border colour, then inset fill.
    void bordered(float x0, float y0, float x1, float y1, float r, float bw, Rgba border,
                  const std::function<Rgba(float, float)>& fill) {
        round_rect(x0, y0, x1, y1, r, border);
        // Reducing the radius by the border width keeps the corners concentric. The fill is
        // blended over the border colour, so a translucent fill lets it show through.
        round_rect(x0 + bw, y0 + bw, x1 - bw, y1 - bw, std::max(0.0f, r - bw), fill);
    }
    void disc(float cx, float cy, float rad, Rgba c) {
        // int() truncates toward zero, so the extra margin keeps the box around the whole disc.
        shape(int(cx - rad - 1), int(cy - rad - 1), int(cx + rad + 2), int(cy + rad + 2),
              [=](float px, float py) { return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= rad * rad; },
              [c](float, float) { return c; });
    }
    void ring(float cx, float cy, float r0, float r1, Rgba c) {
        shape(int(cx - r1 - 1), int(cy - r1 - 1), int(cx + r1 + 2), int(cy + r1 + 2),
              [=](float px, float py) {
                  const float d = (px - cx) * (px - cx) + (py - cy) * (py - cy);
                  // Both radii count as inside, and r0 must not exceed r1.
                  return d <= r1 * r1 && d >= r0 * r0;
              },
              [c](float, float) { return c; });
    }
    void polygon(const std::vector<std::pair<float, float>>& pts, Rgba c) {
        // With no points these bounds stay reversed, the box is empty and the outline test is
        // never run.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto [x, y] : pts) {
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
        shape(int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1)),
              [&pts](float px, float py) {
                  bool in = false;
                  // j trails i and starts at the last point, which closes the outline without
                  // repeating the first.
                  for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                      const auto [xi, yi] = pts[i];
                      const auto [xj, yj] = pts[j];
                      // Toggles for each edge crossed to the right of the sample, so an odd count
                      // means inside and self-overlaps can leave holes. The first test rejects
                      // horizontal edges, which protects the division.
                      if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
                  }
                  return in;
              },
              [c](float, float) { return c; });
    }
    void line(float ax, float ay, float bx, float by, float width, Rgba c) {
        const float hw = width / 2;
        shape(int(std::min(ax, bx) - hw - 1), int(std::min(ay, by) - hw - 1), int(std::max(ax, bx) + hw + 2),
              int(std::max(ay, by) + hw + 2),
              [=](float px, float py) {
                  const float vx = bx - ax, vy = by - ay;
                  const float len2 = vx * vx + vy * vy;
                  // A zero-length line becomes a round dot instead of dividing by zero.
                  float t = len2 > 0 ? ((px - ax) * vx + (py - ay) * vy) / len2 : 0;
                  // Limits the nearest point to the segment, giving round ends: for (0, 0) to (10,
                  // 0) at width 2, the point (11, 0) clamps to t = 1 and just touches.
                  t = std::clamp(t, 0.0f, 1.0f);
                  const float dx = px - (ax + t * vx), dy = py - (ay + t * vy);
                  return dx * dx + dy * dy <= hw * hw;
              },
              [c](float, float) { return c; });
    }
    // Copies a block so that a bar's or panel's middle tiles exactly.
    void copy_block(int sx, int sy, int w, int h, int dx, int dy) {
        // The whole block is read before anything is written, so source and target may overlap.
        std::vector<Rgba> tmp;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) tmp.push_back(get(sx + x, sy + y));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) set(dx + x, dy + y, tmp[static_cast<std::size_t>(y) * w + x]);
    }

    bool write_png(const std::string& path) const;
    // 24-bit BMP, rows padded to 4 bytes, bottom row first; alpha is dropped.
    bool write_bmp(const std::string& path) const;

private:
    // Rounds and clamps before narrowing, so 300 becomes 255 instead of wrapping to 44.
    static std::uint8_t clamp8(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
    int w_, h_;
    // Four bytes per pixel in R, G, B, A order, row by row from the bottom.
    std::vector<std::uint8_t> px_;
};

// Smooth value noise in [0, 1], tiling with the given period (in cells).
float tile_noise(float x, float y, int period, unsigned seed);
// Sum of octaves of tile_noise, tiling over `period` at the first octave.
float tile_fbm(float x, float y, int period, unsigned seed, int octaves);

// Every image file the generator writes, relative to the resource folder.
void write_sprite_sheet(const std::string& res_dir, const std::string& font_dir);
// glyph_list is the path of a text file; lines without a usable cell number and U+ code are
// skipped.
void write_korean_font(const std::string& res_dir, const std::string& glyph_list, const std::string& font_path);
void write_textures(const std::string& res_dir);
// The last part of path is taken as a file name and is not created as a folder.
bool make_folders(const std::string& path);
