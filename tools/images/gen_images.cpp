// Writes every image the program loads into the resource folder given as the first argument:
// gen_images <resource folder> <glyph list> <Latin font folder> <Korean font file>
#include <cstdio>
#include <string>

#include "canvas.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: gen_images <resource folder> <glyph list> <font folder> <korean font>\n");
        return 2;
    }
    const std::string res = argv[1];
    write_sprite_sheet(res, argv[3]);
    write_korean_font(res, argv[2], argv[4]);
    write_textures(res);
    return 0;
}
