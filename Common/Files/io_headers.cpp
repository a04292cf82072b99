// Shared read and write streams, file headers and the safe save (unit Common/Files/io_utils).
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <memory>

#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenH/hl_string.h"

// Two slots let a second file be read while the first stays open. read_stream_index picks the
// slot, and any value other than 1 means slot 0.
std::array<std::ifstream, 2> read_streams;
int read_stream_index = 0;
std::array<int, 2> read_stream_binary{};
// Set by the marker of a binary file: 'a' turns it on and 'i' off. Opening a text file leaves it
// as it was.
int read_swap_bytes = 0;
int read_two_char_eol = 0;
std::ofstream write_stream;
int write_binary = 0;
std::array<char, capacity::text_buffer> line_buffer{};
std::array<std::string, 2> type_captions;

namespace {

constexpr const char* unit_name = "Common/Files/io_utils";

// The save in progress: the data goes to temp_path and replaces target_path only when complete;
// the lock on the temporary file lasts until then.
struct PendingWrite {
    // True once the temporary file has been opened; close_for_write renames nothing without it.
    bool active = false;
    std::string target_path;
    std::string temp_path;
    std::unique_ptr<temp_file_lock> lock;
};
PendingWrite pending_write;

// End of file alone still passes, so a value that finishes exactly at the last byte counts as
// read.
bool stream_ok(const std::ios& s)
{
    return !s.bad() && !s.fail();
}

void save_failed_notice(const std::string& path)
{
    MACIBM_alert(0,
                 "I could not save the file! Could the directory that the file sits in be missing? Or flagged as "
                 "READ-ONLY by the operating system? (Windows machines typically do this).",
                 path, "Could the file be flagged as read-only? This happens in Windows if you copy it from a CD!",
                 "Try putting this stg.in the background and then flag the file as NOT read-only, or creating the "
                 "folder listed in the path above.",
                 ALERT_NOTICE, unit_name, __LINE__);
}

char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Bytes 00 00 01 02 give 258 in big-endian order and 33619968 in little-endian order. The shifts
// are done unsigned because a first byte of 0x80 or more would not fit a signed int.
std::int32_t assemble(const unsigned char b[4], bool big_endian)
{
    std::uint32_t v = big_endian ? (std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 |
                                    std::uint32_t{b[2]} << 8 | std::uint32_t{b[3]})
                                 : (std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 |
                                    std::uint32_t{b[1]} << 8 | std::uint32_t{b[0]});
    return static_cast<std::int32_t>(v);
}

}  // namespace

std::ifstream& current_read_stream()
{
    const int index = (read_stream_index == 1) ? 1 : 0;
    return read_streams[index];
}

int open_for_read(std::string& path, int file_type, int version, int alert)
{
    convert_path(path);
    std::ifstream& s = current_read_stream();
    const int index = (read_stream_index == 1) ? 1 : 0;
    s.clear();
    s.close();
    // Closing a stream that had no file open sets its fail bit, so the state is cleared again.
    s.clear();

    const int binary = file_type_is_binary(file_type);
    s.open(path, binary ? (std::ios::in | std::ios::binary) : std::ios::in);
    read_stream_binary[index] = binary;
    if (!s.good()) return 0;

    const int marker = s.get();
    if (!stream_ok(s)) return 0;
    // Lower-case markers belong to binary files and upper-case ones to text, so a file of the
    // other kind is refused here.
    if (binary) {
        if (marker != 'a' && marker != 'i') return 0;
    } else {
        if (marker != 'A' && marker != 'I') return 0;
        // The marker line is the letter alone (trailing blanks allowed): text that merely starts
        // with A or I is no header.
        int eol = s.get();
        while (stream_ok(s) && (eol == ' ' || eol == '\t')) eol = s.get();
        if (!stream_ok(s) || (eol != '\r' && eol != '\n')) return 0;
        read_two_char_eol = 0;
        // The line-end style is the marker line's own: CR followed by LF means two characters.
        if (eol == '\r' && s.peek() == '\n') {
            s.get();
            read_two_char_eol = 1;
        }
        // Peeking after a lone CR that ends the file sets the end-of-file bit. Only that bit is
        // dropped; failure bits stay.
        s.clear(s.rdstate() & ~std::ios::eofbit);
    }
    if (binary) read_two_char_eol = 0;
    if (marker == 'a') read_swap_bytes = 1;
    if (marker == 'i') read_swap_bytes = 0;

    // A version below 1 asks for the marker check alone: no number is read, and the stream stays
    // just after the marker.
    if (version < 1) return stream_ok(s) ? 1 : 0;

    int found = 0;
    if (binary) {
        found = read_binary_int();
    } else {
        s >> found;
    }
    if (!file_scan_ok(path)) return 0;

    if (found != version) {
        if (!alert) return 0;
        MACIBM_alert(0, "The following file is the wrong version for this version of Astrelle:", path,
                     "Throw that file away.",
                     "You may have to re-install Astrelle from the CD into a new folder, and throw away this folder, "
                     "if you cannot update or delete this file.",
                     ALERT_FATAL, unit_name, __LINE__);
        return 0;
    }

    if (!binary) {
        // The writer puts a caption or the word "version" after the number; taking it here keeps
        // it from being read as the caller's first value.
        read_field(line_buffer.data(), capacity::text_buffer, 0);
        version_line_tail = line_buffer.data();
    }
    return stream_ok(s) ? 1 : 0;
}

