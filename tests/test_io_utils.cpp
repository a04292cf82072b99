// Resource paths and the case fix, file headers on the shared streams, the safe save and mapped
// files with their in-memory header check.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Files/io_utils.h"
#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenH/hl_string.h"

namespace fs = std::filesystem;

namespace {

// Checks how resource paths become native ones, how files are opened by their header, how a save
// replaces its target, and how a mapped file's header is checked in memory. Reading and writing go
// through one shared stream each, so a save is closed or abandoned before the next begins. The
// fixture gives a test its own folder and makes fatal alerts throw, and catch_fatal hands the
// exception back for its lines to be compared. slurp reads a file whole through a stream of its
// own, so a save is judged by its bytes.
std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the action and returns the alert it threw. If nothing is thrown, the test is marked as
// failed and an empty exception comes back, so the caller's comparisons still run. Alerts arrive
// here as exceptions because SetUp sets fatal_alerts_throw; other exception types pass through.
CorvaneException catch_fatal(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CorvaneException& e) {
        return e;
    }
    ADD_FAILURE() << "no fatal alert";
    return CorvaneException();
}

// A fresh folder per test; paths are written the program's way, with ':' separators.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fatal_alerts_throw = true;
        // Process number and test name together keep parallel runs apart. The folder is removed
        // first in case an earlier run with the same number left it behind.
        dir = fs::temp_directory_path() /
              ("astrelle_io_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // A test stopped by an assert may leave a save open or the read stream at its end. Closing
        // does not clear the error flags, so clear() is needed as well.
        abandon_write();
        current_read_stream().close();
        current_read_stream().clear();
        // A test may have made the folder read-only, and nothing can be deleted from a folder
        // without write permission.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
        fatal_alerts_throw = false;
    }
    void put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // dir/name written with ':' in place of every separator after the folder itself.
    std::string resource(const std::string& name) const { return dir.string() + ":" + name; }
    std::string native(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

// ---- Paths -------------------------------------------------------------------------------------

TEST_F(FilesTest, LastComponentTakesTheFolderLetterCase)
{
    fs::create_directories(dir / "spaceships");
    put("spaceships/hornet.spa", "x");
    std::string path = resource("spaceships:HORNET.SPA");
    convert_path(path);
    EXPECT_EQ(path, native("spaceships/hornet.spa"));
}

TEST_F(FilesTest, ExactCaseMatchWinsOverOtherCaseMatches)
{
    put("Ship.spa", "a");
    put("SHIP.spa", "b");
    put("ship.SPA", "c");
    for (const char* name : {"Ship.spa", "SHIP.spa", "ship.SPA"}) {
        std::string path = resource(name);
        convert_path(path);
        EXPECT_EQ(path, native(name));
    }
    std::string path = resource("ship.spa");
    convert_path(path);
    // No file matches exactly and three match apart from case. The order in which a folder lists
    // its files is not defined, so each of the three passes.
    const std::string fixed = fs::path(path).filename().string();
    EXPECT_TRUE(fixed == "Ship.spa" || fixed == "SHIP.spa" || fixed == "ship.SPA") << fixed;
}

TEST_F(FilesTest, PathConversionWithoutAMatch)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {resource("regions:Missing.REG"), native("regions/Missing.REG")},  // folder missing too
        {resource("Missing.REG"), native("Missing.REG")},
        {resource("spaceships:"), native("spaceships/")},                 // a folder: no case fix
        {dir.string() + "\\a\\b.txt", native("a/b.txt")},
        {"C:\\x:y", "C:/x/y"},                                            // the first two stay
    };
    for (Case c : cases) {
        convert_path(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

TEST_F(FilesTest, RelativeResourcePathsFromTheFolderTable)
{
    fs::create_directories(dir / "Astrelle Resources" / "spaceships");
    put("Astrelle Resources/spaceships/Hornet.spa", "x");
    // The table holds paths relative to the working folder, so the test moves there and back. The
    // checks below are EXPECTs, so a mismatch does not skip the return.
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    build_folder_table();
    EXPECT_EQ(base_folder, "./");
    EXPECT_EQ(dialog_folder, "./");
    EXPECT_EQ(main_prefs_path, "./Astrelle Resources:Preferences:Astrelle.prf");
    EXPECT_EQ(resolution_prefs_path, "./Astrelle Resources:Preferences:Astrelle Resolution.prf");
    EXPECT_EQ(text_folder, "./Astrelle Resources:text:");
    EXPECT_EQ(folder_table[28], text_folder);
    std::string path = spaceships_folder + "HORNET.SPA";
    convert_path(path);
    EXPECT_EQ(path, "./Astrelle Resources/spaceships/Hornet.spa");
    std::string prefs = main_prefs_path;
    convert_path(prefs);
    EXPECT_EQ(prefs, "./Astrelle Resources/Preferences/Astrelle.prf");
    fs::current_path(old);
}

TEST_F(FilesTest, APathOf500CharactersIsTooLong)
{
    // 2 + 498 = 500 characters are refused and the string keeps its length; 2 + 497 = 499 pass.
    std::string path = "./" + std::string(498, 'p');
    const CorvaneException e = catch_fatal([&] { convert_path(path); });
    EXPECT_EQ(e.line1, "String too long!");
    EXPECT_EQ(path.size(), 500u);
    std::string fits = "./" + std::string(497, 'p');
    convert_path(fits);
    EXPECT_EQ(fits.size(), 499u);
}

TEST(SetExtension, Cases)
{
    struct Case {
        const char* name;
        int type;
        const char* out;
    };
    // A name longer than four characters loses its last four, dot or not, and then gets the type's
    // extension if there is one: "abcde" is cut to "a" and becomes "a.SPA", while "x.bmp1" becomes
    // "x.". Four characters or fewer are kept, so "abcd" becomes "abcd.REG".
    const std::vector<Case> cases = {
        {"abcde", 13, "a.SPA"},   {"abcd", 14, "abcd.REG"},      {"ab", 15, "ab.WAV"},
        {"pic.png", 16, "pic.BMP"}, {"hornet.spa", 0, "hornet"}, {"x.bmp1", 1, "x."},
        {"abcd", 0, "abcd"},      {"prefs.prf", 21, "prefs"},    {"", 13, ".SPA"},
    };
    for (const Case& c : cases) {
        std::string name = c.name;
        set_extension(name, c.type);
        EXPECT_EQ(name, c.out) << c.name << " " << c.type;
    }
}

TEST(FileTypes, BinaryCodes)
{
    for (int t = 0; t <= 25; ++t) {
        const bool binary = t == 3 || t == 4 || t == 11 || t == 12 || t == 13 || t == 16 || t == 17 || t == 21;
        EXPECT_EQ(file_type_is_binary(t), binary ? 1 : 0) << t;
    }
}

// ---- Reading headers ---------------------------------------------------------------------------

struct HeaderCase {
    const char* label;
    std::string bytes;
    int file_type;
    int version;
    int accepted;
    // Compared for accepted files alone: 1 when the marker line ends in CR LF, 0 for a lone CR or
    // LF.
    int two_char_eol;
    const char* tail;  // version_line_tail after an accepted text file
    const char* body;  // what is left to read
};

TEST_F(FilesTest, HeaderAcceptanceAndRefusal)
{
    // Version 0 means no version line is expected, so the body starts right after the marker line.
    // A marker letter counts only when nothing but blanks follows it on its line: "I" with a blank
    // and a tab passes, "If only" does not. Binary headers are one marker byte and a 4-byte
    // version, and the explicit string lengths keep their zero bytes.
    const std::vector<HeaderCase> cases = {
        {"LF", "I\n760 version\nbody", 0, 760, 1, 0, "version", "body"},
        {"CRLF", "I\r\n760 version\r\nbody", 0, 760, 1, 1, "version", "body"},
        {"CR", "I\r760 version\rbody", 0, 760, 1, 0, "version", "body"},
        {"marker A", "A\n1 version\nHOOP", 14, 1, 1, 0, "version", "HOOP"},
        {"blanks after the marker", "I \t\r\n1 version\r\nHOOP", 14, 1, 1, 1, "version", "HOOP"},
        {"blanks before the version", "I\n  1   version\nX", 0, 1, 1, 0, "version", "X"},
        {"no version wanted, LF", "I\nbody", 0, 0, 1, 0, nullptr, "body"},
        {"no version wanted, CRLF", "I\r\nbody", 0, 0, 1, 1, nullptr, "body"},
        {"no marker", "X\n760 version\n", 0, 760, 0, 0, nullptr, nullptr},
        {"marker letter is only the start of a line", "If only\n760 version\n", 0, 760, 0, 0, nullptr, nullptr},
        {"other version", "I\n759 version\n", 0, 760, 0, 0, nullptr, nullptr},
        {"binary file read as text", std::string("i\x02\0\0\0", 5), 0, 2, 0, 0, nullptr, nullptr},
        {"empty file", "", 0, 1, 0, 0, nullptr, nullptr},
        {"binary, bad marker", std::string("x\x02\0\0\0", 5), 13, 2, 0, 0, nullptr, nullptr},
        {"binary, other version", std::string("i\x03\0\0\0", 5), 13, 2, 0, 0, nullptr, nullptr},
    };
    for (const HeaderCase& c : cases) {
        put("file", c.bytes);
        std::string path = native("file");
        // Values the open does not produce here, so a case shows whether it set them or left them
        // alone.
        read_two_char_eol = 7;
        version_line_tail = "before";
        EXPECT_EQ(open_for_read(path, c.file_type, c.version, 0), c.accepted) << c.label;
        if (!c.accepted) continue;
        EXPECT_EQ(read_two_char_eol, c.two_char_eol) << c.label;
        EXPECT_EQ(version_line_tail, c.tail ? c.tail : "before") << c.label;
        std::string rest;
        std::getline(current_read_stream(), rest, '\0');
        EXPECT_EQ(rest, c.body) << c.label;
    }
    // Even with the alert flag set, a missing file or a folder gives 0 and no alert; a thrown one
    // would fail the test.
    std::string missing = native("missing.txt");
    EXPECT_EQ(open_for_read(missing, 0, 1, 1), 0);
    std::string folder = dir.string();
    EXPECT_EQ(open_for_read(folder, FILE_TYPE_SHIP, SHIP_FILE_VERSION, 1), 0);
    EXPECT_EQ(open_for_read(folder, FILE_TYPE_ANY, 1, 1), 0);
}

TEST_F(FilesTest, BigEndianBinaryHeaderSwapsTheBody)
{
    // Marker "a" stands for big-endian: 00 00 00 02 is version 2 and 00 00 01 02 is 0x0102 once
    // swapped. The little-endian file below holds the same numbers with their bytes reversed and
    // must turn the swap off again.
    put("ship.spa", std::string("a\0\0\0\x02\0\0\x01\x02", 9));
    std::string path = native("ship.spa");
    read_swap_bytes = 0;
    ASSERT_EQ(open_for_read(path, FILE_TYPE_SHIP, SHIP_FILE_VERSION, 0), 1);
    EXPECT_EQ(read_swap_bytes, 1);
    EXPECT_EQ(read_stream_binary[0], 1);
    EXPECT_EQ(read_binary_int(), 0x0102);

    put("little.spa", std::string("i\x02\0\0\0\x02\x01\0\0", 9));
    path = native("little.spa");
    ASSERT_EQ(open_for_read(path, FILE_TYPE_SHIP, SHIP_FILE_VERSION, 0), 1);
    EXPECT_EQ(read_swap_bytes, 0);
    EXPECT_EQ(read_binary_int(), 0x0102);

    // A text file leaves the byte order of the last binary file alone.
    read_swap_bytes = 1;
    put("region.reg", "I\n1 version\n");
    path = native("region.reg");
    ASSERT_EQ(open_for_read(path, FILE_TYPE_REGION, 1, 0), 1);
    EXPECT_EQ(read_swap_bytes, 1);
    EXPECT_EQ(read_stream_binary[0], 0);
}

TEST_F(FilesTest, OpenForReadConvertsTheCallersPath)
{
    put("default.reg", "I\n1 version\n");
    std::string path = resource("DEFAULT.REG");
    ASSERT_EQ(open_for_read(path, FILE_TYPE_REGION, REGION_FILE_VERSION, 0), 1);
    EXPECT_EQ(path, native("default.reg"));
}

TEST_F(FilesTest, WrongVersionWithTheAlertFlagIsFatal)
{
    put("menus.txt", "I\n2 version\n");
    std::string path = native("menus.txt");
    const CorvaneException e = catch_fatal([&] { open_for_read(path, FILE_TYPE_ANY, LANGUAGE_FILE_VERSION, 1); });
    EXPECT_EQ(e.line1, "The following file is the wrong version for this version of Astrelle:");
    EXPECT_EQ(e.line2, path);
    EXPECT_EQ(e.line3, "Throw that file away.");
    EXPECT_EQ(e.line4,
              "You may have to re-install Astrelle from the CD into a new folder, and throw away this folder, if "
              "you cannot update or delete this file.");
    EXPECT_STREQ(e.file, "Common/Files/io_utils");
}

TEST_F(FilesTest, UnreadableVersionIsTheFileScanningError)
{
    // A version that cannot be read is fatal even with the alert flag at 0, unlike a readable but
    // different one. The cases are a word before the number, no version line, a number too large
    // for a 32-bit int, and one byte where a binary version needs four.
    const std::vector<std::pair<std::string, int>> cases = {
        {"I\nversion 760\n", 0},
        {"I\n", 0},
        {"I\n99999999999 version\n", 0},
        {std::string("i\x02", 2), FILE_TYPE_SHIP},
    };
    for (const auto& [bytes, type] : cases) {
        put("bad", bytes);
        std::string path = native("bad");
        const CorvaneException e = catch_fatal([&] { open_for_read(path, type, 2, 0); });
        EXPECT_EQ(e.line1, "File-scanning error!");
        EXPECT_EQ(e.line3, "file:");
        EXPECT_EQ(e.line4, path);
    }
}

// ---- Writing -----------------------------------------------------------------------------------

TEST_F(FilesTest, BinarySaveLowerCasesTheExtensionAndReadsBack)
{
    std::string path = resource("X.SPA");
    ASSERT_EQ(open_for_write(path, FILE_TYPE_SHIP, SHIP_FILE_VERSION), 1);
    EXPECT_EQ(path, native("X.spa"));
    write_binary_int(-2);
    write_binary_float(1.5f);
    ASSERT_EQ(close_for_write(), 1);
    // 13 bytes: the marker, the version 2, then -2 as fe ff ff ff and 1.5, which is 0x3fc00000,
    // the numbers low byte first.
    EXPECT_EQ(slurp(dir / "X.spa"), std::string("i\x02\0\0\0\xfe\xff\xff\xff\0\0\xc0\x3f", 13));
    EXPECT_FALSE(fs::exists(dir / "X.spa.tmp"));

    ASSERT_EQ(open_for_read(path, FILE_TYPE_SHIP, SHIP_FILE_VERSION, 0), 1);
    EXPECT_EQ(read_binary_int(), -2);
    EXPECT_EQ(read_binary_float(), 1.5f);
}

TEST_F(FilesTest, TextSaveWritesTheHeaderAndFixedPointNumbers)
{
    std::string path = native("Astrelle Resolution.prf");
    ASSERT_EQ(open_for_write(path, FILE_TYPE_ANY, PREFS_FILE_VERSION), 1);
    EXPECT_EQ(write_binary, 0);
    // The open has already written the header and set the stream to fixed notation with six
    // decimals, so 0.5 comes out as 0.500000.
    write_stream << 1024 << "\n" << 0.5f << "\n";
    ASSERT_EQ(close_for_write(), 1);
    EXPECT_EQ(slurp(path), "I\n760 version\n1024\n0.500000\n");
    ASSERT_EQ(open_for_read(path, FILE_TYPE_ANY, PREFS_FILE_VERSION, 0), 1);
    EXPECT_EQ(version_line_tail, "version");
}

TEST_F(FilesTest, NothingReachesTheTargetBeforeTheWriteIsComplete)
{
    put("ship.spa", "old ship");
    std::string path = native("ship.spa");
    ASSERT_EQ(open_for_write(path, FILE_TYPE_SHIP, SHIP_FILE_VERSION), 1);
    write_binary_int(1);
    // Flushed so that the bytes have left the buffer; the target still holds the old ship because
    // they went to the .tmp file beside it.
    write_stream.flush();
    EXPECT_EQ(slurp(dir / "ship.spa"), "old ship");
    abandon_write();  // the writer gave up
    EXPECT_EQ(slurp(dir / "ship.spa"), "old ship");
    EXPECT_FALSE(fs::exists(dir / "ship.spa.tmp"));
}

TEST_F(FilesTest, AFailedSaveKeepsThePreviousFileWhole)
{
    // The temporary file cannot be created: a folder stands in its place.
    put("ship.spa", "old ship");
    fs::create_directory(dir / "ship.spa.tmp");
    std::string path = native("ship.spa");
    EXPECT_EQ(open_for_write(path, FILE_TYPE_SHIP, SHIP_FILE_VERSION), 0);
    EXPECT_EQ(close_for_write(), 0);
    EXPECT_EQ(slurp(dir / "ship.spa"), "old ship");

    // The folder to save into does not exist.
    std::string nowhere = resource("no folder:ship.spa");
    EXPECT_EQ(open_for_write(nowhere, FILE_TYPE_SHIP, SHIP_FILE_VERSION), 0);
    EXPECT_FALSE(fs::exists(dir / "no folder"));

    // No file named at all.
    for (std::string none : {std::string(""), resource("spaceships:")}) {
        EXPECT_EQ(open_for_write(none, FILE_TYPE_SHIP, SHIP_FILE_VERSION), 0);
    }
    EXPECT_FALSE(fs::exists(".tmp"));

    // The final rename fails: a folder holding a file stands where the file would go.
    fs::create_directories(dir / "taken" / "inside");
    std::string taken = native("taken");
    // The open succeeds because the temporary file has the free name taken.tmp. The rename then
    // fails, as a file cannot replace a folder, and the temporary file must be gone afterwards.
    ASSERT_EQ(open_for_write(taken, FILE_TYPE_SHIP, SHIP_FILE_VERSION), 1);
    write_binary_int(5);
    EXPECT_EQ(close_for_write(), 0);
    EXPECT_TRUE(fs::is_directory(dir / "taken" / "inside"));
    EXPECT_FALSE(fs::exists(dir / "taken.tmp"));
}

TEST_F(FilesTest, AReadOnlyFileIsNotReplaced)
{
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not bind the superuser";
    put("ship.spa", "old ship");
    // Renaming over a file needs write permission on the folder alone, so the refusal has to come
    // from the file's own permission bits.
    fs::permissions(dir / "ship.spa", fs::perms::owner_read);
    std::string path = native("ship.spa");
    EXPECT_EQ(open_for_write(path, FILE_TYPE_SHIP, SHIP_FILE_VERSION), 0);
    EXPECT_EQ(slurp(dir / "ship.spa"), "old ship");
    // Now the file may be written but the folder may not, so no temporary file can be made in it.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(dir / "ship.spa", fs::perms::owner_all);
    EXPECT_EQ(open_for_write(path, FILE_TYPE_SHIP, SHIP_FILE_VERSION), 0);  // read-only folder
    EXPECT_EQ(slurp(dir / "ship.spa"), "old ship");
}

// ---- Mapped files ------------------------------------------------------------------------------

struct MemoryCase {
    const char* label;
    std::string bytes;
    int file_type;
    const char* version;
    int accepted;
    int position;
};

TEST_F(FilesTest, CheckVersionInMemory)
{
    // Text positions count the header's bytes: the marker line is 2 and "760 version" with its
    // newline 12, giving 14, and two CR bytes more give 16. A refused version leaves 2, the start
    // of its line; a bad marker leaves 0. Binary cases give 5 even for a file of 2 bytes, so the
    // position is of use only after acceptance.
    const std::vector<MemoryCase> cases = {
        {"binary little-endian", std::string("i\x02\0\0\0body", 9), 13, "2", 1, 5},
        {"binary big-endian", std::string("a\0\0\0\x02", 5), 13, "2", 1, 5},
        {"binary other version", std::string("i\x03\0\0\0", 5), 13, "2", 0, 5},
        {"binary bad marker", std::string("x\x02\0\0\0", 5), 13, "2", 0, 5},
        {"binary too short for a version", std::string("i\x02", 2), 13, "2", 0, 5},
        {"text", "I\n760 version\nrest", 0, "760", 1, 14},
        {"text CRLF", "A\r\n760 version\r\nrest", 0, "760", 1, 16},
        {"text other version", "I\n759 version\n", 0, "760", 0, 2},
        {"text bad marker", "Z\n760 version\n", 0, "760", 0, 0},
        {"text cut short", "I\n7", 0, "760", 0, 2},
        {"not ours", "BM\x01\x02", 16, "NOT Corvane", 1, 0},
    };
    for (const MemoryCase& c : cases) {
        put("m", c.bytes);
        char* bytes = nullptr;
        mapped_file file(native("m"), &bytes);
        ASSERT_NE(bytes, nullptr) << c.label;
        int position = -1;
        int length = -1;
        EXPECT_EQ(check_version_in_memory(c.file_type, file, bytes, &position, &length, c.version), c.accepted)
            << c.label;
        EXPECT_EQ(length, static_cast<int>(c.bytes.size())) << c.label;
        EXPECT_EQ(position, c.position) << c.label;
    }
}

TEST_F(FilesTest, CheckVersionInMemoryTakesTheCaption)
{
    put("c", "I\n1 Flight Plan\nrest");
    char* bytes = nullptr;
    mapped_file file(native("c"), &bytes);
    int position = 0;
    int length = 0;
    // The caption table is global: the entry is emptied before, so an old text cannot pass, and
    // again at the end, so none is left for other tests. For this type the rest of the version
    // line, "Flight Plan", is the caption.
    type_captions[0].clear();
    ASSERT_EQ(check_version_in_memory(FILE_TYPE_CAPTION_A, file, bytes, &position, &length, "1"), 1);
    EXPECT_EQ(type_captions[0], "Flight Plan");
    type_captions[0].clear();
}

TEST_F(FilesTest, MappedFileEdgeCases)
{
    // A value other than null, never read through, which shows that the constructor itself sets
    // the pointer to null.
    char* bytes = reinterpret_cast<char*>(1);
    {
        mapped_file missing(native("missing"), &bytes);
        EXPECT_EQ(bytes, nullptr);
        int position = 3;
        int length = 3;
        // "NOT Corvane" skips the header check for a mapped file, but here nothing is mapped, so
        // the answer is 0 and both outputs are set to zero.
        EXPECT_EQ(check_version_in_memory(0, missing, bytes, &position, &length, "NOT Corvane"), 0);
        EXPECT_EQ(position, 0);
        EXPECT_EQ(length, 0);
    }
    put("empty", "");
    mapped_file empty(native("empty"), &bytes);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(empty.begin, empty.end);

    mapped_file folder(dir.string(), &bytes);
    EXPECT_EQ(bytes, nullptr);

    mapped_file none("", &bytes);
    EXPECT_EQ(bytes, nullptr);
    put("a", "abc");
    put("b", "defgh");
    char* first = none.map_file(native("a"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(none.begin, none.end), "abc");
    // The same object can be given another file. begin and end then span the new one, and the
    // pointer from the first mapping is not used again.
    none.map_file(native("b"));
    EXPECT_EQ(std::string(none.begin, none.end), "defgh");
}

}  // namespace
