#include "fuzz/support/fuzz_texture.h"

#include <GL/gl.h>

#include "Common/Files/io_utils.h"
#include "Common/Graph/hl_bitmap.h"

namespace {
struct texture_use {
    int load_type;
    int filter;
};
// Uploads with every filter kind (the world textures, the sprite sheet, the Korean font), the canvas
// of the sky tables and the PNG composite.
constexpr texture_use uses[] = {
    {TEX_LOAD_UPLOAD, TEX_FILTER_MIPMAP},       {TEX_LOAD_UPLOAD, TEX_FILTER_KEY_LINEAR},
    {TEX_LOAD_UPLOAD, TEX_FILTER_LUMA_LINEAR},  {TEX_LOAD_UPLOAD, TEX_FILTER_ALPHA_MIPMAP},
    {TEX_LOAD_PLAN_ONLY, TEX_FILTER_LINEAR},    {TEX_LOAD_CANVAS, TEX_FILTER_LINEAR},
    {TEX_LOAD_COMPOSITE, TEX_FILTER_LINEAR},
};
}  // namespace

void texture_target_start(const std::string& extension) {
    // Each picture with the load the game gives it: uploads for most, the canvas for the sky tables.
    fuzz_start(true, [&] {
        std::vector<fuzz_seed> seeds;
        for (const char* folder : {"Astrelle Resources/bitmaps", "Astrelle Resources/menus"})
            for (fuzz_seed& s : seeds_from_folder(folder, extension, std::string(1, '\0'))) seeds.push_back(s);
        for (fuzz_seed& s : seeds_from_folder("Astrelle Resources/bitmaps/skycolors", extension, std::string(1, 5)))
            seeds.push_back(s);
        return seeds;
    });
}

void texture_target_run(const std::string& extension, const std::uint8_t* data, std::size_t size) {
    if (size < 1) return;
    const texture_use& use = uses[data[0] % std::size(uses)];
    // Without a context an upload has nowhere to go: only the decoding runs then.
    const int load_type = fuzz_have_gl() ? use.load_type : TEX_LOAD_PLAN_ONLY;
    const std::string name = "fuzzed" + extension;
    fuzz_write_resource(bitmaps_folder + name, data + 1, size - 1);
    fuzz_run([&] {
        OGL_load_texture_file(load_type, 7, use.filter, name);
        if (fuzz_have_gl() && load_type == TEX_LOAD_UPLOAD) {
            // Drawn once, as a textured quad, so that the upload is used.
            fuzz_reset_frame();
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, 7);
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0), glVertex2f(0, 0);
            glTexCoord2f(1, 0), glVertex2f(64, 0);
            glTexCoord2f(1, 1), glVertex2f(64, 64);
            glTexCoord2f(0, 1), glVertex2f(0, 64);
            glEnd();
            glDisable(GL_TEXTURE_2D);
            glFinish();
        }
    });
}
