// File writers and noise for the generated art.
#include "canvas.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

// Saves a Canvas as a PNG or BMP file and computes repeating noise from hashed grid points. Both
// writers first create the parent folders and ignore that result, because opening the file then
// fails by itself if the folder is missing. The noise keeps no state: tile_fbm sums tile_noise
// calls, which blend hash01 values, so equal arguments give equal results.
bool make_folders(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return !ec;
}

bool Canvas::write_png(const std::string& path) const {
    make_folders(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in the calls below lands
    // in this branch, which frees the structs and closes the file.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w_, h_, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Gamma 1/2.2 against the program's screen gamma of 2.2: the colours load exactly as authored.
    png_set_gAMA(png, info, 1.0 / 2.2);
    png_write_info(png, info);
    // PNG rows run top to bottom; ours are counted from the bottom.
    for (int y = h_ - 1; y >= 0; --y) png_write_row(png, const_cast<png_bytep>(at(0, y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a full disk may show up only here.
    return std::fclose(f) == 0;
}

bool Canvas::write_bmp(const std::string& path) const {
    make_folders(path);
    // Rounds up to a multiple of 4: width 5 needs 15 bytes and gets 16.
    const int row = (w_ * 3 + 3) & ~3;
    std::vector<std::uint8_t> file(54 + static_cast<std::size_t>(row) * h_, 0);
    // Stores the low n bytes of v, lowest first, as BMP headers require.
    auto put = [&](std::size_t off, std::uint32_t v, int n) {
        for (int k = 0; k < n; ++k) file[off + k] = static_cast<std::uint8_t>(v >> (8 * k));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<std::uint32_t>(file.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(w_), 4);
    put(22, static_cast<std::uint32_t>(h_), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, static_cast<std::uint32_t>(row) * h_, 4);
    // A positive height in the header means bottom row first, which matches the canvas, so y needs
    // no flip; channels go out as blue, green, red.
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const std::uint8_t* p = at(x, y);
            std::uint8_t* q = &file[54 + static_cast<std::size_t>(y) * row + x * 3];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

namespace {
float hash01(int x, int y, unsigned seed) {
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly, so the result spans 0 to 1 inclusive.
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}
float smooth(float t) {
    return t * t * (3 - 2 * t);
}
}  // namespace

float tile_noise(float x, float y, int period, unsigned seed) {
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const float fx = smooth(x - xi), fy = smooth(y - yi);
    // The second modulo brings negative cells into range: with period 4, -1 becomes 3. The period
    // must not be zero.
    auto h = [&](int a, int b) { return hash01(((a % period) + period) % period, ((b % period) + period) % period, seed); };
    const float a = h(xi, yi) + (h(xi + 1, yi) - h(xi, yi)) * fx;
    const float b = h(xi, yi + 1) + (h(xi + 1, yi + 1) - h(xi, yi + 1)) * fx;
    return a + (b - a) * fy;
}

float tile_fbm(float x, float y, int period, unsigned seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * tile_noise(x, y, period, seed + static_cast<unsigned>(o) * 101u);
        norm += amp;
        amp *= 0.5f;
        x *= 2;
        y *= 2;
        // Doubling the period along with the coordinates makes the finer octaves repeat over the
        // same input span as the first.
        period *= 2;
    }
    // Dividing by the summed weights, 0.875 for three octaves, keeps the range at 0 to 1; at least
    // one octave is needed.
    return sum / norm;
}
