// Menu file of each language: the first input byte picks the language (Korean among them, with its
// glyph conversion), the rest is the file. Read as start-up reads it, then the bar and every menu
// drawn when a display is there.
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "fuzz/support/fuzz_language.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start(true, [] { return language_seeds("Astrelle Resources/menus"); });
    return 0;
}

int fuzz_one_input(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    language = data[0] % LANGUAGE_COUNT;
    fuzz_write_resource(menu_file_path("Astrelle.txt"), data + 1, size - 1);
    fuzz_run([&] {
        read_menu_file("Astrelle.txt");
        draw_every_menu();
    });
    language = 0;
    return 0;
}
