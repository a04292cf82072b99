// The authored textures as the model maps them: read through the program's own BMP reader from
// the build's resource tree.
#include <gtest/gtest.h>

#include <string>

#include "Common/Graph/hl_bitmap.h"

namespace {

bool hazard_yellow(const std::uint8_t* t) { return t[0] > 200 && t[1] > 150 && t[2] < 90; }

// The tank's cylinder runs texture s (the image's columns) along the tank and t (its rows) round
// it, twelve times: the hazard band must lie across the columns so that it rings the tank.
TEST(TextureArt, FuelTankHazardBandRingsTheTank) {
    const std::string path = std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/bitmaps/ship/fueltank.bmp";
    int stride = 0;
    ASSERT_EQ(OGL_read_bmp(path, 407, TEX_LOAD_UPLOAD, 3, TEX_FILTER_MIPMAP, stride), 1);
    const int w = static_cast<int>(image_width[407]), h = static_cast<int>(image_height[407]);
    int first = w, last = -1;
    for (int y = 0; y < h; ++y) {
        int in_row = 0;
        for (int x = 0; x < w; ++x) {
            if (!hazard_yellow(&image_buffer[(static_cast<std::size_t>(y) * stride + x) * 3])) continue;
            ++in_row;
            first = std::min(first, x);
            last = std::max(last, x);
        }
        // Every line round the tank crosses the band.
        EXPECT_GT(in_row, 4) << "row " << y << " misses the band";
    }
    // ...which is narrow along the tank.
    ASSERT_GE(last, first);
    EXPECT_LE(last - first, w / 4) << "columns " << first << " to " << last;
}

}  // namespace
