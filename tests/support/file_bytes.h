// The bytes of a file and the little-endian 4-byte words of the binary files the program writes.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace file_bytes {

inline std::vector<unsigned char> read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::int32_t int_at(const std::vector<unsigned char>& b, int offset) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | b[static_cast<std::size_t>(offset + i)];
    return static_cast<std::int32_t>(v);
}

inline float float_at(const std::vector<unsigned char>& b, int offset) {
    const std::int32_t i = int_at(b, offset);
    float f;
    std::memcpy(&f, &i, sizeof f);
    return f;
}

}  // namespace file_bytes
