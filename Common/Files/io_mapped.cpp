// Read-only mapped files and their in-memory header check (unit Common/Files/io_utils).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenH/hl_string.h"

// Maps a whole file read-only into memory and checks its header there. The constructor or map_file
// sets begin and end around the bytes; check_version_in_memory takes a pointer inside that range
// and, on success, reports where reading should go on. The object owns both the mapping and the
// descriptor, so pointers into it become invalid when it is destroyed or maps another file. No
// closing zero is added, so readers must keep to the length.
mapped_file::mapped_file(const std::string& path, char** out_begin)
{
    if (!path.empty()) map_file(path);
    if (out_begin != nullptr) *out_begin = begin;
}

mapped_file::~mapped_file()
{
    release();
}

void mapped_file::release()
{
    if (begin != nullptr) munmap(begin, static_cast<std::size_t>(end - begin));
    if (fd >= 0) close(fd);
    begin = nullptr;
    end = nullptr;
    fd = -1;
}

char* mapped_file::map_file(const std::string& path)
{
    release();
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fd = -1;
        return nullptr;
    }
    // Only regular files have a size to map: a folder or a device is treated as unreadable.
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        release();
        return nullptr;
    }
    const off_t size = lseek(fd, 0, SEEK_END);
    lseek(fd, 0, SEEK_SET);
    // Mapping a length of 0 is an error, so it is not tried; the descriptor stays open until
    // release.
    if (size <= 0) return nullptr;  // an empty file: an empty range
    // The pages are read-only although begin is a plain char pointer: writing through it would
    // crash.
    void* p = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
        release();
        MACIBM_alert(0, "I could not map a file into memory!", path, "", "", ALERT_FATAL, "Common/Files/io_utils",
                     __LINE__);
        return nullptr;
    }
    begin = static_cast<char*>(p);
    end = begin + size;
    return begin;
}

int check_version_in_memory(int file_type, const mapped_file& file, const char* bytes, int* position,
                            int* length, const std::string& version)
{
    if (position == nullptr || length == nullptr) return 0;
    *position = 0;
    *length = 0;
    if (bytes == nullptr || file.begin == nullptr || file.end <= file.begin) return 0;
    // The bytes must lie inside the mapping; positions are ints, so larger files are refused.
    if (bytes < file.begin || bytes >= file.end) return 0;
    const auto available = file.end - bytes;
    if (available > INT_MAX) return 0;
    const int size = static_cast<int>(available);
    *length = size;

    // This prefix asks for no check: position stays 0 while length is already set.
    if (version.rfind("NOT Corvane", 0) == 0) return 1;

    if (file_type_is_binary(file_type)) {
        const char marker = bytes[0];
        int found = 0;
        // With less than the marker and four bytes, found stays 0 instead of being read past the
        // end.
        if (size >= 5) {
            const auto* b = reinterpret_cast<const unsigned char*>(bytes + 1);
            // The marker just read decides the byte order.
            const std::uint32_t v = marker == 'a'
                                        ? (std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 |
                                           std::uint32_t{b[2]} << 8 | std::uint32_t{b[3]})
                                        : (std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 |
                                           std::uint32_t{b[1]} << 8 | std::uint32_t{b[0]});
            found = static_cast<int>(v);
        }
        *position = 5;
        return ((marker == 'a' || marker == 'i') && found == string_to_int(version)) ? 1 : 0;
    }

    if (bytes[0] != 'A' && bytes[0] != 'I') return 0;
    int p = 0;
    skip_line(bytes, &p, size, nullptr);
    // At most the first three characters count: version 12.5 also accepts a file that says 12.9.
    const std::size_t prefix = version.size() < 3 ? version.size() : 3;
    if (static_cast<std::size_t>(size - p) < prefix || std::memcmp(bytes + p, version.data(), prefix) != 0) {
        *position = p;
        return 0;
    }
    skip_word(bytes, &p, size, nullptr);
    // Stays null for types without a caption, so the rest of their version line is skipped and not
    // kept.
    std::string* caption = nullptr;
    if (file_type == FILE_TYPE_CAPTION_A || file_type == FILE_TYPE_CAPTION_B) {
        caption = &type_captions[file_type - FILE_TYPE_CAPTION_A];
    }
    skip_line(bytes, &p, size, caption);
    *position = p;
    return 1;
}
