// PNG images through libpng into the shared image buffers.
//
// libpng reports errors by longjmp. Each stage that calls into libpng sets its own jump buffer in a
// function whose locals are all trivial, and the error callback only stores the message and jumps;
// the fatal alerts are raised after the stage has returned, so no C++ object is skipped by a jump.
#include "Common/Graph/hl_bitmap.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/Graph/hl_graph_platform.h"

namespace {

// Decodes PNG pictures of up to 1024 x 1024 to 1, 3 or 4 bytes per texel. OGL_read_png maps the
// file, lets libpng read the header through OGL_png_read, has OGL_plan_texture choose the stride,
// and then decodes bottom row first. Ordinary loads decode straight into image_buffer; composite
// loads decode into png_buffer and are blended over the canvas already in image_buffer. One
// PngSource carries the read position in and the error text out, and it, the session and the
// mapped file stay alive until both stages are done.
constexpr const char* unit_name = "Common/Graph/hl_bitmap";

// Read position in the mapped file and the last libpng error text.
struct PngSource {
    // pos advances as OGL_png_read hands out bytes; end is one past the last byte. Both point into
    // the mapped file and own nothing.
    const std::uint8_t* pos;
    const std::uint8_t* end;
    char message[256];
};

struct PngHeader {
    png_uint_32 width;
    png_uint_32 height;
    int bit_depth;
    int colour_type;
};

// libpng requires that an error handler does not return, so this ends in the jump back to the
// running stage, which then returns 1.
void OGL_png_error(png_structp png, png_const_charp text) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    if (src != nullptr) {
        std::strncpy(src->message, text != nullptr ? text : "", sizeof src->message - 1);
        src->message[sizeof src->message - 1] = '\0';
    }
    png_longjmp(png, 1);
}

void OGL_png_warning(png_structp, png_const_charp) {}

void OGL_png_read(png_structp png, png_bytep destination, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // png_error ends in the jump of OGL_png_error, so the copy below is not reached when the file
    // runs out.
    if (length > static_cast<png_size_t>(src->end - src->pos)) png_error(png, "PNG Read Error, overran end of buffer!");
    std::memcpy(destination, src->pos, length);
    src->pos += length;
}

// Owns the two libpng structures for one read.
struct PngSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngSession() = default;
    PngSession(const PngSession&) = delete;
    PngSession& operator=(const PngSession&) = delete;
    ~PngSession() {
        if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
};

// Stage 1: signature already checked; reads the header. 0 on success, 1 after a libpng error.
int png_stage_header(png_structp png, png_infop info, PngSource* src, PngHeader* header) {
    if (setjmp(png_jmpbuf(png))) return 1;
    png_set_read_fn(png, src, OGL_png_read);
    // The caller has moved pos past the eight signature bytes; libpng has to be told the same
    // number or it would look for the signature again.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_get_IHDR(png, info, &header->width, &header->height, &header->bit_depth, &header->colour_type, nullptr,
                 nullptr, nullptr);
    return 0;
}

