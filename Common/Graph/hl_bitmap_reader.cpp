// The small binary file reader of the bitmap module.
#include "Common/Graph/hl_bitmap_reader.h"

// Reads binary files in two layers: functions on a bare handle report success by their return
// value, and those on a file_reader turn a failed open or short read into its error flag. The flag
// stays set through later opens, reads and closes until a clear, so one file_reader_error call can
// judge a whole series.
void file_reader_clear(file_reader& reader) {
    reader.file.reset();
    reader.error = 0;
}

void file_reader_clear2(file_reader& reader) { file_reader_clear(reader); }

int file_reader_open(const std::string& path, file_handle& file) {
    file.reset(std::fopen(path.c_str(), "rb"));
    return file ? 1 : 0;
}

void file_reader_open_member(file_reader& reader, const std::string& path) {
    if (!file_reader_open(path, reader.file)) reader.error = 1;
}

int file_reader_read(std::FILE* file, int length, void* buffer) {
    if (file == nullptr || buffer == nullptr || length < 0) return 0;
    const auto wanted = static_cast<std::size_t>(length);
    return std::fread(buffer, 1, wanted, file) == wanted ? length : 0;
}

void file_reader_read_member(file_reader& reader, void* buffer, int length) {
    if (!reader.file) return;
    // A length of 0 returns 0, which matches, so it sets no error.
    if (file_reader_read(reader.file.get(), length, buffer) != length) reader.error = 1;
}

int file_reader_error(const file_reader& reader) { return reader.error; }

void file_reader_close(file_reader& reader) { reader.file.reset(); }

void file_reader_close2(file_reader& reader) { file_reader_close(reader); }

void file_reader_close_raw(file_handle& file) { file.reset(); }
