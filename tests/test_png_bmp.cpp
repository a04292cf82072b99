// PNG and BMP decoding into the shared image buffer, on small files written here by the test.
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/Graph/hl_bitmap.h"

namespace {

namespace fs = std::filesystem;

// Describes a PNG for write_png; the defaults give a 2 by 2 RGB image with 8 bits per channel.
// rows needs one entry per image row, each long enough for the width, channels and bit depth,
// because libpng gets only bare pointers and cannot check the lengths.
struct PngSpec {
    int width = 2, height = 2, colour_type = PNG_COLOR_TYPE_RGB, bit_depth = 8;
    bool interlaced = false;
    double gamma = 1.0 / 2.2;  // 0 = no gAMA chunk
    std::vector<png_color> palette;
    std::vector<png_byte> trns;
    std::vector<std::vector<png_byte>> rows;  // top row first, raw bytes as PNG stores them
};

void write_png(const std::string& path, const PngSpec& s) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion leaves only this function, which must return void for that reason; the
    // calling test goes on.
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, s.width, s.height, s.bit_depth, s.colour_type,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette, transparency and gamma have to be set before png_write_info, which writes the
    // chunks that precede the image data. For a palette image the transparency array holds one
    // alpha value per palette entry.
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.trns.empty()) png_set_tRNS(png, info, s.trns.data(), static_cast<int>(s.trns.size()), nullptr);
    if (s.gamma > 0) png_set_gAMA(png, info, s.gamma);
    png_write_info(png, info);
    // libpng takes an array of row pointers and its type is not const, hence the cast.
    // png_write_image runs the passes of an interlaced image itself, so the rows are given in
    // plain order in both cases.
    std::vector<png_bytep> rows;
    for (const auto& r : s.rows) rows.push_back(const_cast<png_bytep>(r.data()));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// A 24-bit BMP with rows bottom first; pixels as RGB triples per row (bottom row first).
std::vector<std::uint8_t> bmp_bytes(int w, int h, const std::vector<std::array<std::uint8_t, 3>>& rgb,
                                    int info_size = 40, int bits = 24) {
    // BMP rows are padded to a multiple of 4 bytes. A width of 3 gives 9 bytes, (9 + 3) & ~3 = 12;
    // a width of 2 gives 6, (6 + 3) & ~3 = 8.
    const int row = (w * 3 + 3) & ~3;
    const int offset = 14 + info_size;
    // A negative height is legal input here and marks a top-down file, so the size uses its
    // absolute value. The zero fill supplies the row padding and the header fields not set below,
    // among them the compression field.
    std::vector<std::uint8_t> f(static_cast<std::size_t>(offset) + static_cast<std::size_t>(row) * std::abs(h), 0);
    // Stores the low n bytes of v with the lowest first, the byte order of BMP headers: 1025 in
    // four bytes becomes 01 04 00 00.
    auto put = [&](std::size_t off, std::uint32_t v, int n) {
        for (int k = 0; k < n; ++k) f[off + k] = static_cast<std::uint8_t>(v >> (8 * k));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, static_cast<std::uint32_t>(f.size()), 4);
    put(10, static_cast<std::uint32_t>(offset), 4);
    put(14, static_cast<std::uint32_t>(info_size), 4);
    put(18, static_cast<std::uint32_t>(w), 4);
    put(22, static_cast<std::uint32_t>(h), 4);
    put(26, 1, 2);
    // The bit depth goes into the header only. The rows are built with 3 bytes per pixel whatever
    // it says, so a value other than 24 suits only tests in which the header is refused.
    put(28, static_cast<std::uint32_t>(bits), 2);
    for (int y = 0; y < std::abs(h); ++y)
        for (int x = 0; x < w; ++x) {
            const auto& p = rgb[static_cast<std::size_t>(y) * w + x];
            std::uint8_t* q = &f[static_cast<std::size_t>(offset) + static_cast<std::size_t>(y) * row + x * 3];
            // BMP stores blue, green, red, so the RGB triple is written in reverse.
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    return f;
}

// Gives each test an empty directory for its files. The readers decode into the global
// image_buffer, which is not cleared between tests, so texels are meaningful only after the test's
// own load.
class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes a fatal alert arrive as a CorvaneException, which fatal_text and the failure tests
        // catch.
        fatal_alerts_throw = true;
        // The process id keeps test programs that run side by side out of each other's directory.
        dir_ = fs::temp_directory_path() / ("astrelle_img_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                         static_cast<std::streamsize>(bytes.size()));
    }
    // The stride counts texels, not bytes, and y counts from the bottom row. With stride 2 and 4
    // bytes, texel (1, 1) starts at byte (1 * 2 + 1) * 4 = 12.
    static const std::uint8_t* texel(int x, int y, int stride, int bytes) {
        return image_buffer + (static_cast<std::size_t>(y) * stride + x) * bytes;
    }
    // Runs a reader that must stop with a fatal alert; returns its first line.
    template <class F>
    static std::string fatal_text(F f) {
        // Only CorvaneException is caught. A reader that returns normally yields a text that
        // matches no expected alert, so the comparison in the caller fails.
        try {
            f();
        } catch (const CorvaneException& e) {
            return e.line1;
        }
        return "(no alert)";
    }
    fs::path dir_;
};