// Stage 2: conversions to exactly `bytes` per pixel and the decode into rows bottom row first.
// 0 on success, 1 after a libpng error, 2 when the decoded rows would not be the size planned.
int png_stage_decode(png_structp png, png_infop info, const PngHeader* header, int bytes, int stride,
                     std::uint8_t* destination, std::size_t destination_size) {
    // One pointer per row, which is why the caller refuses a height above 1024.
    static png_bytep rows[1024];
    if (setjmp(png_jmpbuf(png))) return 1;
    // A file without a gamma chunk is taken as 1/1.8. With a display exponent of 2.2 the product
    // is 1.22, so mid-tones come out lighter; a file that states 0.45455 gives 1.0 and stays as it
    // is.
    double file_gamma = 1.0 / 1.8;
    if (png_get_valid(png, info, PNG_INFO_gAMA)) png_get_gAMA(png, info, &file_gamma);
    png_set_gamma(png, 2.2, file_gamma);

    const int ct = header->colour_type;
    const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool grey = ct == PNG_COLOR_TYPE_GRAY || ct == PNG_COLOR_TYPE_GRAY_ALPHA;
    if (ct == PNG_COLOR_TYPE_PALETTE || (ct == PNG_COLOR_TYPE_GRAY && header->bit_depth < 8) || has_trns)
        png_set_expand(png);
    if (header->bit_depth == 16) png_set_strip_16(png);
    if (header->bit_depth < 8) png_set_packing(png);
    // png_set_expand turns tRNS data into an alpha channel, so such a picture counts as having
    // alpha although its colour type does not say so.
    const bool has_alpha = (ct & PNG_COLOR_MASK_ALPHA) != 0 || has_trns;
    if (bytes == 1) {
        // One byte per pixel: the grey level (no PNG of this program is read that way).
        if (has_alpha) png_set_strip_alpha(png);
        if (!grey) png_set_rgb_to_gray_fixed(png, 1, -1, -1);
    } else {
        if (grey) png_set_gray_to_rgb(png);
        if (bytes == 4 && !has_alpha) png_set_filler(png, 255, PNG_FILLER_AFTER);
        if (bytes == 3 && has_alpha) png_set_strip_alpha(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // png_read_image writes whole rows without knowing the buffer's size, so a 100-wide picture at
    // 4 bytes must give exactly 400 bytes a row. The size is valid once png_read_update_info has
    // applied the conversions.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(header->width) * static_cast<png_size_t>(bytes))
        return 2;

    std::memset(destination, 0, destination_size);
    const png_uint_32 h = header->height;
    // PNG rows come top first: with h = 3, stride 4 and 4 bytes, row 0 goes to offset 32 and row 2
    // to offset 0.
    for (png_uint_32 i = 0; i < h; ++i)
        rows[i] = destination + static_cast<std::size_t>(h - 1 - i) * static_cast<std::size_t>(stride) * bytes;
    png_read_image(png, rows);
    return 0;
}

}  // namespace

int OGL_read_png(std::string path, int slot, int load_type, int bytes_per_texel, int& stride) {
    OGL_check_tex_index(slot, path);
    OGL_check_load_type(load_type, path);
    OGL_check_bytes(bytes_per_texel, path);
    if (slot < 0 || slot >= capacity::texture_slots || load_type < -104 || load_type > -100 || bytes_per_texel < 1 ||
        bytes_per_texel > 4 || bytes_per_texel == 2)
        return 0;
    if (path.size() >= 5) path.replace(path.size() - 4, 4, ".png");
    convert_path(path);

    PngSession session;
    PngSource src{};
    session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, OGL_png_error, OGL_png_warning);
    if (session.png == nullptr) {
        MACIBM_alert(current_window_id(), "PING-FILE ERROR!", "!png_ptr", path, "", ALERT_FATAL, unit_name, __LINE__);
        return 0;
    }
    session.info = png_create_info_struct(session.png);
    if (session.info == nullptr) {
        MACIBM_alert(current_window_id(), "PING-FILE ERROR!", "!info_ptr", path, "", ALERT_FATAL, unit_name, __LINE__);
        return 0;
    }

    char* begin = nullptr;
    mapped_file file(path, &begin);
    // A file that was not mapped or is shorter than a signature gives 0 without an alert;
    // OGL_load_texture_file then tries the BMP.
    if (begin == nullptr || file.end - file.begin < 8) return 0;
    src.pos = reinterpret_cast<const std::uint8_t*>(file.begin);
    src.end = reinterpret_cast<const std::uint8_t*>(file.end);
    if (png_sig_cmp(const_cast<png_bytep>(src.pos), 0, 8) != 0) {
        MACIBM_alert(current_window_id(), "PING-FILE ERROR!", "is_png=!png_sig_cmp(png_io_buf,0,8)", path, "",
                     ALERT_FATAL, unit_name, __LINE__);
        return 0;
    }
    src.pos += 8;

    auto libpng_failed = [&]() {
        MACIBM_alert(current_window_id(), "PNG error!", src.message, "", "", ALERT_FATAL, unit_name, __LINE__);
        MACIBM_alert(current_window_id(), "PING-FILE ERROR!", "setjmp(png_ptr->jmpbuf", path, "", ALERT_FATAL,
                     unit_name, __LINE__);
        return 0;
    };

    PngHeader header{};
    if (png_stage_header(session.png, session.info, &src, &header) != 0) return libpng_failed();

    // The cap keeps a huge unsigned size from turning negative in the cast, and 100000 still fails
    // the check.
    OGL_check_width(static_cast<int>(std::min<png_uint_32>(header.width, 100000)), path);
    OGL_check_height(static_cast<int>(std::min<png_uint_32>(header.height, 100000)), path);
    if (header.width < 1 || header.width > 1024 || header.height < 1 || header.height > 1024) return 0;

    stride = OGL_plan_texture(path, slot, load_type, static_cast<int>(header.width), static_cast<int>(header.height));
    if (stride < static_cast<int>(header.width)) return 0;

    const bool composite = load_type == TEX_LOAD_COMPOSITE || load_type == TEX_LOAD_COMPOSITE_2;
    std::uint8_t* destination = composite ? png_buffer : image_buffer;
    const int decoded = png_stage_decode(session.png, session.info, &header, bytes_per_texel, stride, destination,
                                         composite ? png_buffer_bytes : image_buffer_bytes);
    if (decoded == 1) return libpng_failed();
    if (decoded == 2) {
        std::strcpy(src.message, "Unexpected row size after conversion.");
        return libpng_failed();
    }

    if (composite) {
        for (png_uint_32 y = 0; y < header.height; ++y)
            for (png_uint_32 x = 0; x < header.width; ++x) {
                // One offset serves both buffers because composite loads are planned with the
                // canvas stride of 1024.
                const std::size_t k = (static_cast<std::size_t>(y) * stride + x) * bytes_per_texel;
                const std::uint8_t* s = png_buffer + k;
                std::uint8_t* d = image_buffer + k;
                // Source 200 over canvas 100 with alpha 51 gives 0.8 * 100 + 0.2 * 200 = 120.
                const float a = bytes_per_texel == 4 ? s[3] / 255.0f : 1.0f;
                if (a <= 0) continue;
                for (int c = 0; c < std::min(bytes_per_texel, 3); ++c)
                    d[c] = static_cast<std::uint8_t>((1 - a) * d[c] + a * s[c]);
                // Alpha adds up and stops at 255: 200 and 100 give 255, not 44.
                if (bytes_per_texel == 4) d[3] = static_cast<std::uint8_t>(std::min(255, d[3] + s[3]));
            }
    }
    return 1;
}
