// Resource paths, the folder table and file types (unit Common/Files/io_utils).
#include <dirent.h>

#include <cstring>
#include <memory>

#include "Common/Files/io_utils.h"
#include "Common/GenH/hl_string.h"

// Sets up the program's folder and preference paths, maps file type codes to extensions, and turns
// stored paths into ones the file system can open. Paths are built with ':' between folders and
// keep it until convert_path or native_path rewrites them. convert_path is the string form: it
// hands a fixed buffer to native_path, which does the work in place.
std::array<std::string, capacity::folder_slots> folder_table;

namespace {

char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_ignoring_case(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        if (ascii_lower(*a) != ascii_lower(*b)) return false;
    }
    // The loop stops at the end of the shorter text, so this holds only if both ended together:
    // "ab" and "ABC" differ.
    return *a == *b;
}

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

int file_type_is_binary(int file_type)
{
    switch (file_type) {
    case 3: case 4: case 11: case 12: case 13: case 16: case 17: case 21:
        return 1;
    default:
        return 0;
    }
}

std::string file_type_extension(int file_type)
{
    switch (file_type) {
    case FILE_TYPE_SHIP: return ".SPA";
    case FILE_TYPE_REGION: return ".REG";
    case FILE_TYPE_SOUND: return ".WAV";
    case FILE_TYPE_IMAGE: return ".BMP";
    default: break;
    }
    // Other programs on the same framework keep their own kinds; this program only needs to
    // tell their files apart from its own.
    if ((file_type >= 2 && file_type <= 12) || (file_type >= 17 && file_type <= 20)) {
        // Two digits keep every extension four characters long, as set_extension and
        // extension_file_type expect: type 7 gives ".X07". Capitals matter, because
        // extension_file_type compares against an upper-cased tail.
        return ".X" + std::string(1, static_cast<char>('0' + file_type / 10)) +
               std::string(1, static_cast<char>('0' + file_type % 10));
    }
    return "";
}

void set_extension(std::string& name, int file_type)
{
    // The last four characters go whatever they are, so pass a name that already has its
    // extension: "hawk.spa" with type 14 becomes "hawk.REG". A name of four characters or fewer is
    // only appended to.
    if (name.size() > 4) name.erase(name.size() - 4);
    if (file_type >= 2 && file_type <= 17) name += file_type_extension(file_type);
}

void build_folder_table()
{
    for (std::string& slot : folder_table) slot.clear();
    // The base folder is the working folder, cut after its last separator.
    std::string base = "./";
    const std::size_t cut = base.find_last_of("/:\\");
    if (cut != std::string::npos) base.erase(cut + 1);
    base_folder = base;
    dialog_folder = base;
    main_prefs_path = base + "Astrelle Resources:Preferences:Astrelle.prf";
    resolution_prefs_path = base + "Astrelle Resources:Preferences:Astrelle Resolution.prf";
    // The closing ':' is required: scan_folder treats a dialog folder without a final separator as
    // fatal.
    spaceships_folder = base + "Astrelle Resources:spaceships:";
    regions_folder = base + "Astrelle Resources:regions:";
    sounds_folder = base + "Astrelle Resources:sounds:";
    bitmaps_folder = base + "Astrelle Resources:bitmaps:";
    menus_folder = base + "Astrelle Resources:menus:";
    text_folder = base + "Astrelle Resources:text:";
}

// Rewrites separators, then corrects the letter case of the last component only; folders above it
// must already match the disk.
void native_path(char* buffer)
{
    if (buffer == nullptr) return;
    const std::size_t n = strnlen(buffer, capacity::text_buffer);
    if (!check_text_length(std::string_view(buffer, n))) return;

    // A leading "./" (or any first two characters) is kept as written.
    for (std::size_t i = 2; i < n; ++i) {
        if (buffer[i] == ':' || buffer[i] == '\\') buffer[i] = '/';
    }

    const char* slash = std::strrchr(buffer, '/');
    std::string folder;
    const char* name = buffer;
    if (slash == nullptr) {
        folder = "./";
    } else {
        folder.assign(buffer, static_cast<std::size_t>(slash - buffer));
        // A lone leading slash means the root, and opendir would fail on an empty name.
        if (folder.empty()) folder = "/";
        name = slash + 1;
    }
    // A path ending in a separator names a folder, so there is no file name to look up.
    if (*name == '\0') return;

    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) return;
    const char* other_case = nullptr;
    std::string other_case_name;
    while (const dirent* entry = readdir(dir.get())) {
        if (std::strcmp(entry->d_name, name) == 0) return;  // an exact match always wins
        if (other_case == nullptr && equal_ignoring_case(entry->d_name, name)) {
            other_case_name = entry->d_name;
            other_case = other_case_name.c_str();
        }
    }
    // Same letters in another case: same length, so the buffer cannot overflow.
    if (other_case != nullptr && other_case_name.size() == std::strlen(name)) {
        std::memcpy(const_cast<char*>(name), other_case_name.data(), other_case_name.size());
    }
}

void convert_path(std::string& path)
{
    if (!check_text_length(path)) return;
    std::array<char, capacity::text_buffer> buffer{};
    std::memcpy(buffer.data(), path.c_str(), path.size() + 1);
    native_path(buffer.data());
    path = buffer.data();
}
