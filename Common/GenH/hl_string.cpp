/*
 * Cuts the current read stream and in-memory text into tokens, fields, lines and words, converts
 * short digit texts, and fills fixed text buffers. The stream readers leave trouble in the
 * stream's state, which file_scan_ok turns into a fatal alert or, under a scan_error_catcher, a
 * quiet failure. Copying and appending pass check_text_length before the destination is touched.
 * The in-memory steppers use no stream and keep their place in the caller's position.
 */
#include "Common/GenH/hl_string.h"

#include <cstring>

#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw_alert.h"

namespace {

constexpr const char* unit_name = "Common/GenH/hl_string";

bool is_separator(int ch)
{
    return ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ' || ch == ',';
}

bool stream_ok(const std::ifstream& s)
{
    // The end-of-file bit alone does not count as failure: a peek at the end sets only that bit,
    // while a get there fails the stream.
    return !s.bad() && !s.fail();
}

}  // namespace

int check_text_length(std::string_view text)
{
    if (text.size() < static_cast<std::size_t>(capacity::text_buffer)) return 1;
    MACIBM_alert(0, "String too long!", "I can not repeat this entire string or I will overflow the alert procedure!",
                 "Here is the first part of the string, though:", std::string(text), ALERT_FATAL, unit_name, 29);
    return 0;
}

void strcpy_checked(const char* source, char* destination)
{
    if (source == nullptr || destination == nullptr) return;
    const std::size_t n = std::strlen(source);
    if (!check_text_length(std::string_view(source, n))) return;
    std::memcpy(destination, source, n + 1);
}

void strcpy_checked(const std::string& source, char* destination)
{
    if (destination == nullptr) return;
    if (!check_text_length(source)) return;
    std::memcpy(destination, source.c_str(), source.size() + 1);
}

void strcat_checked(char* destination, const char* tail)
{
    if (destination == nullptr || tail == nullptr) return;
    // Joining in a separate string leaves the destination whole if the result is refused. A part
    // cut at 500 characters still makes the joined text too long, so it is refused, never
    // shortened: 300 and 250 give 550.
    std::string joined(destination, strnlen(destination, capacity::text_buffer));
    joined.append(tail, strnlen(tail, capacity::text_buffer));
    strcpy_checked(joined, destination);
}

namespace {
scan_error_catcher* active_catcher = nullptr;
}  // namespace

// Catchers nest as a chain through outer_, so they must be destroyed in the reverse order of their
// creation, as locals are.
scan_error_catcher::scan_error_catcher() : outer_(active_catcher) { active_catcher = this; }

scan_error_catcher::~scan_error_catcher() { active_catcher = outer_; }

int file_scan_ok(const std::string& name)
{
    std::ifstream& s = current_read_stream();
    if (stream_ok(s)) return 1;
    if (active_catcher) active_catcher->caught_ = true;
    if (!active_catcher && name != "prefs" && name != "checklist") {
        MACIBM_alert(0, "File-scanning error!", "", "file:", name, ALERT_FATAL, unit_name, 434);
        return 0;
    }
    s.close();
    // The stream stays failed after closing, so later token reads and checks on it also return 0.
    s.setstate(std::ios::failbit);
    return 0;
}

int is_token_end(const char* c)
{
    if (!stream_ok(current_read_stream())) return 1;
    return (c != nullptr && is_separator(static_cast<unsigned char>(*c))) ? 1 : 0;
}

int read_token(char* buffer, int max, int fixed_count)
{
    std::ifstream& s = current_read_stream();
    if (buffer == nullptr || max < 1) return 0;
    int n = 0;
    if (fixed_count == 0) {
        int ch = s.get();
        while (stream_ok(s) && is_separator(ch)) ch = s.get();
        while (stream_ok(s) && !is_separator(ch)) {
            // The rest of an over-long token is read and dropped, so the next token starts clean.
            if (n < max - 1) buffer[n++] = static_cast<char>(ch);
            ch = s.get();
        }
    } else {
        // With max 3, the input "1, 23 4" gives "123", and the terminator goes into buffer[3].
        while (n < max) {
            const int ch = s.get();
            if (!stream_ok(s)) break;
            if (is_separator(ch)) continue;
            buffer[n++] = static_cast<char>(ch);
        }
    }
    buffer[n] = '\0';
    // A last token ended by the end of the file is in the buffer although the result is 0.
    return stream_ok(s) ? 1 : 0;
}

int read_field(char* buffer, int length, int comma_ends_field)
{
    std::ifstream& s = current_read_stream();
    if (buffer == nullptr || length < 1) return 0;
    if (read_stream_binary[read_stream_index]) {
        s.read(buffer, length);
        return 0;
    }
    // A length of 10 keeps 8 characters; a length of 1 or 2 keeps none, only the terminator.
    const int keep = length >= 2 ? length - 2 : 0;
    int n = 0;
    int ch = s.get();
    while (stream_ok(s) && (ch == ' ' || ch == '\t')) ch = s.get();
    while (stream_ok(s) && ch != '\r' && ch != '\n' && !(comma_ends_field && ch == ',')) {
        if (n < keep) buffer[n++] = static_cast<char>(ch);
        ch = s.get();
    }
    buffer[n] = '\0';
    if (!stream_ok(s)) return 0;
    if (ch == '\r' || ch == '\n') {
        if (read_two_char_eol) {
            // Only the partner of this line end is taken: a file whose lines end unevenly must not
            // lose the first character of the next line.
            const int partner = ch == '\r' ? '\n' : '\r';
            if (s.peek() == partner) s.get();
        }
        return 0;
    }
    return 1;
}

int is_number_string(std::string_view text)
{
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-')) return 0;
    }
    return 1;
}

int string_to_int(std::string_view text)
{
    // The sign counts towards the nine characters: "-12345678" converts, while "+123456789" has
    // ten and gives -1.
    if (text.empty() || text.size() > 9 || !is_number_string(text)) return -1;
    int sign = 1;
    std::size_t i = 0;
    if (text[0] == '+' || text[0] == '-') {
        sign = text[0] == '-' ? -1 : 1;
        i = 1;
    }
    if (i == text.size()) return -1;
    int value = 0;  // at most nine digits: always fits
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return sign * value;
}

// Empty lines are passed together with the line end: from position 0, "  ab\r\n\r\ncd" gives "ab"
// and position 8, at the "c". A position outside the range leaves out and position unchanged.
void skip_line(const char* text, int* position, int length, std::string* out)
{
    if (text == nullptr || position == nullptr) return;
    int p = *position;
    if (p < 0 || p >= length) return;
    while (p < length && text[p] == ' ') ++p;
    const int start = p;
    while (p < length && text[p] != '\0' && text[p] != '\r' && text[p] != '\n') ++p;
    if (out) out->assign(text + start, p - start);
    while (p < length && (text[p] == '\0' || text[p] == '\r' || text[p] == '\n')) ++p;
    *position = p;
}

void skip_word(const char* text, int* position, int length, std::string* out)
{
    if (text == nullptr || position == nullptr) return;
    int p = *position;
    if (p < 0 || p >= length) return;
    while (p < length && text[p] == ' ') ++p;
    const int start = p;
    while (p < length && text[p] != ' ' && text[p] != '\r' && text[p] != '\n') ++p;
    // At a line end the word is empty and the position stays put, so a caller stepping through
    // several lines needs skip_line to get past it. Tabs and nulls count as part of a word.
    if (out) out->assign(text + start, p - start);
    *position = p;
}
