// Bounded copies, the token and line readers on the shared read stream, the number converter and
// the in-memory line stepping.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "Common/Files/io_utils.h"
#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenH/hl_string.h"

namespace fs = std::filesystem;

namespace {

// Puts the given bytes on the current read stream, as a reader would see a body.
class ReadStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Turns a fatal alert into a CorvaneException, which catch_fatal can hand back to the
        // test.
        fatal_alerts_throw = true;
        // Seed and test name together keep the folders of different tests in one run apart.
        folder = fs::temp_directory_path() /
                 ("astrelle_string_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // The stream is shared and outlives the test, so it is closed before its file is deleted,
        // and its error flags are cleared for the next user.
        current_read_stream().close();
        current_read_stream().clear();
        // Line-end mode and binary marks are globals as well; left set, they would change how the
        // next test reads.
        read_two_char_eol = 0;
        read_stream_binary.fill(0);
        fs::remove_all(folder);
        fatal_alerts_throw = false;
    }
    void load(const std::string& bytes, bool binary = false)
    {
        const fs::path file = folder / "input.txt";
        // The temporary stream is destroyed at the end of this statement, so the bytes are on disk
        // before the file is opened for reading. Binary mode keeps \r\n and \n as given on every
        // platform.
        std::ofstream(file, std::ios::binary) << bytes;
        std::ifstream& s = current_read_stream();
        s.close();
        // Closing a stream that has no open file sets its fail flag, so the clear has to follow
        // the close.
        s.clear();
        s.open(file, std::ios::binary);
        read_stream_binary[read_stream_index] = binary ? 1 : 0;
        ASSERT_TRUE(s.good());
    }
    std::string rest()
    {
        std::string r;
        // Reads across line ends up to a zero byte or the end of the file; the inputs checked with
        // it hold no zero byte.
        std::getline(current_read_stream(), r, '\0');
        return r;
    }
    fs::path folder;
};

CorvaneException catch_fatal(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CorvaneException& e) {
        return e;
    }
    // Records the failure without ending the test; the caller then compares against an empty
    // exception.
    ADD_FAILURE() << "no fatal alert";
    return CorvaneException();
}

TEST(BoundedCopy, TextOf499CharactersIsCopiedWhole)
{
    fatal_alerts_throw = true;
    // 499 characters and the terminator fill the buffer of 500 exactly.
    const std::string text(499, 'x');
    char buffer[capacity::text_buffer];
    strcpy_checked(text, buffer);
    EXPECT_EQ(std::string(buffer), text);
    // Wiped between the two overloads, so the second check cannot pass on what the first one left.
    std::memset(buffer, 0, sizeof buffer);
    strcpy_checked(text.c_str(), buffer);
    EXPECT_EQ(std::string(buffer), text);
    fatal_alerts_throw = false;
}

TEST(BoundedCopy, TextOf500CharactersIsTheFatalAlertAndCopiesNothing)
{
    fatal_alerts_throw = true;
    const std::string text(500, 'y');
    char buffer[capacity::text_buffer] = "old";
    for (const auto& copy : std::vector<std::function<void()>>{
             [&] { strcpy_checked(text, buffer); },
             [&] { strcpy_checked(text.c_str(), buffer); },
         }) {
        const CorvaneException e = catch_fatal(copy);
        EXPECT_EQ(e.line1, "String too long!");
        EXPECT_EQ(e.line2, "I can not repeat this entire string or I will overflow the alert procedure!");
        EXPECT_EQ(e.line3, "Here is the first part of the string, though:");
        EXPECT_EQ(e.line4, text);
        EXPECT_STREQ(e.file, "Common/GenH/hl_string");
        EXPECT_EQ(e.line, 29);
        // The old text is still there, so the length is checked before the first character is
        // written.
        EXPECT_STREQ(buffer, "old");
    }
    fatal_alerts_throw = false;
}

TEST(BoundedCopy, NullSourceLeavesTheBufferAndEmptySourceEmptiesIt)
{
    char buffer[capacity::text_buffer] = "kept";
    // A null source returns without touching the buffer, while the empty string below writes its
    // terminator over the first character.
    strcpy_checked(static_cast<const char*>(nullptr), buffer);
    EXPECT_STREQ(buffer, "kept");
    strcpy_checked("", buffer);
    EXPECT_STREQ(buffer, "");
}

TEST(BoundedCopy, AppendingPastTheBufferIsTheFatalAlert)
{
    fatal_alerts_throw = true;
    char buffer[capacity::text_buffer];
    strcpy_checked(std::string(400, 'a'), buffer);
    strcat_checked(buffer, std::string(99, 'b').c_str());
    EXPECT_EQ(std::strlen(buffer), 499u);
    // 400 + 99 characters leave room for the terminator alone, so one more character is refused
    // and the text stays at 499.
    const CorvaneException e = catch_fatal([&] { strcat_checked(buffer, "c"); });
    EXPECT_EQ(e.line1, "String too long!");
    EXPECT_EQ(std::strlen(buffer), 499u);
    fatal_alerts_throw = false;
}