TEST_F(ImageFiles, GreyPngReadAsRgbaIsGreyWithOpaqueAlphaAndBottomRowFirst) {
    PngSpec s;
    s.colour_type = PNG_COLOR_TYPE_GRAY;
    s.rows = {{10, 20}, {200, 250}};  // top row, bottom row
    write_png(path("grey.png"), s);
    int stride = 0;
    ASSERT_EQ(OGL_read_png(path("grey.png"), 5, TEX_LOAD_UPLOAD, 4, stride), 1);
    EXPECT_EQ(stride, 2);
    const std::uint8_t* bottom_left = texel(0, 0, stride, 4);
    EXPECT_EQ(bottom_left[0], 200);
    EXPECT_EQ(bottom_left[1], 200);
    EXPECT_EQ(bottom_left[2], 200);
    EXPECT_EQ(bottom_left[3], 255);
    EXPECT_EQ(texel(1, 1, stride, 4)[0], 20);
}

TEST_F(ImageFiles, PaletteWithTransparencyKeepsItsAlpha) {
    PngSpec s;
    s.colour_type = PNG_COLOR_TYPE_PALETTE;
    s.palette = {{255, 0, 0}, {0, 0, 255}};
    s.trns = {0, 255};
    // Each byte is a palette index: red, blue in the top row and blue, red in the bottom row.
    s.rows = {{0, 1}, {1, 0}};
    write_png(path("pal.png"), s);
    int stride = 0;
    ASSERT_EQ(OGL_read_png(path("pal.png"), 5, TEX_LOAD_UPLOAD, 4, stride), 1);
    const std::uint8_t* a = texel(0, 1, stride, 4);  // top-left: index 0, transparent red
    EXPECT_EQ(a[0], 255);
    EXPECT_EQ(a[3], 0);
    const std::uint8_t* b = texel(0, 0, stride, 4);  // bottom-left: index 1, opaque blue
    EXPECT_EQ(b[2], 255);
    EXPECT_EQ(b[3], 255);
    // Read with 3 bytes per texel the alpha is dropped and the texels stay 3 bytes apart.
    ASSERT_EQ(OGL_read_png(path("pal.png"), 5, TEX_LOAD_UPLOAD, 3, stride), 1);
    // Bottom-right has index 0, so red is expected at byte (0 * 2 + 1) * 3 = 3.
    EXPECT_EQ(texel(1, 0, stride, 3)[0], 255);
    EXPECT_EQ(texel(1, 0, stride, 3)[2], 0);
}

