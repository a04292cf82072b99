// The Korean menu font picture "menus/Korean/menu_text.bmp": 512 x 512, magenta transparent,
// 13 x 13 cells, 40 per row from the bottom-left corner, glyph numbers from the shared glyph list.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "canvas.h"
#include "fonts.h"

void write_korean_font(const std::string& res_dir, const std::string& glyph_list, const std::string& font_path) {
    Canvas c(512, 512, rgb(255, 0, 255));
    GlyphFont font(font_path, 12);
    std::ifstream list(glyph_list);
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int cell = -1;
        std::string code;
        fields >> cell >> code;
        unsigned cp = 0;
        if (cell < 0 || code.size() < 3 || code.compare(0, 2, "U+") != 0 ||
            std::sscanf(code.c_str() + 2, "%x", &cp) != 1)
            continue;
        const int column = cell % 40, row = cell / 40;
        // The 40th column would reach past the 512-pixel edge; blank cells have no ink.
        if (column == 39 || (row + 1) * 13 > 512 || cp == 0x20) continue;
        const int x = column * 13, y = row * 13;
        int left = 0, width = 0;
        font.ink_extent(cp, left, width);
        const int pen = x + std::max(0, (13 - width) / 2) - left;
        font.draw(c, cp, pen, y + 2, x, y, x + 13, y + 13, 1, 0.2f);
    }
    c.write_bmp(res_dir + "/menus/Korean/menu_text.bmp");
}
