// Ship file, structure-aware: the input picks one of the shipped designs and patches words of its
// record (5 header bytes, then 4-byte words), so that the fuzzer explores the values of a well-formed
// file rather than its header. Input: 1 byte design, then records of a 2-byte word index (little
// endian, taken modulo the word count) and 4 bytes of value.
#include <cstring>
#include <fstream>
#include <vector>

#include "Astrelle/app_state.h"
#include "Astrelle/ship_design.h"
#include "Common/Files/io_utils.h"
#include "fuzz/support/fuzz_env.h"

namespace {
std::vector<std::vector<std::uint8_t>> designs;
const char* const shipped[] = {"hornet.spa", "agamemnon.spa", "default.spa"};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start(false, [] {
        std::vector<fuzz_seed> seeds;
        for (int d = 0; d < 3; ++d) {
            // Each design as it stands, and with its thrust of the first engine doubled.
            seeds.push_back({std::string("design_") + shipped[d], {static_cast<std::uint8_t>(d)}});
            seeds.push_back({std::string("patched_") + shipped[d], {static_cast<std::uint8_t>(d), 0, 0, 0, 0, 0x80, 0x7f}});
        }
        return seeds;
    });
    for (const char* name : shipped) {
        std::ifstream in(std::string("Astrelle Resources/spaceships/") + name, std::ios::binary);
        designs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fuzz_start_game();
    return 0;
}

int fuzz_one_input(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::vector<std::uint8_t> file = designs[data[0] % designs.size()];
    const std::size_t words = (file.size() - 5) / 4;
    for (std::size_t p = 1; p + 6 <= size; p += 6) {
        const std::size_t w = (data[p] | (data[p + 1] << 8)) % words;
        std::memcpy(&file[5 + 4 * w], data + p + 2, 4);
    }
    fuzz_restore_game();
    const std::string path = fuzz_write_resource(spaceships_folder + "patched.spa", file.data(), file.size());
    fuzz_fly_ship_file(path);
    return 0;
}
