// The small binary file reader: whole and short reads on a handle and through the record, the
// error flag, and the handle-less and missing-file cases.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "Common/Graph/hl_bitmap_reader.h"

namespace fs = std::filesystem;

namespace {

// Writes a ten-byte file before each test in which every digit equals its offset, so the bytes
// that come back show where a read began. The first test uses a bare handle, where calls report
// through their return value. The other two use the record, where the outcome shows in its file
// pointer and error flag. Steps within a test share one file position or one flag, so their order
// matters.
class FileReader : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder,
        // which TearDown deletes whole.
        dir = fs::temp_directory_path() / ("astrelle_reader_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        path = (dir / "ten.bin").string();
        // The unnamed stream is destroyed at the end of this statement, so the digits are flushed
        // and the file closed before a test opens it.
        std::ofstream(path, std::ios::binary) << "0123456789";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string path;
};

TEST_F(FileReader, HandleReadsAllOrReportsNothing) {
    file_handle file;
    ASSERT_EQ(file_reader_open(path, file), 1);
    std::array<char, 16> buffer{};
    EXPECT_EQ(file_reader_read(file.get(), 4, buffer.data()), 4);
    EXPECT_EQ(std::string(buffer.data(), 4), "0123");
    EXPECT_EQ(file_reader_read(file.get(), 0, buffer.data()), 0);
    // Four of the ten bytes are gone, so asking for 7 falls short, and the result is 0, not the
    // partial count 6.
    EXPECT_EQ(file_reader_read(file.get(), 7, buffer.data()), 0) << "only 6 bytes were left";
    EXPECT_EQ(file_reader_read(file.get(), -1, buffer.data()), 0);
    EXPECT_EQ(file_reader_read(nullptr, 4, buffer.data()), 0);
    EXPECT_EQ(file_reader_read(file.get(), 4, nullptr), 0);
    file_reader_close_raw(file);
    EXPECT_EQ(file, nullptr);
    file_reader_close_raw(file);  // already closed: nothing happens

    EXPECT_EQ(file_reader_open((dir / "missing.bin").string(), file), 0);
    EXPECT_EQ(file, nullptr);
}

TEST_F(FileReader, RecordReadsAndFlagsAShortRead) {
    file_reader reader;
    file_reader_open_member(reader, path);
    ASSERT_NE(reader.file, nullptr);
    EXPECT_EQ(file_reader_error(reader), 0);
    std::array<char, 16> buffer{};
    // Reading exactly ten bytes reaches the end without asking past it, so the flag stays 0 until
    // one more byte is requested.
    file_reader_read_member(reader, buffer.data(), 10);
    EXPECT_EQ(std::string(buffer.data(), 10), "0123456789");
    EXPECT_EQ(file_reader_error(reader), 0);
    file_reader_read_member(reader, buffer.data(), 1);  // at the end
    EXPECT_EQ(file_reader_error(reader), 1);
    file_reader_close(reader);
    EXPECT_EQ(reader.file, nullptr);
    file_reader_close2(reader);
    EXPECT_EQ(file_reader_error(reader), 1) << "closing keeps the flag";

    // Without a file a read does nothing, not even set the flag.
    file_reader_clear(reader);
    EXPECT_EQ(file_reader_error(reader), 0);
    file_reader_read_member(reader, buffer.data(), 4);
    EXPECT_EQ(file_reader_error(reader), 0);
}

TEST_F(FileReader, FailedOpenSetsTheFlagAndClearsResetEverything) {
    for (auto clear : {file_reader_clear, file_reader_clear2}) {
        file_reader reader;
        file_reader_open_member(reader, (dir / "missing.bin").string());
        EXPECT_EQ(reader.file, nullptr);
        EXPECT_EQ(file_reader_error(reader), 1);
        file_reader_open_member(reader, path);  // a later open does not clear the flag
        ASSERT_NE(reader.file, nullptr);
        EXPECT_EQ(file_reader_error(reader), 1);
        clear(reader);  // closes the open file
        EXPECT_EQ(reader.file, nullptr);
        EXPECT_EQ(file_reader_error(reader), 0);
    }
}

}  // namespace
