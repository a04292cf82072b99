// UI text file of each language: the first input byte picks the language, the rest is the file.
// Read as start-up reads it, then every text drawn and filled as a template, as the screens use them.
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_language.h"
#include "fuzz/support/fuzz_language.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start(true, [] { return language_seeds("Astrelle Resources/text"); });
    return 0;
}

int fuzz_one_input(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    language = data[0] % LANGUAGE_COUNT;
    fuzz_write_resource(ui_text_file_path(), data + 1, size - 1);
    fuzz_run([&] {
        read_ui_text_file();
        draw_every_text();
    });
    language = 0;
    return 0;
}
