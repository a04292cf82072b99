// Texture slots: size tables, the shared image buffers, range checks, size planning, uploads with
// each slot range's sampling rules, and the program's own mipmap chain.
#include "Common/Graph/hl_bitmap.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_math_fun.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_graph_platform.h"
#include "Common/Graph/hl_graph_state.h"

// Keeps the size of each texture slot, owns the two image buffers and carries an image from file
// to OpenGL. OGL_load_texture_file picks the texel layout, has a reader decode into image_buffer,
// and for uploads calls OGL_load_tex for level 0 and OGL_build_mipmaps for the rest. The readers
// call OGL_plan_texture, which fills the size tables and gives them their stride. OGL_load_tex
// takes its size from those tables and not from arguments, so planning has to come first and the
// tables must match the level being uploaded.
float tex_width[capacity::texture_slots] = {};
float tex_height[capacity::texture_slots] = {};
// The picture's own size, while tex_width and tex_height hold the size uploaded: a 300 x 200
// picture planned for upload has 300 x 200 here and 512 x 256 there.
float image_width[capacity::texture_slots] = {};
float image_height[capacity::texture_slots] = {};
// Bytes of level 0 plus the mipmap levels uploaded since; loading level 0 starts the sum again.
int tex_bytes[capacity::texture_slots] = {};

namespace {
alignas(16) std::array<std::uint8_t, image_buffer_bytes> image_storage{};
std::array<std::uint8_t, png_buffer_bytes> png_storage{};
}  // namespace

std::uint8_t* image_buffer = image_storage.data();
std::uint8_t* png_buffer = png_storage.data();

int has_edge_clamp = 0;
float max_iso_filtering = 0.0f;

namespace {

constexpr const char* unit_name = "Common/Graph/hl_bitmap";

void texture_alert(const char* text, const std::string& name, int line) {
    MACIBM_alert(current_window_id(), text, name, "", "", ALERT_FATAL, unit_name, line);
}

bool in_range(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

int bytes_of_format(int gl_format) {
    switch (gl_format) {
        case GL_ALPHA: return 1;
        case GL_RGB: return 3;
        case GL_RGBA: return 4;
        default: return 0;
    }
}

bool is_mipmap_filter(int filter) {
    return filter == TEX_FILTER_MIPMAP || filter == TEX_FILTER_KEY_MIPMAP || filter == TEX_FILTER_LUMA_MIPMAP ||
           filter == TEX_FILTER_ALPHA_MIPMAP;
}

// Halves a side as an integer and as a float until the integer reaches 1; they part for a side
// that is not a power of two. A side of 0 passes here and is stopped by the size checks.
bool is_power_of_two_side(int side) {
    // For 6 the pairs are 3 and 3.0, then 1 and 1.5, which differ; for 8 they agree down to 1.
    int i = side;
    float f = static_cast<float>(side);
    while (i > 1) {
        i /= 2;
        f /= 2.0f;
        if (std::fabs(static_cast<float>(i) - f) > 0.0001f) return false;
    }
    return true;
}

// The anisotropy parameter is an extension's: only a driver that names it may be given it.
bool driver_has_anisotropy() {
    static int known = -1;
    if (known < 0) {
        const auto* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (ext == nullptr) return false;  // no context yet: ask again next time
        known = std::strstr(ext, "GL_EXT_texture_filter_anisotropic") != nullptr ? 1 : 0;
    }
    return known == 1;
}

bool repeats(int slot) {
    // Inclusive slot ranges whose textures tile. A slot in a gap, such as 49 or 377, is clamped at
    // its edges by OGL_load_tex.
    static constexpr int ranges[][2] = {{0, 48},    {50, 175},  {196, 198}, {203, 206}, {208, 211},
                                        {216, 217}, {219, 220}, {223, 223}, {251, 376}, {378, 378},
                                        {380, 385}, {400, 410}, {421, 423}, {477, 477}, {500, 999}};
    for (const auto& r : ranges)
        if (slot >= r[0] && slot <= r[1]) return true;
    return false;
}

// Gives every fully transparent texel the mean colour of its visible neighbours (5 x 5), so that
// linear filtering does not blend a dark fringe into the edges of cut-out sprites.
void bleed_alpha(std::uint8_t* pixels, int w, int h) {
    // Colours are read from texels with alpha above 0 and written to texels with alpha 0, and
    // alpha itself is not changed, so working in place gives the same result in any order.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* t = pixels + (static_cast<std::size_t>(y) * w + x) * 4;
            if (t[3] != 0) continue;
            int sum[3] = {0, 0, 0}, n = 0;
            for (int yy = std::max(0, y - 2); yy <= std::min(h - 1, y + 2); ++yy)
                for (int xx = std::max(0, x - 2); xx <= std::min(w - 1, x + 2); ++xx) {
                    const std::uint8_t* q = pixels + (static_cast<std::size_t>(yy) * w + xx) * 4;
                    if (q[3] == 0) continue;
                    sum[0] += q[0];
                    sum[1] += q[1];
                    sum[2] += q[2];
                    ++n;
                }
            // Deep inside a transparent area there is nothing to average; the texel keeps its
            // colour and a division by zero is avoided.
            if (n == 0) continue;
            for (int k = 0; k < 3; ++k) t[k] = static_cast<std::uint8_t>(sum[k] / n);
        }
    }
}

}  // namespace

