// FreeType rasterising of glyphs into a canvas.
#include "fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

// Loads a font face through FreeType, measures its glyphs and copies their rendered coverage into
// a Canvas. A failed load leaves face_ null, so ok() is false, ink_extent reports zeros and draw
// does nothing. Both methods render into the face's single glyph slot, so each load replaces the
// previous bitmap even though the methods are const.
GlyphFont::GlyphFont(const std::string& path, int pixel_size) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return;
    // Stored before the face is opened so that the destructor releases the library even if opening
    // fails.
    library_ = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) return;
    // A width of 0 tells FreeType to use the height for both.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size));
    face_ = face;
}

GlyphFont::~GlyphFont() {
    // The face belongs to the library, so it must be released first.
    if (face_ != nullptr) FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_ != nullptr) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

void GlyphFont::ink_extent(unsigned cp, int& left, int& width) const {
    left = 0;
    width = 0;
    auto face = static_cast<FT_Face>(face_);
    // Uses the same load flags as draw, so measured and drawn ink agree.
    if (face == nullptr || FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return;
    left = face->glyph->bitmap_left;
    width = static_cast<int>(face->glyph->bitmap.width);
}

void GlyphFont::draw(Canvas& c, unsigned cp, int x, int baseline, int cx0, int cy0, int cx1, int cy1, int mode,
                     float threshold) const {
    auto face = static_cast<FT_Face>(face_);
    if (face == nullptr || FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return;
    const FT_Bitmap& bm = face->glyph->bitmap;
    const int left = x + face->glyph->bitmap_left;
    const int top = baseline + face->glyph->bitmap_top;  // y up: the bitmap's first row is its top
    for (unsigned r = 0; r < bm.rows; ++r)
        for (unsigned k = 0; k < bm.width; ++k) {
            // With baseline 2 and bitmap_top 7, top is 9 and the first bitmap row lands on y = 8.
            const int px = left + static_cast<int>(k), py = top - 1 - static_cast<int>(r);
            if (px < cx0 || px >= cx1 || py < cy0 || py >= cy1) continue;
            // Rows are pitch bytes apart, which can differ from the width.
            const float cov = bm.buffer[r * static_cast<unsigned>(bm.pitch) + k] / 255.0f;
            // Even at threshold 0 this skips empty pixels, leaving the background intact.
            if (cov <= threshold) continue;
            if (mode == 0) {
                const Rgba old = c.get(px, py);
                // Keeping the larger alpha stops a faint edge from thinning ink already there.
                c.set(px, py, rgb(255, 255, 255, std::max(old.a, cov * 255)));
            } else {
                // Greys run from 90 to 255, so faint ink stays visible; coverage 0.2 gives 123.
                const float g = 90 + 165 * cov;
                c.set(px, py, rgb(g, g, g));
            }
        }
}
