// A small binary file reader of the bitmap module: a record holding an open file and an error
// flag, and plain reads on a handle. A facility: nothing in this program reads through it.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

// An open file for binary reading; it closes itself when it goes out of scope or is reset.
struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

struct file_reader {
    file_handle file;
    int error = 0;
};

// Both set file (closing it when it is open) and error to 0.
void file_reader_clear(file_reader& reader);
void file_reader_clear2(file_reader& reader);
// Opens the path for binary reading into file (closing what it held); 1 when it opened, else 0.
int file_reader_open(const std::string& path, file_handle& file);
// Opens the path into the record's file; sets error to 1 when it fails.
void file_reader_open_member(file_reader& reader, const std::string& path);
// Reads length bytes into buffer: length when all were read, else 0 (a null handle or buffer, or
// a negative length, reads nothing).
int file_reader_read(std::FILE* file, int length, void* buffer);
// Nothing without an open file; else reads length bytes and sets error to 1 on a short read.
void file_reader_read_member(file_reader& reader, void* buffer, int length);
int file_reader_error(const file_reader& reader);
// Both close the record's file when it is open.
void file_reader_close(file_reader& reader);
void file_reader_close2(file_reader& reader);
// Closes the handle when it is open.
void file_reader_close_raw(file_handle& file);