// Like the checks that follow, this raises an alert and returns nothing, so callers that index
// tables or touch pixels test the range again themselves.
void OGL_check_width(int value, const std::string& name) {
    if (!in_range(value, 1, 1024))
        texture_alert("Trying to create a texture either less than 1 or greater than 1024!", name, __LINE__);
}
void OGL_check_height(int value, const std::string& name) {
    if (!in_range(value, 1, 1024))
        texture_alert("Trying to create a texture either less than 1 or greater than 1024!", name, __LINE__);
}
void OGL_check_load_type(int value, const std::string& name) {
    if (!in_range(value, -104, -100)) texture_alert("Trying to create an invalid texture type!", name, __LINE__);
}
void OGL_check_tex_index(int value, const std::string& name) {
    if (!in_range(value, 0, capacity::texture_slots - 1))
        texture_alert("Trying to bind too low or high a texture index!", name, __LINE__);
}
void OGL_check_reduction(int value, const std::string& name) {
    if (!in_range(value, 0, 1024)) texture_alert("Trying to bind too low or high a reduction factor!", name, __LINE__);
}
void OGL_check_filter(int value, const std::string& name) {
    if (!in_range(value, -113, -107)) texture_alert("Trying to bind an invalid filter type!", name, __LINE__);
}
void OGL_check_bytes(int value, const std::string& name) {
    if (!in_range(value, 1, 4)) texture_alert("Trying to bind too low or high a number of bytes!", name, __LINE__);
}
void OGL_check_gl_format(int value, const std::string& name) {
    if (value != GL_ALPHA && value != GL_RGB && value != GL_RGBA)
        texture_alert("Trying to bind an invalid RGB type!", name, __LINE__);
}

int OGL_texel_bytes(int load_type, int filter) {
    if (filter == TEX_FILTER_ALPHA_MIPMAP) return 1;
    // Load types are negative, so <= -102 covers the canvas and both composites. Filters -112 to
    // -109 are the colour-key and grey-level ones, which need alpha. An upload with plain linear
    // filtering falls through to 3 bytes.
    if (load_type <= TEX_LOAD_CANVAS || (filter >= -112 && filter <= -109)) return 4;
    return 3;
}

int OGL_texel_format(int load_type, int filter) {
    switch (OGL_texel_bytes(load_type, filter)) {
        case 1: return GL_ALPHA;
        case 4: return GL_RGBA;
        default: return GL_RGB;
    }
}