TEST_F(ImageFiles, SixteenBitAndInterlacedImagesDecodeToTheSamePixels) {
    PngSpec s16;
    s16.width = 3;
    s16.height = 3;
    s16.bit_depth = 16;
    // Copied before any rows are added, so both specs share the size but collect their own pixel
    // bytes.
    PngSpec s8 = s16;
    s8.bit_depth = 8;
    s8.interlaced = true;
    for (int y = 0; y < 3; ++y) {
        std::vector<png_byte> r16, r8;
        for (int x = 0; x < 3; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                // The largest value is 40 * 2 + 70 * 2 + 10 * 2 = 240, so nothing wraps at 255.
                const png_byte v = static_cast<png_byte>(40 * x + 70 * y + 10 * ch);
                // PNG stores 16-bit samples with the high byte first. The low byte 0x7F is just
                // under half a step, so cutting it off and rounding both give v, the same as in
                // the 8-bit file.
                r16.push_back(v);
                r16.push_back(0x7F);
                r8.push_back(v);
            }
        s16.rows.push_back(r16);
        s8.rows.push_back(r8);
    }
    write_png(path("deep.png"), s16);
    write_png(path("inter.png"), s8);
    int stride = 0;
    ASSERT_EQ(OGL_read_png(path("deep.png"), 7, TEX_LOAD_CANVAS, 4, stride), 1);
    // A canvas load uses a fixed stride of 1024 texels, however narrow the image is.
    EXPECT_EQ(stride, 1024);
    // The next load overwrites image_buffer, so the first result is copied out. Whole rows of 1024
    // texels are compared, including those to the right of the image.
    std::vector<std::uint8_t> a(image_buffer, image_buffer + 3 * 1024 * 4);
    ASSERT_EQ(OGL_read_png(path("inter.png"), 7, TEX_LOAD_CANVAS, 4, stride), 1);
    std::vector<std::uint8_t> b(image_buffer, image_buffer + 3 * 1024 * 4);
    EXPECT_EQ(a, b);
    EXPECT_EQ(texel(2, 2, 1024, 4)[0], 80);  // top row (y 0 of the file) is buffer row 2
}

TEST_F(ImageFiles, MissingGammaIsCorrectedAsOneOverOnePointEightAndTheAuthoredGammaIsNot) {
    PngSpec s;
    s.width = 1;
    s.height = 1;
    s.rows = {{128, 128, 128}};
    write_png(path("g22.png"), s);
    s.gamma = 0;
    write_png(path("nog.png"), s);
    int stride = 0;
    ASSERT_EQ(OGL_read_png(path("g22.png"), 1, TEX_LOAD_UPLOAD, 3, stride), 1);
    // A file gamma of 1/2.2 times a display gamma of 2.2 is 1, so the sample passes through
    // unchanged.
    EXPECT_EQ(image_buffer[0], 128);
    ASSERT_EQ(OGL_read_png(path("nog.png"), 1, TEX_LOAD_UPLOAD, 3, stride), 1);
    // (128/255)^(1.8/2.2) = 0.569: brighter.
    EXPECT_NEAR(image_buffer[0], 145, 2);
}

// Two kinds of failure are told apart: a file that is missing or too short for the signature makes
// the reader return 0, whereas wrong or damaged content and a bad size raise a fatal alert.
TEST_F(ImageFiles, PngFailures) {
    int stride = 0;
    EXPECT_EQ(OGL_read_png(path("none.png"), 1, TEX_LOAD_UPLOAD, 4, stride), 0);
    write("short.png", {0x89, 'P', 'N'});
    EXPECT_EQ(OGL_read_png(path("short.png"), 1, TEX_LOAD_UPLOAD, 4, stride), 0);
    // Forty bytes are enough for the 8-byte signature to be read, so this file gets as far as the
    // comparison and fails there.
    write("fake.png", std::vector<std::uint8_t>(40, 'x'));
    try {
        OGL_read_png(path("fake.png"), 1, TEX_LOAD_UPLOAD, 4, stride);
        FAIL();
    } catch (const CorvaneException& e) {
        EXPECT_EQ(e.line1, "PING-FILE ERROR!");
        EXPECT_EQ(e.line2, "is_png=!png_sig_cmp(png_io_buf,0,8)");
    }
    // A file cut inside its image data: libpng's error comes back as an alert, not a crash.
    PngSpec s;
    s.width = 64;
    s.height = 64;
    for (int y = 0; y < 64; ++y) {
        std::vector<png_byte> r;
        for (int x = 0; x < 64 * 3; ++x) r.push_back(static_cast<png_byte>((x * 7 + y * 13) & 0xFF));
        s.rows.push_back(r);
    }
    write_png(path("cut.png"), s);
    // Half the file still holds the signature and the header, so decoding starts normally and
    // fails only later.
    fs::resize_file(path("cut.png"), fs::file_size(path("cut.png")) / 2);
    try {
        OGL_read_png(path("cut.png"), 1, TEX_LOAD_UPLOAD, 4, stride);
        FAIL();
    } catch (const CorvaneException& e) {
        EXPECT_EQ(e.line1, "PNG error!");
        // The second line carries libpng's own message; its wording is left open and only its
        // presence is checked.
        EXPECT_FALSE(e.line2.empty());
    }
    // Too large.
    PngSpec big;
    big.width = 1025;
    big.height = 1;
    big.rows = {std::vector<png_byte>(1025 * 3, 1)};
    write_png(path("wide.png"), big);
    EXPECT_EQ(fatal_text([&] { OGL_read_png(path("wide.png"), 1, TEX_LOAD_UPLOAD, 4, stride); }),
              "Trying to create a texture either less than 1 or greater than 1024!");
}

