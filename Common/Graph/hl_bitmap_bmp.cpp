// Uncompressed 24-bit BMP images into the shared image buffer, and 24-bit BMP writing.
#include "Common/Graph/hl_bitmap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/Graph/hl_graph_platform.h"

namespace {

constexpr const char* unit_name = "Common/Graph/hl_bitmap";
// This is the 14-byte file header plus the 40-byte info header. The reader uses it as the lowest
// pixel offset it accepts, and the writer as the offset it stores.
constexpr std::size_t bmp_header_bytes = 54;

// Little-endian field of the file; a field past the end of the file reads as 0.
std::uint32_t field(const std::uint8_t* data, std::size_t size, std::size_t offset, int bytes) {
    // The test covers the field's last byte: in a 20-byte file the 4-byte width at offset 18 would
    // end at 22, so it reads as 0.
    if (offset + static_cast<std::size_t>(bytes) > size) return 0;
    std::uint32_t v = 0;
    // Going from the last byte down leaves the first byte lowest, so 00 04 00 00 gives 1024.
    for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | data[offset + k];
    return v;
}

void bmp_alert(const char* text, const char* line2, const std::string& path, int line) {
    MACIBM_alert(current_window_id(), text, line2, "", path, ALERT_FATAL, unit_name, line);
}

std::size_t padded_row_bytes(int width) {
    // Adding 3 and clearing the two low bits rounds up to a multiple of 4: width 5 needs 15 bytes
    // and gets 16, while width 4 needs 12 and stays at 12.
    return (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
}

void put_le(std::uint8_t* p, std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) p[k] = static_cast<std::uint8_t>(v >> (8 * k));
}

}  // namespace

int OGL_read_bmp(std::string path, int slot, int load_type, int bytes_per_texel, int filter, int& stride) {
    OGL_check_tex_index(slot, path);
    OGL_check_load_type(load_type, path);
    OGL_check_bytes(bytes_per_texel, path);
    OGL_check_filter(filter, path);
    // The checks above return nothing, so their ranges are tested again here to end with 0 before
    // the slot or texel size is used.
    if (slot < 0 || slot >= capacity::texture_slots || load_type < -104 || load_type > -100 || bytes_per_texel < 1 ||
        bytes_per_texel > 4 || filter < -113 || filter > -107)
        return 0;
    // Whatever the last four characters are, they are replaced, so "a.png" becomes "a.bmp". A path
    // of fewer than five characters is left as it is.
    if (path.size() >= 5) path.replace(path.size() - 4, 4, ".bmp");
    convert_path(path);

    char* begin = nullptr;
    mapped_file file(path, &begin);
    int position = 0, length = 0;
    if (begin == nullptr || check_version_in_memory(FILE_TYPE_IMAGE, file, begin, &position, &length, "NOT Corvane") == 0)
        return 0;
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.begin);
    const std::size_t size = static_cast<std::size_t>(file.end - file.begin);

    if (size < 2 || data[0] != 'B' || data[1] != 'M') {
        bmp_alert("Trying to read a texture bitmap that is not a bitmap", "", path, __LINE__);
        return 0;
    }
    // The cast to a signed type lets a top-down image show up as a negative height, which passes
    // the upper limit below and is caught by the test for less than 1.
    const auto width = static_cast<std::int32_t>(field(data, size, 18, 4));
    const auto height = static_cast<std::int32_t>(field(data, size, 22, 4));
    const std::uint32_t bits = field(data, size, 28, 2);
    const std::uint32_t compression = field(data, size, 30, 4);
    const std::uint32_t offset = field(data, size, 10, 4);
    if (width > 1024) {
        bmp_alert("Bitmap too wide! (max is 1024)", "", path, __LINE__);
        return 0;
    }
    if (height > 1024) {
        bmp_alert("Bitmap too tall! (max is 1024)", "", path, __LINE__);
        return 0;
    }
    // A file cut off before this field also ends here, because its depth then reads as 0.
    if (bits != 24) {
        bmp_alert("Wrong bitmap color depth for texture!", "We need 24-bit color.", path, __LINE__);
        return 0;
    }
    if (compression != 0) {
        bmp_alert("Bitmap is compressed!", "", path, __LINE__);
        return 0;
    }
    // The pixel rows start where the header says (a larger info header moves them), never inside
    // the 54-byte header nor past the end of the file.
    if (offset < bmp_header_bytes || offset >= size) {
        bmp_alert("Bitmap pixel data offset is invalid!", "", path, __LINE__);
        return 0;
    }
    // A top-down bitmap (negative height) and an empty one are refused here.
    stride = OGL_plan_texture(path, slot, load_type, width, height);
    // A stride below the width would make each row overwrite the end of the one before. The
    // caller's stride has already been changed when this returns 0.
    if (width < 1 || height < 1 || stride < width) return 0;
    const std::size_t row_bytes = padded_row_bytes(width);
    // Every row must be present with its padding, the last one too: a 5 x 3 image at offset 54
    // needs 54 + 16 * 3 = 102 bytes.
    if (offset + row_bytes * static_cast<std::size_t>(height) > size) {
        bmp_alert("Bitmap file is too short!", "", path, __LINE__);
        return 0;
    }

    // No stale texels of an earlier, larger image may show in this one's padding.
    if (load_type != TEX_LOAD_COMPOSITE && load_type != TEX_LOAD_COMPOSITE_2)
        std::memset(image_buffer, 0, image_buffer_bytes);

    // Slots in these two ranges use the magenta key whatever filter was passed. This matters only
    // for 4-byte texels, since smaller ones store no alpha.
    int alpha_rule = filter;
    if ((slot >= 424 && slot <= 467) || (slot >= 7701 && slot <= 7941)) alpha_rule = TEX_FILTER_KEY_LINEAR;
    // Row 0 of the file is the bottom of the picture and goes to the start of the buffer, so the
    // bottom-first order needs no flip.
    for (int r = 0; r < height; ++r) {
        const std::uint8_t* row = data + offset + row_bytes * static_cast<std::size_t>(r);
        for (int c = 0; c < width; ++c) {
            // The stride counts texels, not bytes: with stride 8 and 4 bytes per texel, column 2
            // of row 1 lands at (2 + 8) * 4 = 40.
            const std::size_t k = (static_cast<std::size_t>(c) + static_cast<std::size_t>(r) * stride) * bytes_per_texel;
            if (k + bytes_per_texel > image_buffer_bytes) continue;
            const std::uint8_t blue = row[c * 3], green = row[c * 3 + 1], red = row[c * 3 + 2];
            std::uint8_t* t = image_buffer + k;
            // A one-byte texel takes the red channel alone, without averaging the three.
            if (bytes_per_texel == 1) {
                t[0] = red;
                continue;
            }
            t[0] = red;
            t[1] = green;
            if (bytes_per_texel >= 3) t[2] = blue;
            if (bytes_per_texel != 4) continue;
            // Filters with neither a key nor a luma rule keep this opaque value. The key needs an
            // exact match, so 254, 0, 255 stays opaque; luma takes the mean, so 30, 60, 90 gives
            // 60.
            std::uint8_t alpha = 255;
            if (alpha_rule == TEX_FILTER_KEY_LINEAR || alpha_rule == TEX_FILTER_KEY_MIPMAP)
                alpha = (red == 255 && green == 0 && blue == 255) ? 0 : 255;
            else if (alpha_rule == TEX_FILTER_LUMA_LINEAR || alpha_rule == TEX_FILTER_LUMA_MIPMAP)
                alpha = static_cast<std::uint8_t>((red + green + blue) / 3);
            t[3] = alpha;
        }
    }
    return 1;
}

