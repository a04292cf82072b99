// Text tokens and lines from the current read stream, the number converter, and the bounded copy
// into the program's fixed 500-character text buffers.
#pragma once

#include <string>
#include <string_view>

#include "Common/GenC/capacities.h"

// Raises the fatal alert "String too long!" when the text would not fit a fixed text buffer
// (500 characters or more). Returns 1 when the text fits, 0 (nothing may be copied) otherwise.
// Every routine filling such a buffer calls it.
int check_text_length(std::string_view text);

// Copies source (with its terminator) into a buffer of capacity::text_buffer characters after the
// length check. A null source leaves the destination unchanged.
void strcpy_checked(const char* source, char* destination);
void strcpy_checked(const std::string& source, char* destination);
// Appends tail to the text in a fixed buffer, with the same length check on the result.
void strcat_checked(char* destination, const char* tail);

// 1 while the current read stream is good. Otherwise a fatal "File-scanning error!" naming the
// file, except for the names "prefs" and "checklist", for which the stream is closed and 0 returned.
int file_scan_ok(const std::string& name);

// While one of these lives, a scanning error is not fatal: file_scan_ok closes the stream and
// returns 0 as for "prefs", and the catcher remembers it. For a file whose damage has a fallback.
class scan_error_catcher {
public:
    scan_error_catcher();
    ~scan_error_catcher();
    scan_error_catcher(const scan_error_catcher&) = delete;
    scan_error_catcher& operator=(const scan_error_catcher&) = delete;
    bool caught() const { return caught_; }

private:
    friend int file_scan_ok(const std::string& name);
    scan_error_catcher* outer_;
    bool caught_ = false;
};

// 1 for tab, line feed, carriage return, blank or comma, and whenever the read stream has failed.
int is_token_end(const char* c);

// Reads one token from the current read stream into buffer.
// fixed_count 0: skips leading separators, reads to the next separator (consumed); keeps at most
//   max - 1 characters, dropping the rest of a longer token.
// fixed_count 1: skips separators anywhere and stops after max characters; buffer holds max + 1.
// Always terminated. Returns 1 while the stream is good, 0 once it has failed (end of file too).
int read_token(char* buffer, int max, int fixed_count);

// Reads one line (or comma-ended field) into buffer: leading blanks and tabs skipped, at most
// length - 2 characters kept, the line end consumed (both characters when read_two_char_eol).
// On a binary stream reads exactly length raw bytes, unterminated, and returns 0.
// Returns 1 when the field ended with a comma.
int read_field(char* buffer, int length, int comma_ends_field);

// 1 when every character is a digit, '+' or '-' (an empty text passes too).
int is_number_string(std::string_view text);
// Decimal value of a text of at most 9 characters: an optional leading sign sets the sign.
// -1 for an empty text, a longer one, or any other character (a sign after the first place too).
int string_to_int(std::string_view text);

// In-memory line and word stepping over a byte range (text[0..length)); the position advances.
// skip_line: skips blanks, takes the line up to a null, CR or LF into out (when given), then
// passes every following null, CR and LF.
void skip_line(const char* text, int* position, int length, std::string* out);
// skip_word: skips blanks, takes the word up to a blank, CR or LF into out (when given) and
// leaves the position on that character.
void skip_word(const char* text, int* position, int length, std::string* out);
