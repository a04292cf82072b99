// File headers and token readers: the first input byte picks a file type and version and how the
// body is then read (tokens of a fixed or free length, fields, binary words, the in-memory header
// check with line and word stepping); the rest is the file.
#include <string>

#include "Common/Files/io_utils.h"
#include "Common/GenH/hl_string.h"
#include "fuzz/support/fuzz_env.h"

namespace {
constexpr int types[] = {FILE_TYPE_ANY, FILE_TYPE_SHIP, FILE_TYPE_REGION, FILE_TYPE_BINARY_PREFS,
                         FILE_TYPE_CAPTION_A, FILE_TYPE_IMAGE};
constexpr int versions[] = {0, SHIP_FILE_VERSION, REGION_FILE_VERSION, PREFS_FILE_VERSION};

void read_body(int how) {
    char buffer[capacity::text_buffer + 2];
    for (int n = 0; n < 2000; ++n) {
        switch (how) {
        case 0: if (!read_token(buffer, 40, 0)) return; break;
        case 1: if (!read_token(buffer, 8, 1)) return; break;
        case 2:
            read_field(buffer, capacity::text_buffer, n & 1);
            if (!current_read_stream().good()) return;
            break;
        default:
            read_binary_int();
            read_binary_float();
            if (!file_scan_ok("prefs")) return;
            break;
        }
    }
}

void memory_walk(const std::string& path, int type) {
    mapped_file file(path, nullptr);
    if (file.begin == nullptr) return;
    int position = 0, length = 0;
    if (!check_version_in_memory(type, file, file.begin, &position, &length, "1 version")) return;
    std::string out;
    for (int n = 0; n < 2000 && position < length; ++n) {
        const int before = position;
        if (n & 1) skip_word(file.begin, &position, length, &out);
        else skip_line(file.begin, &position, length, &out);
        if (position == before) ++position;
        string_to_int(out);
        is_number_string(out);
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start(false, [] {
        std::vector<fuzz_seed> seeds = seeds_from_folder("Astrelle Resources/regions", ".reg", std::string(1, 14));  // region type and version, tokens
        for (fuzz_seed s : seeds_from_folder("Astrelle Resources/menus", ".txt", std::string(1, 60)))  // text, version 1, fields
            seeds.push_back(s);
        return seeds;
    });
    return 0;
}

int fuzz_one_input(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int type = types[data[0] % std::size(types)];
    const int version = versions[(data[0] / std::size(types)) % std::size(versions)];
    const int how = (data[0] / (std::size(types) * std::size(versions))) % 5;
    const std::string native = fuzz_write_resource("Astrelle Resources:fuzzed.dat", data + 1, size - 1);
    fuzz_run([&] {
        if (how == 4) {
            memory_walk(native, type);
            return;
        }
        std::string path = native;
        if (open_for_read(path, type, version, data[0] & 1)) read_body(how);
        current_read_stream().close();
    });
    return 0;
}
