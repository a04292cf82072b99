// Resource paths and the folder table, file types, the shared read and write streams with their
// file headers (marker and version), the safe save, and read-only mapped files.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <string>

#include "Common/GenC/capacities.h"

// ---- File types -------------------------------------------------------------------------------
inline constexpr int FILE_TYPE_ANY = 0;          // plain text: menus, UI texts, resolution prefs
inline constexpr int FILE_TYPE_FOLDER = 1;
inline constexpr int FILE_TYPE_SHIP = 13;        // ".SPA", binary
inline constexpr int FILE_TYPE_REGION = 14;      // ".REG", text
inline constexpr int FILE_TYPE_SOUND = 15;       // ".WAV"
inline constexpr int FILE_TYPE_IMAGE = 16;       // ".BMP" or ".PNG", binary
inline constexpr int FILE_TYPE_BINARY_PREFS = 21;
inline constexpr int FILE_TYPE_CAPTION_A = 22;   // text whose version line carries a caption
inline constexpr int FILE_TYPE_CAPTION_B = 23;

// Versions of the files this program reads and writes.
inline constexpr int SHIP_FILE_VERSION = 2;
inline constexpr int REGION_FILE_VERSION = 1;
inline constexpr int LANGUAGE_FILE_VERSION = 1;  // menu file and UI text file
inline constexpr int PREFS_FILE_VERSION = 760;   // both preference files

// 1 for the binary codes (3, 4, 11, 12, 13, 16, 17, 21), else 0; decides every open mode.
int file_type_is_binary(int file_type);
// The extension of a file type (".SPA", ".REG", ".WAV", ".BMP", and other programs' kinds for
// 2..12 and 17..20), empty for the rest.
std::string file_type_extension(int file_type);
// Removes the last 4 characters of a name longer than 4, then appends the type's extension
// (types 2..17 only).
void set_extension(std::string& name, int file_type);

// ---- Folder table -----------------------------------------------------------------------------
extern std::array<std::string, capacity::folder_slots> folder_table;
inline std::string& version_line_tail = folder_table[0];
inline std::string& base_folder = folder_table[2];
inline std::string& dialog_folder = folder_table[3];
inline std::string& main_prefs_path = folder_table[4];
inline std::string& resolution_prefs_path = folder_table[5];
inline std::string& spaceships_folder = folder_table[18];
inline std::string& regions_folder = folder_table[19];
inline std::string& sounds_folder = folder_table[20];
inline std::string& bitmaps_folder = folder_table[21];
inline std::string& menus_folder = folder_table[27];
inline std::string& text_folder = folder_table[28];

// Start-up: the base folder "./", the dialog folder, both preference paths and the resource
// folders (each ending in ':' so that a file name can be appended).
void build_folder_table();

// ---- Paths ------------------------------------------------------------------------------------
// In place, in a buffer of capacity::text_buffer characters: every '/', ':' and '\\' from the
// third character on becomes '/', then the last component takes the letter case of the matching
// entry of its folder (an exact-case entry wins over other-case ones).
void native_path(char* buffer);
// The same on a string, through the bounded copy ("String too long!" at 500 characters or more).
void convert_path(std::string& path);

// ---- Shared streams ---------------------------------------------------------------------------
extern std::array<std::ifstream, 2> read_streams;
extern int read_stream_index;                 // always 0: all reading goes through the first
extern std::array<int, 2> read_stream_binary;  // the stream was opened for a binary type
extern int read_swap_bytes;                   // body is big-endian (binary marker 'a')
extern int read_two_char_eol;                 // text lines end in CR LF
extern std::ofstream write_stream;
extern int write_binary;
extern std::array<char, capacity::text_buffer> line_buffer;  // shared line buffer of text readers
extern std::array<std::string, 2> type_captions;             // captions of types 22 and 23

// The current read stream, read_streams[read_stream_index].
std::ifstream& current_read_stream();

// Opens path (converted in place) on the current read stream and checks its header: 1 when the
// marker and version are right and the stream is good, else 0 (no message), except: a valid marker
// with an unreadable version is the fatal "File-scanning error!", and with alert set another
// version is the fatal wrong-version alert. The body is read directly after.
int open_for_read(std::string& path, int file_type, int version, int alert);

// Opens path (converted in place, last three characters lower-cased) for writing and writes the
// header, first making the missing folders on the way when the path lies in the game's tree. The
// data goes to a locked temporary file beside the target; close_for_write puts it in place.
// Returns 1 on success, 0 after a notice.
int open_for_write(std::string& path, int file_type, int version);
// Ends the write begun by open_for_write: checks the stream after the last write, closes it,
// checks again, and renames the temporary file over the target. Returns 1 on success; on failure
// removes the temporary file, keeps the previous file whole, shows the save-failure notice and
// returns 0. Every writer calls it and passes a 0 on to its caller.
int close_for_write();
// Drops a write begun by open_for_write without touching the target (a writer that gives up).
void abandon_write();

// ---- Temporary files and folders of a save ----------------------------------------------------
// The temporary file a save of target writes before it is renamed over the target.
std::string temp_path_for(const std::string& target);
// Opens (creating) a save's temporary file and holds an advisory lock on it while it lives, so
// that no start-up removes it mid-write. held() is false when the file could not be opened.
class temp_file_lock {
public:
    explicit temp_file_lock(const std::string& temp_path);
    ~temp_file_lock();
    temp_file_lock(const temp_file_lock&) = delete;
    temp_file_lock& operator=(const temp_file_lock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
// The names of this program's temporaries: "<name>.prf.tmp", "<name>.spa.tmp" and
// "screenshot_<digits>.bmp.tmp".
bool is_own_temporary_name(const std::string& name);
// Removes the temporaries of this program in a native folder that no save holds (those a killed
// run left); returns how many.
int remove_stale_temporaries(const std::string& folder);
// Creates the missing folders on the way to a file of the game's own tree (a relative path that
// does not climb out with ".."); true when the file's folder exists afterwards.
bool make_folders_for(const std::string& path);

// Body helpers on the current read stream (4 bytes, swapped when read_swap_bytes is set); the
// caller checks the stream with file_scan_ok afterwards.
std::int32_t read_binary_int();
float read_binary_float();
void read_binary_bytes(void* destination, std::size_t count);
// Body helpers on write_stream: little-endian, as every writer writes.
void write_binary_int(std::int32_t value);
void write_binary_float(float value);
void write_binary_bytes(const void* source, std::size_t count);

// ---- Mapped files -----------------------------------------------------------------------------
// A whole file mapped read-only; unmapped and closed by the destructor.
class mapped_file {
public:
    // Maps path when it is not empty; *out_begin receives begin (null when nothing is mapped).
    mapped_file(const std::string& path, char** out_begin);
    mapped_file(const mapped_file&) = delete;
    mapped_file& operator=(const mapped_file&) = delete;
    ~mapped_file();
    // Drops what was mapped, then maps path; returns begin, or null when the file cannot be opened
    // (and for an empty file, whose range is empty). A failed mapping of a non-empty file is fatal.
    char* map_file(const std::string& path);

    char* begin = nullptr;
    char* end = nullptr;
    int fd = -1;  // -1 when no file is open
private:
    void release();
};

// Checks the header of a mapped file: sets *position past the header and *length to the file size;
// 1 when valid. A version text starting with "NOT Corvane" accepts any non-empty mapping.
int check_version_in_memory(int file_type, const mapped_file& file, const char* bytes, int* position,
                            int* length, const std::string& version);
