/*
 * Builds the language seeds and exercises the loaded menus and texts. The seeds carry their
 * language number as first byte, which the UI text target reads back modulo LANGUAGE_COUNT.
 * Template filling needs no GL context; drawing does.
 */
#include "fuzz/support/fuzz_language.h"

#include <filesystem>

#include "Common/GenC/capacities.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/Graph/hl_graph_text.h"

std::vector<fuzz_seed> language_seeds(const std::string& folder) {
    std::vector<fuzz_seed> seeds;
    for (int l = 0; l < LANGUAGE_COUNT; ++l) {
        std::string sub = language_folder(l);
        sub.pop_back();  // the trailing ':'
        const std::string file = folder + "/" + sub + "/Astrelle.txt";
        // A language without a file is skipped, and the others keep their own numbers.
        if (!std::filesystem::exists(file)) continue;
        seeds.push_back(seed_from_file(file, std::string(1, static_cast<char>(l))));
        seeds.back().name = sub;
    }
    return seeds;
}

void draw_every_menu() {
    if (!fuzz_have_gl()) return;
    mouse_pos[0] = 500;
    mouse_pos[1] = 760;
    // -1 draws the bar with no menu open.
    for (int m = -1; m < 8; ++m) {
        open_menu = m;
        fuzz_reset_frame();
        MACIBM_draw_menus();
    }
    open_menu = -1;
}

void draw_every_text() {
    for (const std::string& t : text_strings) {
        if (t.empty()) continue;
        fill_template_float(t, 1.5);
        fill_template_ints(t, 3, -4);
    }
    if (!fuzz_have_gl()) return;
    fuzz_reset_frame();
    float y = 10;
    for (const std::string& t : text_strings) {
        if (t.empty()) continue;
        OGL_draw_string(0, 10, y, t, 1000, 0);
        // Lines run from 10 in steps of 12 up to 706, then start at 10 again.
        y = y > 700 ? 10 : y + 12;
    }
}