struct TokenCase {
    const char* input;
    // With fixed_count 0 this includes the terminator, so 4 keeps "abc". With fixed_count 1 it is
    // the number of characters to gather across separators, so 4 turns "CO MM" into "COMM" with
    // the terminator after it.
    int max;
    int fixed_count;
    const char* token;
    // 1 when a separator ended the token or the fixed count was reached, 0 when the stream ran out
    // first, even if characters were stored.
    int result;
    const char* left;  // what the stream holds afterwards
};

TEST_F(ReadStreamTest, ReadTokenCases)
{
    const std::vector<TokenCase> cases = {
        {",,  abc,def", 500, 0, "abc", 1, "def"},
        {"CO MM", 4, 1, "COMM", 1, ""},
        {"\t\r\nword\nnext", 500, 0, "word", 1, "next"},
        {"abcdefgh ij", 4, 0, "abc", 1, "ij"},  // the rest of a long token is dropped
        {"abc", 500, 0, "abc", 0, ""},          // a token that ends at the end of the file
        {" ,\n", 500, 0, "", 0, ""},
        {"A,B", 4, 1, "AB", 0, ""},             // too few characters: the stream runs out
    };
    for (const TokenCase& c : cases) {
        load(c.input);
        char buffer[capacity::text_buffer + 1];
        // Filled with a visible character, so a missing terminator is not hidden by zeros.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(read_token(buffer, c.max, c.fixed_count), c.result) << c.input;
        EXPECT_STREQ(buffer, c.token) << c.input;
        // A token that ran into the end of the file leaves the stream failed, and rest() would
        // then read nothing.
        current_read_stream().clear();
        EXPECT_EQ(rest(), c.left) << c.input;
    }
}

TEST_F(ReadStreamTest, ReadFieldKeepsAtMostLengthMinusTwo)
{
    load(std::string(499, 'L') + "\nsecond\n");
    char buffer[capacity::text_buffer];
    EXPECT_EQ(read_field(buffer, capacity::text_buffer, 0), 0);
    // 500 - 2 = 498 characters are kept. The 499th is dropped together with the line end, so the
    // next call starts on "second".
    EXPECT_EQ(std::string(buffer), std::string(498, 'L'));
    read_field(buffer, capacity::text_buffer, 0);
    EXPECT_STREQ(buffer, "second");
}

TEST_F(ReadStreamTest, ReadFieldAtTheEndOfTheFileKeepsEveryCharacter)
{
    load("  \tlast line");
    char buffer[capacity::text_buffer];
    read_field(buffer, capacity::text_buffer, 0);
    // Leading blanks and tabs are passed over, and the last letter survives although no line end
    // follows it.
    EXPECT_STREQ(buffer, "last line");
}

TEST_F(ReadStreamTest, ReadFieldWithTwoCharacterLineEnds)
{
    load("one\r\ntwo\r\n");
    read_two_char_eol = 1;
    char buffer[capacity::text_buffer];
    read_field(buffer, capacity::text_buffer, 0);
    EXPECT_STREQ(buffer, "one");
    // Both characters of the line end are gone, so the next read starts on the first letter of
    // "two".
    EXPECT_EQ(current_read_stream().peek(), 't');
    read_field(buffer, capacity::text_buffer, 0);
    EXPECT_STREQ(buffer, "two");
}

TEST_F(ReadStreamTest, UnevenLineEndsNeverEatTheNextLine)
{
    load("one\ntwo\r\nthree\n");
    // The flag promises two characters, but the first line ends in one. A reader that dropped two
    // bytes blindly would return "wo" for the second line.
    read_two_char_eol = 1;
    char buffer[capacity::text_buffer];
    for (const char* expected : {"one", "two", "three"}) {
        read_field(buffer, capacity::text_buffer, 0);
        EXPECT_STREQ(buffer, expected);
    }
}

TEST_F(ReadStreamTest, ReadFieldCommaSwitch)
{
    load("a b,c\n");
    char buffer[capacity::text_buffer];
    // With the last argument 1 a comma ends the field and the result 1 reports it; 0 means the
    // line end came first. With the argument 0 the comma is ordinary text.
    EXPECT_EQ(read_field(buffer, capacity::text_buffer, 1), 1);
    EXPECT_STREQ(buffer, "a b");
    EXPECT_EQ(read_field(buffer, capacity::text_buffer, 1), 0);
    EXPECT_STREQ(buffer, "c");
    load("a b,c\n");
    EXPECT_EQ(read_field(buffer, capacity::text_buffer, 0), 0);
    EXPECT_STREQ(buffer, "a b,c");
}

TEST_F(ReadStreamTest, ReadFieldOnABinaryStreamTakesRawBytes)
{
    // The explicit length of 8 keeps the zero byte and what follows it in the string.
    load(std::string("ab\n\0cdef", 8), true);
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(read_field(buffer, 6, 0), 0);
    EXPECT_EQ(std::string(buffer, 6), std::string("ab\n\0cd", 6));
    // Exactly six bytes are stored, with no terminator and no stop at the newline or the zero.
    EXPECT_EQ(buffer[6], '#');
}