int OGL_plan_texture(const std::string& name, int slot, int load_type, int width, int height) {
    OGL_check_tex_index(slot, name);
    OGL_check_load_type(load_type, name);
    OGL_check_width(width, name);
    OGL_check_height(height, name);
    // Refused values stop here when an alert returns instead of ending the program.
    if (!in_range(slot, 0, capacity::texture_slots - 1) || !in_range(width, 1, 1024) || !in_range(height, 1, 1024))
        return 0;
    image_width[slot] = tex_width[slot] = static_cast<float>(width);
    image_height[slot] = tex_height[slot] = static_cast<float>(height);
    // Canvas and composite loads share one fixed row length, so that pictures of different widths
    // line up; textures use their power-of-two width instead.
    int stride = 1024;
    if (load_type == TEX_LOAD_UPLOAD || load_type == TEX_LOAD_PLAN_ONLY) {
        // Width 300 doubles up to 512, and 512 stays 512. Sides are at most 1024 here, so the
        // result is too.
        int w = 1, h = 1;
        while (w < width) w *= 2;
        while (h < height) h *= 2;
        tex_width[slot] = static_cast<float>(w);
        tex_height[slot] = static_cast<float>(h);
        stride = w;
    }
    OGL_check_width(static_cast<int>(tex_width[slot]), name);
    OGL_check_height(static_cast<int>(tex_height[slot]), name);
    OGL_check_width(static_cast<int>(image_width[slot]), name);
    OGL_check_height(static_cast<int>(image_height[slot]), name);
    return stride;
}

void OGL_load_tex(const std::string& name, int slot, int level, int filter, int gl_format, std::uint8_t* pixels) {
    if (!in_range(slot, 0, capacity::texture_slots - 1)) {
        OGL_check_tex_index(slot, name);
        return;
    }
    const int W = static_cast<int>(tex_width[slot]);
    const int H = static_cast<int>(tex_height[slot]);
    if (!is_power_of_two_side(W) || !is_power_of_two_side(H)) {
        texture_alert("OGL_load_tex: Trying to read a texture that is not a power of 2!", name, __LINE__);
        return;
    }
    const int bytes = bytes_of_format(gl_format);
    OGL_check_filter(filter, name);
    OGL_check_gl_format(gl_format, name);
    OGL_check_bytes(bytes, name);
    OGL_check_width(W, name);
    OGL_check_height(H, name);
    if (!in_range(filter, -113, -107) || bytes == 0 || !in_range(W, 1, 1024) || !in_range(H, 1, 1024)) return;

    // This changes the caller's buffer, so the mipmap levels are averaged from the filled-in
    // colours too. Slots 180 to 190 and the background keep their pixels as read.
    if (bytes == 4 && !in_range(slot, 180, 190) && slot != TEX_SLOT_BACKGROUND) bleed_alpha(pixels, W, H);

    const int level_bytes = W * H * bytes;
    if (level == 0) tex_bytes[slot] = level_bytes;
    else tex_bytes[slot] += level_bytes;

    set_gl_state(1, 1, 3, 4, 9, 11);
    OGL_bind_tex(slot, 0);
    // Rows are packed without gaps. At width 2 an RGB row has 6 bytes, and the default alignment
    // of 4 would step 8 and shear the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, level, gl_format, W, H, 0, static_cast<GLenum>(gl_format), GL_UNSIGNED_BYTE, pixels);

    const GLint wrap = repeats(slot) ? GL_REPEAT : (has_edge_clamp ? GL_CLAMP_TO_EDGE : GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);

    // Only a driver that has the extension accepts the parameter, and it must be at least 1.
    if (driver_has_anisotropy()) {
        const float aniso = in_range(slot, 364, 376) ? std::max(max_iso_filtering, 1.0f) : 1.0f;
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, aniso);
    }

    // The slot rules come before the mipmap test, so the sprite sheet, 470, 471 and the background
    // are not sampled from mipmaps whatever the filter.
    GLint min_filter = GL_LINEAR, mag_filter = GL_LINEAR;
    if (slot == TEX_SLOT_SPRITE_SHEET || slot == 470 || slot == 471) {
        min_filter = mag_filter = GL_NEAREST;
    } else if (slot == TEX_SLOT_BACKGROUND) {
        min_filter = mag_filter = panel_geometry().scale > 1.01f ? GL_LINEAR : GL_NEAREST;
    } else if (is_mipmap_filter(filter)) {
        // This filter needs the whole chain down to 1 x 1, which OGL_build_mipmaps uploads after
        // level 0; without it the texture would be incomplete and not be applied.
        min_filter = GL_LINEAR_MIPMAP_LINEAR;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
}