TEST_F(ImageFiles, BmpThreeByTwoSkipsRowPaddingAndPutsTheBottomRowFirst) {
    // Each row is 9 bytes of pixels and 3 of padding. If the padding were read as pixels, the
    // upper row would begin with its zeros instead of 10.
    write("p.bmp", bmp_bytes(3, 2, {{{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}, {{10, 11, 12}}, {{13, 14, 15}}, {{16, 17, 18}}}));
    int stride = 0;
    ASSERT_EQ(OGL_read_bmp(path("p.bmp"), 5, TEX_LOAD_UPLOAD, 3, TEX_FILTER_MIPMAP, stride), 1);
    // The 3-wide image is stored with a stride of 4, so texel (0, 1) lies 4 texels after the
    // start, not 3.
    EXPECT_EQ(stride, 4);
    EXPECT_EQ(texel(2, 0, stride, 3)[0], 7);
    EXPECT_EQ(texel(0, 1, stride, 3)[0], 10);
    EXPECT_EQ(texel(2, 1, stride, 3)[2], 18);
    // The padding column of the 4-wide texture holds no stale texels of an earlier load.
    EXPECT_EQ(texel(3, 0, stride, 3)[0], 0);
}

TEST_F(ImageFiles, BmpAlphaRules) {
    // The first pixel is exactly the key colour 255, 0, 255; the second misses it by one in red
    // and must stay opaque, so the match allows no tolerance.
    write("k.bmp", bmp_bytes(2, 1, {{{255, 0, 255}}, {{254, 0, 255}}}));
    int stride = 0;
    ASSERT_EQ(OGL_read_bmp(path("k.bmp"), 5, TEX_LOAD_UPLOAD, 4, TEX_FILTER_KEY_LINEAR, stride), 1);
    EXPECT_EQ(texel(0, 0, stride, 4)[3], 0);
    EXPECT_EQ(texel(1, 0, stride, 4)[3], 255);
    // Slots 424..467 are always colour-keyed.
    ASSERT_EQ(OGL_read_bmp(path("k.bmp"), 430, TEX_LOAD_UPLOAD, 4, TEX_FILTER_LUMA_LINEAR, stride), 1);
    // The brightness rule asked for would give (255 + 0 + 255) / 3 = 170 here; 0 shows that the
    // slot number overrides the filter.
    EXPECT_EQ(texel(0, 0, stride, 4)[3], 0);
    ASSERT_EQ(OGL_read_bmp(path("k.bmp"), 5, TEX_LOAD_UPLOAD, 4, TEX_FILTER_LUMA_MIPMAP, stride), 1);
    // The integer division gives 509 / 3 = 169.
    EXPECT_EQ(texel(1, 0, stride, 4)[3], (254 + 0 + 255) / 3);
    ASSERT_EQ(OGL_read_bmp(path("k.bmp"), 5, TEX_LOAD_UPLOAD, 1, TEX_FILTER_ALPHA_MIPMAP, stride), 1);
    // With one byte per texel the stored value is the red channel, 254, and not the average of
    // 169.
    EXPECT_EQ(texel(1, 0, stride, 1)[0], 254);
}

TEST_F(ImageFiles, BmpWithALargerInfoHeaderReadsItsRowsFromTheStoredOffset) {
    // The pixels start at 14 + 124 = 138. A reader that assumed 54 would land in the zero-filled
    // part of the header and find 0 instead of 9, 99, 199.
    write("v5.bmp", bmp_bytes(1, 1, {{{9, 99, 199}}}, 124));
    int stride = 0;
    ASSERT_EQ(OGL_read_bmp(path("v5.bmp"), 5, TEX_LOAD_UPLOAD, 3, TEX_FILTER_LINEAR, stride), 1);
    EXPECT_EQ(image_buffer[0], 9);
    EXPECT_EQ(image_buffer[1], 99);
    EXPECT_EQ(image_buffer[2], 199);
}

TEST_F(ImageFiles, BmpRefusals) {
    int stride = 0;
    EXPECT_EQ(OGL_read_bmp(path("none.bmp"), 5, TEX_LOAD_UPLOAD, 3, TEX_FILTER_LINEAR, stride), 0);
    const std::vector<std::array<std::uint8_t, 3>> px(8, {{1, 1, 1}});
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string alert;
    };
    auto truncated = bmp_bytes(4, 2, px);
    // The full file has 54 + 2 * 12 = 78 bytes. Taking off 5 cuts into the last row's pixels and
    // not just into its 3 bytes of padding.
    truncated.resize(truncated.size() - 5);
    auto not_bmp = bmp_bytes(1, 1, {{{1, 1, 1}}});
    not_bmp[0] = 'X';
    auto bad_offset = bmp_bytes(1, 1, {{{1, 1, 1}}});
    // An offset of 20 would put the pixels inside the headers, which take up the first 54 bytes.
    bad_offset[10] = 20;
    auto tall = bmp_bytes(1, 1, {{{1, 1, 1}}});
    // The two bytes form 0x0401 = 1025. The file holds a single row, yet the alert is about the
    // height, so the size has to be checked before the file length.
    tall[22] = 0x01;  // height 1025: the header alone decides
    tall[23] = 0x04;
    auto compressed = bmp_bytes(1, 1, {{{1, 1, 1}}});
    // Byte 30 is the low byte of the compression field, where 0 means plain pixels.
    compressed[30] = 1;
    // Each file has one thing wrong with it, so the alert's text tells which check stopped the
    // reader. A change in the order of the checks can change the text expected here.
    const std::vector<Case> cases = {
        {"trunc.bmp", truncated, "Bitmap file is too short!"},
        {"topdown.bmp", bmp_bytes(4, -2, px), "Trying to create a texture either less than 1 or greater than 1024!"},
        {"deep.bmp", bmp_bytes(1, 1, {{{1, 1, 1}}}, 40, 32), "Wrong bitmap color depth for texture!"},
        {"notbmp.bmp", not_bmp, "Trying to read a texture bitmap that is not a bitmap"},
        {"offset.bmp", bad_offset, "Bitmap pixel data offset is invalid!"},
        {"tall.bmp", tall, "Bitmap too tall! (max is 1024)"},
        {"packed.bmp", compressed, "Bitmap is compressed!"},
        {"wide.bmp", bmp_bytes(1025, 1, std::vector<std::array<std::uint8_t, 3>>(1025, {{0, 0, 0}})),
         "Bitmap too wide! (max is 1024)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.name, c.bytes);
        EXPECT_EQ(fatal_text([&] { OGL_read_bmp(path(c.name), 5, TEX_LOAD_UPLOAD, 3, TEX_FILTER_LINEAR, stride); }),
                  c.alert);
    }
}

TEST_F(ImageFiles, WrittenBmpReadsBackAndIsPaddedToFourBytes) {
    // Pixel i holds 10 * i, 10 * i + 1 and 10 * i + 2 as red, green and blue, packed without gaps,
    // so a swapped channel or a shifted row shows in the values.
    for (int i = 0; i < 3 * 2; ++i)
        for (int ch = 0; ch < 3; ++ch) image_buffer[i * 3 + ch] = static_cast<std::uint8_t>(10 * i + ch);
    ASSERT_TRUE(OGL_write_bmp(path("w.bmp"), 3, 2));
    // 54 bytes of headers, then two rows of 9 bytes padded to 12.
    EXPECT_EQ(fs::file_size(path("w.bmp")), 54u + 12u * 2u);
    EXPECT_EQ(image_buffer[0], 2);  // the buffer is left in blue, green, red order
    int stride = 0;
    ASSERT_EQ(OGL_read_bmp(path("w.bmp"), 5, TEX_LOAD_CANVAS, 3, TEX_FILTER_LINEAR, stride), 1);
    // Texel (1, 1) was pixel 1 * 3 + 1 = 4, so red is 40 and blue 42. Rows and channels thus come
    // back in the order they had before writing.
    EXPECT_EQ(texel(1, 1, stride, 3)[0], 40);
    EXPECT_EQ(texel(1, 1, stride, 3)[2], 42);
}

}  // namespace
