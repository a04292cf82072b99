// FreeType rasterising of glyphs into a canvas.
#pragma once

#include <string>

#include "canvas.h"

class GlyphFont {
public:
    GlyphFont(const std::string& path, int pixel_size);
    ~GlyphFont();
    GlyphFont(const GlyphFont&) = delete;
    GlyphFont& operator=(const GlyphFont&) = delete;
    bool ok() const { return face_ != nullptr; }
    // Draws code point cp with its pen at (x, baseline); ink limited to the clip box [cx0, cx1) x [cy0, cy1).
    // mode 0: white with alpha = coverage; mode 1: opaque grey = coverage where covered (keyed pictures).
    // Returns the ink's left and right columns through the pointers (when given).
    void draw(Canvas& c, unsigned cp, int x, int baseline, int cx0, int cy0, int cx1, int cy1, int mode,
              float threshold = 0.0f) const;
    // Width of the ink of a glyph in pixels, and its left bearing.
    void ink_extent(unsigned cp, int& left, int& width) const;

private:
    void* library_ = nullptr;
    void* face_ = nullptr;
};
