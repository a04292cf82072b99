// PNG file through the game's texture load (decode, size planning, upload, a quad drawn with it).
// The first input byte picks the load type and filter, the rest is the file.
#include "fuzz/support/fuzz_texture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    texture_target_start(".png");
    return 0;
}

int fuzz_one_input(const std::uint8_t* data, std::size_t size) {
    texture_target_run(".png", data, size);
    return 0;
}