TEST_F(ReadStreamTest, FileScanOkOnAFailedReadIsFatalExceptForPrefs)
{
    load("x");
    EXPECT_EQ(file_scan_ok("whatever"), 1);
    int number = 0;
    // "x" is no digit, so the extraction sets the fail flag that file_scan_ok looks at.
    current_read_stream() >> number;  // not a number: the stream fails
    const CorvaneException e = catch_fatal([] { file_scan_ok("./Astrelle Resources/regions/bad.reg"); });
    EXPECT_EQ(e.line1, "File-scanning error!");
    EXPECT_EQ(e.line2, "");
    EXPECT_EQ(e.line3, "file:");
    EXPECT_EQ(e.line4, "./Astrelle Resources/regions/bad.reg");
    EXPECT_STREQ(e.file, "Common/GenH/hl_string");
    EXPECT_EQ(e.line, 434);

    // For these two names a failed read returns 0 and closes the stream instead of raising the
    // alert; the fail flag stays set for the caller to see.
    for (const char* quiet : {"prefs", "checklist"}) {
        load("x");
        current_read_stream() >> number;
        EXPECT_EQ(file_scan_ok(quiet), 0);
        EXPECT_FALSE(current_read_stream().is_open());
        EXPECT_TRUE(current_read_stream().fail());
    }
}

TEST_F(ReadStreamTest, IsTokenEndAlsoOnAFailedStream)
{
    load("");
    for (char c : {'\t', '\n', '\r', ' ', ','}) EXPECT_EQ(is_token_end(&c), 1) << int(c);
    const char letter = 'q';
    EXPECT_EQ(is_token_end(&letter), 0);
    // Reading at the end of the file fails the stream, and from then on even a letter counts as a
    // token end, which lets a reading loop stop.
    current_read_stream().get();
    EXPECT_EQ(is_token_end(&letter), 1);
}

TEST(StringToInt, Cases)
{
    // -1 is the answer for bad text, so the text "-1" cannot be told from an error. Nine digits
    // are accepted and ten refused, even though 1234567890 would fit an int. A sign counts only in
    // front of digits.
    const std::vector<std::pair<const char*, int>> cases = {
        {"760", 760},     {"49000", 49000}, {"0", 0},           {"007", 7},
        {"123456789", 123456789},           {"1234567890", -1}, {"", -1},
        {"12a", -1},      {" 12", -1},      {"-1", -1},         {"+5", 5},
        {"-5", -5},       {"-760", -760},   {"5-", -1},         {"1+2", -1},
        {"--5", -1},      {"+", -1},        {"-", -1},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(string_to_int(text), value) << '"' << text << '"';
}

TEST(StringToInt, IsNumberString)
{
    // Checks the characters alone, not their order: this text passes, while string_to_int refuses
    // a sign after a digit.
    EXPECT_EQ(is_number_string("+-0123456789"), 1);
    EXPECT_EQ(is_number_string("12.5"), 0);
    EXPECT_EQ(is_number_string("1 2"), 0);
}

TEST(SkipLineAndWord, StepThroughAHeaderInMemory)
{
    const std::string text = "I\r\n\r\n  760 version\nbody";
    const int length = static_cast<int>(text.size());
    int p = 0;
    std::string out;
    // The position moves from 0 to 5, past both line ends. skip_word then passes the two blanks
    // and stops at 10, right behind "760"; the next skip_line drops the blank and lands at 19, on
    // "body".
    skip_line(text.data(), &p, length, &out);
    EXPECT_EQ(out, "I");
    EXPECT_EQ(text[p], ' ');  // empty lines are passed too
    skip_word(text.data(), &p, length, &out);
    EXPECT_EQ(out, "760");
    EXPECT_EQ(text[p], ' ');
    skip_line(text.data(), &p, length, &out);
    EXPECT_EQ(out, "version");
    EXPECT_EQ(text.substr(p), "body");
    skip_line(text.data(), &p, length, nullptr);
    EXPECT_EQ(p, length);
    // At the end of the text neither call moves the position or writes to the output.
    out = "unchanged";
    skip_line(text.data(), &p, length, &out);
    skip_word(text.data(), &p, length, &out);
    EXPECT_EQ(p, length);
    EXPECT_EQ(out, "unchanged");
}

TEST(SkipLineAndWord, NeverReadPastTheGivenLength)
{
    const char text[] = {'a', 'b', 'c', 'd'};  // no terminator
    int p = 0;
    std::string out;
    // The length of 3 is the only bound here: the fourth letter is neither a separator nor a
    // terminator, yet it must stay unread.
    skip_word(text, &p, 3, &out);
    EXPECT_EQ(out, "abc");
    EXPECT_EQ(p, 3);
    p = 0;
    skip_line(text, &p, 2, &out);
    EXPECT_EQ(out, "ab");
    EXPECT_EQ(p, 2);
}

}  // namespace