bool OGL_write_bmp(const std::string& path, int width, int height) {
    // At these limits the packed image takes 1024 * 1024 * 3 bytes, which fits in image_buffer. A
    // refused size leaves the buffer unchanged.
    if (width < 1 || height < 1 || width > 1024 || height > 1024) return false;
    const std::size_t row_bytes = padded_row_bytes(width);
    const std::size_t file_size = bmp_header_bytes + row_bytes * static_cast<std::size_t>(height);
    // Fields not set below stay 0, among them the compression field, which OGL_read_bmp requires
    // to be 0.
    std::uint8_t header[bmp_header_bytes] = {};
    header[0] = 'B';
    header[1] = 'M';
    put_le(header + 2, static_cast<std::uint32_t>(file_size), 4);
    put_le(header + 10, static_cast<std::uint32_t>(bmp_header_bytes), 4);
    put_le(header + 14, 40, 4);
    put_le(header + 18, static_cast<std::uint32_t>(width), 4);
    put_le(header + 22, static_cast<std::uint32_t>(height), 4);
    put_le(header + 26, 1, 2);
    put_le(header + 28, 24, 2);

    // The file keeps blue, green, red order; the buffer is turned in place, as callers expect.
    const std::size_t texels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The buffer stays blue-first after the return, even when writing fails, so another call needs
    // fresh RGB pixels.
    for (std::size_t i = 0; i < texels; ++i) std::swap(image_buffer[i * 3], image_buffer[i * 3 + 2]);

    // Written beside the target and renamed over it only when whole: a full disk leaves no cut picture,
    // and the lock keeps another run's start-up from removing the file while it is written.
    make_folders_for(path);
    const std::string temp = temp_path_for(path);
    // The lock is taken before the temporary file is opened and lasts until the function returns,
    // so it also covers the rename and the removals.
    const temp_file_lock lock(temp);
    if (!lock.held()) return false;
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::remove(temp.c_str());
        return false;
    }
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    const char padding[3] = {0, 0, 0};
    for (int r = 0; r < height; ++r) {
        // Rows are packed in the buffer at width * 3 bytes with no stride, so the padding is added
        // only in the file: 1 byte for width 5, none for width 4.
        out.write(reinterpret_cast<const char*>(image_buffer) + static_cast<std::size_t>(r) * width * 3,
                  static_cast<std::streamsize>(width) * 3);
        out.write(padding, static_cast<std::streamsize>(row_bytes - static_cast<std::size_t>(width) * 3));
    }
    // Closing flushes what is still buffered, so the failure test must come after it to catch a
    // disk that fills at the last moment.
    out.close();
    if (!out.fail() && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    std::remove(temp.c_str());
    return false;
}