void OGL_build_mipmaps(const std::string& name, int slot, int filter, int gl_format, std::uint8_t* pixels) {
    if (!in_range(slot, 0, capacity::texture_slots - 1)) {
        OGL_check_tex_index(slot, name);
        return;
    }
    const int W0 = static_cast<int>(tex_width[slot]);
    const int H0 = static_cast<int>(tex_height[slot]);
    const int bytes = bytes_of_format(gl_format);
    OGL_check_filter(filter, name);
    OGL_check_gl_format(gl_format, name);
    OGL_check_width(W0, name);
    OGL_check_height(H0, name);
    if (bytes == 0 || !in_range(W0, 1, 1024) || !in_range(H0, 1, 1024)) return;
    int W = W0, H = H0, level = 0;
    // Goes on until both sides are 1: 512 x 256 gives nine levels, the last two 2 x 1 and 1 x 1.
    while (W > 1 || H > 1) {
        ++level;
        const int w = std::max(1, W / 2), h = std::max(1, H / 2);
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                // The smaller level is written over the larger one in the same buffer. An output
                // texel never lies beyond its own sources, so nothing still to be read is lost,
                // but the original image is gone afterwards.
                std::uint8_t* out = pixels + (static_cast<std::size_t>(row) * w + col) * bytes;
                for (int b = 0; b < bytes; ++b) {
                    auto src = [&](int x, int y) {
                        return static_cast<int>(pixels[(static_cast<std::size_t>(y) * W + x) * bytes + b]);
                    };
                    int value = 0;
                    // A side of 1 has no second column or row to read, so two texels are averaged
                    // instead of four. Results are cut down: 10, 20, 30 and 41 give 25.25 and then
                    // 25.
                    if (W == 1) value = static_cast<int>((src(0, 2 * row) + src(0, 2 * row + 1)) * 0.5f);
                    else if (H == 1) value = static_cast<int>((src(2 * col, 0) + src(2 * col + 1, 0)) * 0.5f);
                    else
                        value = static_cast<int>((src(2 * col, 2 * row) + src(2 * col + 1, 2 * row) +
                                                  src(2 * col, 2 * row + 1) + src(2 * col + 1, 2 * row + 1)) *
                                                 0.25f);
                    out[b] = static_cast<std::uint8_t>(value);
                }
            }
        }
        W = w;
        H = h;
        // OGL_load_tex reads the level's size from the tables, so they shrink before the call.
        tex_width[slot] = static_cast<float>(W);
        tex_height[slot] = static_cast<float>(H);
        OGL_load_tex(name, slot, level, filter, gl_format, pixels);
    }
    // Puts the level 0 size back for later users of the tables.
    tex_width[slot] = static_cast<float>(W0);
    tex_height[slot] = static_cast<float>(H0);
}

int OGL_load_texture_file(int load_type, int slot, int filter, const std::string& name) {
    // Both go into 500-character buffers; an over-long one is fatal, and nothing is loaded after it.
    if (!check_text_length(base_folder) || !check_text_length(name)) return 0;
    // Case is folded in copies for the comparison; the path keeps the spelling given. A name that
    // already starts with the base folder is used as a full path, others are looked up in
    // bitmaps_folder.
    std::string folded_base = base_folder, folded_name = name;
    for (char& c : folded_base) to_lower_char(&c);
    for (char& c : folded_name) to_lower_char(&c);
    std::string path = folded_name.compare(0, folded_base.size(), folded_base) == 0 ? name : bitmaps_folder + name;

    const int bytes = OGL_texel_bytes(load_type, filter);
    const int gl_format = OGL_texel_format(load_type, filter);
    int stride = 0;
    // Each reader puts in its own extension, so "blank.bmp" loads blank.png when that can be read.
    // The BMP is tried whenever the PNG reader returned 0, be it for a missing or a refused file.
    int result = OGL_read_png(path, slot, load_type, bytes, stride);
    if (result == 0) result = OGL_read_bmp(path, slot, load_type, bytes, filter, stride);
    if (result == 0) return 0;
    if (load_type == TEX_LOAD_UPLOAD) {
        OGL_load_tex(path, slot, 0, filter, gl_format, image_buffer);
        // Level 0 goes first: it restarts tex_bytes, and building the chain overwrites the pixels
        // it was made from.
        if (is_mipmap_filter(filter)) OGL_build_mipmaps(path, slot, filter, gl_format, image_buffer);
    }
    return result;
}