// Also works with no save in progress. The target file is never touched, so its earlier contents
// survive.
void abandon_write()
{
    write_stream.clear();
    write_stream.close();
    write_stream.clear();
    // Only a temporary this save holds: one that another run is writing stays.
    if (pending_write.lock && pending_write.lock->held()) std::remove(pending_write.temp_path.c_str());
    // This lets go of the lock, so it must follow the removal: afterwards another run may own the
    // same temporary name.
    pending_write = PendingWrite{};
}

int open_for_write(std::string& path, int file_type, int version)
{
    convert_path(path);
    if (path.size() > 3) {
        // Only the last three characters change: "Output/DATA.TXT" becomes "Output/DATA.txt". The
        // caller's string changes with it.
        for (std::size_t i = path.size() - 3; i < path.size(); ++i) path[i] = ascii_lower(path[i]);
    }
    abandon_write();
    // A path naming no file (empty, or a folder) cannot be saved to.
    if (path.empty() || path.back() == '/') {
        save_failed_notice(path);
        return 0;
    }
    // A folder of the tree that the player deleted (such as Preferences) is made again.
    make_folders_for(path);
    // A file the system marks read-only stays as it is, even though the rename could replace it.
    if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0) {
        save_failed_notice(path);
        return 0;
    }

    // Written beside the target, so that the final rename stays on one file system.
    pending_write.target_path = path;
    pending_write.temp_path = temp_path_for(path);
    // The lock comes before the open, whose truncation would empty a file that another run is
    // writing.
    pending_write.lock = std::make_unique<temp_file_lock>(pending_write.temp_path);
    if (!pending_write.lock->held()) {
        abandon_write();
        save_failed_notice(path);
        return 0;
    }
    if (file_type_is_binary(file_type)) {
        write_binary = 1;
        write_stream.open(pending_write.temp_path, std::ios::out | std::ios::binary | std::ios::trunc);
        pending_write.active = write_stream.is_open();
        // 'i' promises little-endian numbers, which is the order write_binary_int produces on
        // every machine.
        write_stream.put('i');
        write_binary_int(version);
    } else {
        write_binary = 0;
        write_stream.open(pending_write.temp_path, std::ios::out | std::ios::trunc);
        pending_write.active = write_stream.is_open();
        write_stream.setf(std::ios::fixed, std::ios::floatfield);
        write_stream << "I\n" << version << " ";
        if (file_type == FILE_TYPE_CAPTION_A || file_type == FILE_TYPE_CAPTION_B) {
            // The caption index is the distance from FILE_TYPE_CAPTION_A, so the two caption codes
            // must stay adjacent.
            write_stream << type_captions[file_type - FILE_TYPE_CAPTION_A] << "\n";
        } else {
            write_stream << "version\n";
        }
    }
    // One test covers the open and the header writes, because a failed stream ignores later output
    // and keeps its error state.
    if (write_stream.good()) return 1;
    abandon_write();
    save_failed_notice(path);
    return 0;
}

int close_for_write()
{
    // Without an open save the result is 0 and no notice is shown.
    if (!pending_write.active) {
        write_stream.close();
        return 0;
    }
    // A full disk may show only when buffered data is flushed or the file closed, so the state is
    // tested at each stage. The rename runs only if all of them passed; otherwise the old file
    // remains.
    bool ok = write_stream.good();
    write_stream.flush();
    ok = ok && write_stream.good();
    write_stream.close();
    ok = ok && !write_stream.fail();
    // Copied because abandon_write empties pending_write before the notice needs the path.
    const std::string target = pending_write.target_path;
    if (ok) ok = std::rename(pending_write.temp_path.c_str(), target.c_str()) == 0;
    if (ok) {
        // The lock is released only now, after the temporary name has gone.
        pending_write = PendingWrite{};
        write_stream.clear();
        return 1;
    }
    abandon_write();
    save_failed_notice(target);
    return 0;
}

std::int32_t read_binary_int()
{
    unsigned char b[4] = {0, 0, 0, 0};
    current_read_stream().read(reinterpret_cast<char*>(b), 4);
    // A short read returns 0, just like a stored 0; only the stream state tells them apart.
    if (!stream_ok(current_read_stream())) return 0;
    return assemble(b, read_swap_bytes != 0);
}

float read_binary_float()
{
    // The bits travel as an int, so the byte swap serves floats too.
    return std::bit_cast<float>(read_binary_int());
}

void read_binary_bytes(void* destination, std::size_t count)
{
    if (destination == nullptr || count == 0) return;
    // Bytes arrive in file order with no swap, and a short read shows only in the stream state.
    current_read_stream().read(static_cast<char*>(destination), static_cast<std::streamsize>(count));
}

void write_binary_int(std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    // Lowest byte first, by value rather than memory layout: 258 is written as 02 01 00 00.
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    write_stream.write(b, 4);
}

void write_binary_float(float value)
{
    write_binary_int(std::bit_cast<std::int32_t>(value));
}

void write_binary_bytes(const void* source, std::size_t count)
{
    if (source == nullptr || count == 0) return;
    // The bytes go out exactly as they lie in memory, so multi-byte values keep the machine's own
    // order.
    write_stream.write(static_cast<const char*>(source), static_cast<std::streamsize>(count));
}
