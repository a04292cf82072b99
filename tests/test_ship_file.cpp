// Ship files: the exact layout, round trips, the other byte order, old short files, the fallback to
// "default.spa", the clean-up of bad values and save failures.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "Astrelle/design_fields.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/corvane_exception.h"
#include "Common/GenH/hl_string.h"
#include "sim_fixture.h"

namespace fs = std::filesystem;

namespace {

// Reads the record's w-th 4-byte word as raw bits, whatever type the field has. The copy through
// memcpy avoids reading a float or char field through an integer pointer, and bit patterns compare
// exactly, which a float comparison would not do for NaN or for the two zeros.
std::uint32_t word(const ShipDesign& d, int w) {
    std::uint32_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(&d) + 4 * w, 4);
    return v;
}

// A record with a distinct value in every word that the loader keeps as it is.
void patterned_design(ShipDesign& d) {
    // small_design comes first, so that words of the other classes, codes among them, start from
    // its values; the loop then overwrites the float and reserved words.
    small_design(d);
    auto* w = reinterpret_cast<std::uint32_t*>(&d);
    // Floats run from 0.5 to 244.5 in steps of 0.25, all exact in binary: word 1000 would get 0.5
    // + 23 * 0.25 = 6.25. The float pattern repeats after 977 words. Reserved words carry their
    // own index, so a shifted or swapped one shows at once.
    for (int i = 0; i < design_words; ++i) {
        const int cls = design_word_class(i);
        if (cls == WORD_FLOAT) {
            const float f = 0.5f + static_cast<float>(i % 977) * 0.25f;
            std::memcpy(&w[i], &f, 4);
        } else if (cls == WORD_RESERVED) {
            w[i] = 0xA5000000u + static_cast<std::uint32_t>(i);
        }
    }
    // The remainders keep each value inside what a load accepts, such as 0 to 99 for the spoke
    // count, while neighbouring parts still differ. The tests rely on these numbers: part 7 has
    // type 7, and part 499 is named after its index.
    for (int p = 0; p < capacity::parts; ++p) {
        std::snprintf(d.part_name[p], part_name_length, "part %d of the test ship", p);
        d.part_type[p] = p % 11;
        d.part_spoke_count[p] = p % 100;
        d.part_tunnel[p] = p & 1;
    }
    for (int k = 0; k < capacity::weapons; ++k) d.weapon_type[k] = k % 3;
    d.torpedo_count = 42;
    // The hold must come after the fill, because a pattern value can exceed its field:
    // sas_gain_roll stops at 9.999, for example. Left in, it would be changed by the load and the
    // word-by-word comparison would fail. check_ship_design then works on the held values.
    hold_to_design_fields(d);  // as the designer can make it: a load keeps every word
    check_ship_design(d);
}

// Gives each test an empty folder of its own for ship files and points the program's fallback
// folder at it. A test names a file with set_path, then calls ship_file_io on the same slot;
// bytes_of and write_bytes go round the program's reader and writer to inspect or forge a file.
class ShipFileTest : public SimTest {
protected:
    fs::path dir;
    void SetUp() override {
        SimTest::SetUp();
        // The process number keeps test processes running side by side out of each other's
        // folders; the remove_all clears what an earlier process with the same number may have
        // left.
        dir = fs::temp_directory_path() / ("astrelle_ship_files_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The trailing slash is needed: the fallback's path is this string with "default.spa"
        // appended directly.
        spaceships_folder = dir.string() + "/";
        design_changed = 0;
    }
    void TearDown() override {
        fs::remove_all(dir);
        SimTest::TearDown();
    }
    // strcpy_checked takes the source first and the destination second, the reverse of strcpy.
    void set_path(int slot, const std::string& name) { strcpy_checked((dir / name).string(), ship_file_paths[slot]); }
    // A file that cannot be opened gives an empty vector, so callers check the size before they
    // index into it.
    std::vector<char> bytes_of(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }
    // Replaces the whole file. The stream closes on return, so the bytes are written out before
    // the load that follows.
    void write_bytes(const std::string& name, const std::vector<char>& bytes) {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Saves a design with 7 torpedoes as "default.spa" through slot 9; the 7 is how a test
    // recognises the fallback in another slot. The ASSERT in here ends this helper, not the test
    // that called it.
    void save_default_fallback() {
        small_design(ship_designs[9]);
        ship_designs[9].torpedo_count = 7;
        set_path(9, "default.spa");
        ASSERT_EQ(ship_file_io(SHIP_FILE_SAVE, 9), 1);
    }
};

TEST_F(ShipFileTest, SavedFileHasTheExactLayoutAndEveryWordRoundTrips) {
    patterned_design(ship_designs[0]);
    ship_designs[0].byte_order_flag = 2;  // the save writes 0 in the file and in memory
    set_path(0, "test.spa");
    design_changed = 1;
    ASSERT_EQ(ship_file_io(SHIP_FILE_SAVE, 0), 1);
    EXPECT_EQ(design_changed, 0);
    EXPECT_EQ(ship_designs[0].byte_order_flag, 0);

    const std::vector<char> file = bytes_of("test.spa");
    // A 5-byte header and the record: 5 + 143136 = 143141, where 143136 bytes are 35784 words of
    // 4.
    ASSERT_EQ(file.size(), 143141u);
    // The type byte 'i' goes with a version stored low byte first, here 2. The file of the other
    // byte order in the next test begins with 'a' and has its version high byte first.
    EXPECT_EQ(file[0], 'i');
    EXPECT_EQ(std::vector<char>(file.begin() + 1, file.begin() + 5), (std::vector<char>{2, 0, 0, 0}));
    EXPECT_EQ(std::memcmp(file.data() + 5, &ship_designs[0], sizeof(ShipDesign)), 0);

    // The load goes into another slot, so the comparison sets what came from the file against the
    // saved record and not a record against itself.
    set_path(3, "test.spa");
    design_reload_pending[3] = 1;
    ASSERT_EQ(ship_file_io(SHIP_FILE_LOAD, 3), 1);
    EXPECT_EQ(design_reload_pending[3], 0);
    for (int w = 0; w < design_words; ++w)
        ASSERT_EQ(word(ship_designs[3], w), word(ship_designs[0], w)) << "word " << w;
}

TEST_F(ShipFileTest, FileOfTheOtherByteOrderLoadsWithNamesIntact) {
    patterned_design(ship_designs[0]);
    ShipDesign foreign = ship_designs[0];
    // The mark is set before the swap, so it is stored reversed like the other numbers and reads
    // as 1 once the loader has turned the words round.
    foreign.byte_order_flag = 1;  // a writer of the other byte order marks its records so
    swap_design_words(foreign);
    std::vector<char> file = {'a', 0, 0, 0, 2};
    file.insert(file.end(), reinterpret_cast<char*>(&foreign), reinterpret_cast<char*>(&foreign) + sizeof foreign);
    write_bytes("foreign.spa", file);

    set_path(2, "foreign.spa");
    ASSERT_EQ(ship_file_io(SHIP_FILE_LOAD, 2), 1);
    const ShipDesign& d = ship_designs[2];
    // Text has no byte order: turned round as a number, the word "part" would read "trap". The
    // first and the last part are checked to cover both ends of the name table.
    EXPECT_STREQ(d.part_name[0], "part 0 of the test ship");
    EXPECT_STREQ(d.part_name[499], "part 499 of the test ship");
    // The load leaves the mark at 1 in memory; it is a save that sets it to 0.
    EXPECT_EQ(d.byte_order_flag, 1);
    EXPECT_EQ(d.torpedo_count, 42);
    EXPECT_EQ(d.part_type[7], 7);
    EXPECT_FLOAT_EQ(d.empty_mass, ship_designs[0].empty_mass);
    EXPECT_EQ(word(d, 9000), word(ship_designs[0], 9000));  // reserved words come back as they were
    EXPECT_EQ(std::string(fs::path(ship_file_paths[2]).filename()), "foreign.spa");
}

TEST_F(ShipFileTest, WordZeroOfTwoLoadsWithoutReversal) {
    patterned_design(ship_designs[0]);
    ship_designs[0].byte_order_flag = 0;
    set_path(0, "two.spa");
    ASSERT_EQ(ship_file_io(SHIP_FILE_SAVE, 0), 1);
    std::vector<char> file = bytes_of("two.spa");
    // Byte 5 is the first after the header, the low byte of word zero. It is patched in the file
    // because a save writes 0 there whatever the record holds.
    file[5] = 2;
    write_bytes("two.spa", file);
    set_path(1, "two.spa");
    ship_file_io(SHIP_FILE_LOAD, 1);
    EXPECT_EQ(ship_designs[1].byte_order_flag, 2);
    // With its bytes reversed, 42 would be 0x2A000000, or 704643072, and the load would hold that
    // to 99; an exact 42 shows that the words were taken as they stood.
    EXPECT_EQ(ship_designs[1].torpedo_count, 42);
}

TEST_F(ShipFileTest, ShortFileOfAnOlderLayoutKeepsTheWordsBeyondItsEnd) {
    patterned_design(ship_designs[0]);
    set_path(0, "full.spa");
    ASSERT_EQ(ship_file_io(SHIP_FILE_SAVE, 0), 1);
    std::vector<char> file = bytes_of("full.spa");
    const std::size_t kept_words = 16798;  // up to the part names
    // 5 + 4 * 16798 = 67197 bytes, so the cut falls exactly between two words.
    file.resize(5 + 4 * kept_words);
    write_bytes("old.spa", file);

    // The slot gets values that differ from both the file's and the presets: 5 torpedoes against
    // 42 in the full file, and a mass of 777 and a share of 0.3 against presets of 1. Each
    // expectation below can then tell which of the three sources a value came from.
    ShipDesign& d = ship_designs[4];
    small_design(d);
    d.torpedo_count = 5;
    d.empty_mass = 777;
    d.rotation_share = 0.3f;
    std::strcpy(d.part_name[3], "kept");
    set_path(4, "old.spa");
    ASSERT_EQ(ship_file_io(SHIP_FILE_LOAD, 4), 1);
    EXPECT_EQ(d.part_type[7], 7);  // from the file
    EXPECT_FLOAT_EQ(d.part_loc[1][0], ship_designs[0].part_loc[1][0]);
    EXPECT_EQ(d.torpedo_count, 5);  // beyond the file's end: as it was
    EXPECT_STREQ(d.part_name[3], "kept");
    EXPECT_FLOAT_EQ(d.empty_mass, 1.0f);  // the presets of a load
    EXPECT_FLOAT_EQ(d.rotation_share, 1.0f);
}

// A file is refused when it is missing, has another version or does not start with a known type
// byte. The load still returns 1 in these cases, so the caller learns of the fallback from the
// slot's path, which now names "default.spa".
TEST_F(ShipFileTest, RefusedFilesFallBackToDefaultSpa) {
    save_default_fallback();
    struct Case {
        const char* name;
        std::vector<char> bytes;  // empty: no file at all
    };
    const std::vector<Case> cases = {
        {"missing.spa", {}},
        {"version1.spa", {'i', 1, 0, 0, 0, 0, 0, 0, 0}},
        {"text.spa", {'I', '\n', '2', ' ', 'v', 'e', 'r', '\n'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty()) write_bytes(c.name, c.bytes);
        // Set again for each case, since the fallback of the case before has replaced the slot's
        // path. The torpedo count is zeroed too, so that a 7 can come from this load alone.
        set_path(1, c.name);
        ship_designs[1].torpedo_count = 0;
        ASSERT_EQ(ship_file_io(SHIP_FILE_LOAD, 1), 1);
        EXPECT_EQ(ship_designs[1].torpedo_count, 7);
        EXPECT_EQ(std::string(ship_file_paths[1]), spaceships_folder + "default.spa");
    }
}

TEST_F(ShipFileTest, WithoutAnyFileTheSlotKeepsItsRecordButThePresets) {
    // SetUp made the folder empty, so there is no "default.spa" to fall back to either. The load
    // returns 1 even so: its result does not tell whether a file was read.
    set_path(1, "missing.spa");
    small_design(ship_designs[1]);
    ship_designs[1].torpedo_count = 3;
    ship_designs[1].empty_mass = 500;
    ASSERT_EQ(ship_file_io(SHIP_FILE_LOAD, 1), 1);
    EXPECT_EQ(ship_designs[1].torpedo_count, 3);
    EXPECT_FLOAT_EQ(ship_designs[1].empty_mass, 1.0f);
}

TEST_F(ShipFileTest, LoadedValuesAreMadeSafe) {
    patterned_design(ship_designs[0]);
    // The values are spoilt after patterned_design has held and checked the record, so that its
    // clean-up does not undo them.
    ShipDesign& src = ship_designs[0];
    std::memset(src.part_name[5], 'x', part_name_length);  // no terminator
    src.part_spoke_count[2] = 5000;
    src.part_spoke_count[3] = -4;
    src.torpedo_count = 1000;
    src.weapon_type[4] = 77;
    src.engine_thrust[3] = std::numeric_limits<float>::quiet_NaN();
    src.engine_thrust[4] = 3e38f;  // beyond the designer's thrust field
    src.engine_thrust[6] = -5e6f;
    src.tank_fuel[1] = std::numeric_limits<float>::infinity();
    set_path(0, "bad.spa");
    ASSERT_EQ(ship_file_io(SHIP_FILE_SAVE, 0), 1);
    set_path(5, "bad.spa");
    ship_file_io(SHIP_FILE_LOAD, 5);
    const ShipDesign& d = ship_designs[5];
    // The name is cut to leave room for its terminator in the last byte.
    EXPECT_EQ(std::strlen(d.part_name[5]), static_cast<std::size_t>(part_name_length - 1));
    EXPECT_EQ(d.part_spoke_count[2], 99);
    EXPECT_EQ(d.part_spoke_count[3], 0);
    EXPECT_EQ(d.torpedo_count, 99);
    // An unknown weapon code becomes no weapon; it is not moved to the nearest valid code as a
    // count would be.
    EXPECT_EQ(d.weapon_type[4], WEAPON_NONE);
    EXPECT_EQ(d.engine_thrust[3], 0.0f);
    EXPECT_FLOAT_EQ(d.engine_thrust[4], 9999999999e3f);
    EXPECT_EQ(d.engine_thrust[6], 0.0f);
    // Slot 5 lies between two corrected slots and must come through unchanged.
    EXPECT_EQ(d.engine_thrust[5], src.engine_thrust[5]);
    // Infinite fuel becomes 0 and not some upper limit, unlike the infinite specific impulse in
    // the next test, which is held to 99999.9.
    EXPECT_EQ(d.tank_fuel[1], 0.0f);
    // Finite results here show that the NaN and the infinity did not spread into these values.
    EXPECT_TRUE(std::isfinite(d.inertia_factor[0]) && std::isfinite(d.bounding_radius));
}

// Every value the designer edits comes out of a file within the field that edits it; a value that
// is not a number takes the field's lower limit. A part's fields follow its kind.
TEST_F(ShipFileTest, ValuesOutsideTheDesignersFieldsAreHeldToThem) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One function pointer both plants the bad value in the source record and finds the same field
    // in the loaded one. Each case uses a different word, so all of them share one file and one
    // load.
    struct Case {
        const char* name;
        float* (*word)(ShipDesign&);
        float stored, loaded;
    };
    // Limits are in stored units: a thrust field of ten digits counting kN allows 9999999999e3 N.
    // The lower limit, which NaN takes, is not zero everywhere: -99999 for a view point, 0.01 for
    // the rotation share.
    const Case cases[] = {
        {"empty mass -5 kg", [](ShipDesign& d) { return &d.empty_mass; }, -5, 1},
        {"tank length 1e30 m", [](ShipDesign& d) { return &d.tank_length[0]; }, 1e30f, 99999},
        {"tank radius -1 m", [](ShipDesign& d) { return &d.tank_radius[3]; }, -1, 0},
        {"tank density", [](ShipDesign& d) { return &d.tank_density[0]; }, 2e5f, 99999.9f},
        {"view point NaN", [](ShipDesign& d) { return &d.view_point[1]; }, nan, -99999},
        {"engine location", [](ShipDesign& d) { return &d.engine_loc[12][2]; }, -1e6f, -99999},
        {"specific impulse", [](ShipDesign& d) { return &d.engine_isp[4]; }, inf, 99999.9f},
        {"thrust, whose field counts kN", [](ShipDesign& d) { return &d.engine_thrust[10]; }, 1e20f, 9999999999e3f},
        {"payload, whose field counts Mg", [](ShipDesign& d) { return &d.max_payload; }, 1e20f, 9999999999e3f},
        {"maximum mass", [](ShipDesign& d) { return &d.max_mass; }, -3, 0},
        {"rotation share NaN", [](ShipDesign& d) { return &d.rotation_share; }, nan, 0.01f},
        {"pitch rate NaN", [](ShipDesign& d) { return &d.max_rate_pitch; }, nan, 0},
        {"roll gain", [](ShipDesign& d) { return &d.sas_gain_roll; }, 12, 9.999f},
        {"yaw rate", [](ShipDesign& d) { return &d.max_rate_yaw; }, -4, 0},
        {"main-engine speed", [](ShipDesign& d) { return &d.max_speed_main; }, 20000, 9999},
        {"drift-arrest limit", [](ShipDesign& d) { return &d.drift_arrest_limit_vert; }, 2e5f, 99999},
        {"laser range, signed", [](ShipDesign& d) { return &d.laser_range[2]; }, -2e5f, -99999},
        {"tube length", [](ShipDesign& d) { return &d.tube_length[1]; }, 5000, 999},
        {"weapon heading", [](ShipDesign& d) { return &d.weapon_heading[0]; }, 1e4f, 999},
        {"part pitch", [](ShipDesign& d) { return &d.part_pitch[0]; }, -1e4f, -999},
        {"octo body's width: 5 digits", [](ShipDesign& d) { return &d.part_size[0][0]; }, 5000, 5000},
        {"octo body's taper", [](ShipDesign& d) { return &d.part_lon_taper[0]; }, 12, 9.99f},
        {"wing's width: 4 digits and one decimal", [](ShipDesign& d) { return &d.part_size[1][0]; }, 5000, 999.9f},
        {"wing's length", [](ShipDesign& d) { return &d.part_size[1][2]; }, 5000, 5000},
        {"plain cylinder's radius: 999.9", [](ShipDesign& d) { return &d.part_radius[2]; }, 5000, 999.9f},
        {"single girder's radius: 99999", [](ShipDesign& d) { return &d.part_radius[3]; }, 5000, 5000},
        {"an empty slot: the widest field", [](ShipDesign& d) { return &d.part_radius[9]; }, 1e9f, 99999},
    };
    small_design(ship_designs[0]);
    ShipDesign& src = ship_designs[0];
    // The kinds decide the limits, so the same radius of 5000 is cut to 999.9 on the plain
    // cylinder and kept on the girder.
    src.part_type[1] = PART_WING;
    src.part_type[2] = PART_PLAIN_CYLINDER;
    src.part_type[3] = PART_SINGLE_GIRDER;
    for (const Case& c : cases) *c.word(src) = c.stored;
    src.part_tunnel[4] = -3;
    src.part_dock[0] = 7;
    src.part_spoke_count[4] = -1;
    set_path(0, "outside.spa");
    ASSERT_EQ(ship_file_io(SHIP_FILE_SAVE, 0), 1);
    set_path(5, "outside.spa");
    ship_file_io(SHIP_FILE_LOAD, 5);
    ShipDesign& d = ship_designs[5];
    for (const Case& c : cases) EXPECT_FLOAT_EQ(*c.word(d), c.loaded) << c.name;
    // Any value but 0 counts as on, so -3 becomes 1; clamping it to the range 0 to 1 would have
    // given 0.
    EXPECT_EQ(d.part_tunnel[4], 1);  // a check box is on or off
    EXPECT_EQ(d.part_dock[0], 1);
    EXPECT_EQ(d.part_spoke_count[4], 0);

    // Saved again, the design stays as it was loaded: nothing is left outside a field.
    set_path(5, "again.spa");
    ASSERT_EQ(ship_file_io(SHIP_FILE_SAVE, 5), 1);
    const std::vector<char> again = bytes_of("again.spa");
    ASSERT_EQ(again.size(), 5 + sizeof(ShipDesign));
    // The record is taken from the file's bytes and not through a load, which would hold the
    // values itself and hide one that was saved outside its field. Holding a copy must then change
    // nothing.
    ShipDesign reread;
    std::memcpy(&reread, again.data() + 5, sizeof reread);
    ShipDesign held = reread;
    hold_to_design_fields(held);
    EXPECT_EQ(std::memcmp(&held, &reread, sizeof held), 0);
}

// Unlike counts and measures, a bad engine type, fuel type or engine direction is not replaced by
// a valid one: the load throws, and the alert's first line says which code was wrong.
TEST_F(ShipFileTest, BadCodesInAFileStopTheProgram) {
    struct Case {
        void (*spoil)(ShipDesign&);
        const char* line1;
    };
    const Case cases[] = {
        {[](ShipDesign& d) { d.engine_type[4] = 13; }, "Out of bounds engine type!"},
        {[](ShipDesign& d) { d.engine_type[0] = -1; }, "Out of bounds engine type!"},
        {[](ShipDesign& d) { d.tank_fuel_type[9] = 40; }, "Out of bounds fuel type!"},
        {[](ShipDesign& d) { d.engine_dir[19] = 16; }, "Out of bounds engine dir!"},
    };
    for (const Case& c : cases) {
        small_design(ship_designs[0]);
        c.spoil(ship_designs[0]);
        set_path(0, "spoilt.spa");
        std::string path = ship_file_paths[0];
        // The record is written straight to the stream, without ship_file_io, so the load is the
        // first ship_file_io call to meet the bad code. close_for_write must come before the load,
        // as it finishes the file.
        ASSERT_EQ(open_for_write(path, FILE_TYPE_SHIP, 2), 1);
        write_stream.write(reinterpret_cast<const char*>(&ship_designs[0]), sizeof(ShipDesign));
        ASSERT_EQ(close_for_write(), 1);
        set_path(6, "spoilt.spa");
        try {
            ship_file_io(SHIP_FILE_LOAD, 6);
            // Reached when the load did not throw. This failure does not end the test, so the
            // remaining cases still run.
            ADD_FAILURE() << "no alert for " << c.line1;
        } catch (const CorvaneException& e) {
            EXPECT_EQ(e.line1, c.line1);
            EXPECT_EQ(e.line2, "");
            EXPECT_STREQ(e.file, "init");
        }
    }
}

TEST_F(ShipFileTest, FailedSaveReportsFailureAndKeepsTheChangeFlag) {
    small_design(ship_designs[0]);
    // The path is absolute, and a save makes missing folders just inside the game's own tree, so
    // this one stays missing and the file cannot be created.
    strcpy_checked((dir / "no such folder" / "x.spa").string(), ship_file_paths[0]);
    design_changed = 1;
    EXPECT_EQ(ship_file_io(SHIP_FILE_SAVE, 0), 0);
    // The flag must survive a failed save, or the design would pass for saved while its changes
    // exist in memory alone.
    EXPECT_EQ(design_changed, 1);
}

TEST_F(ShipFileTest, OtherModesDoNothing) {
    set_path(0, "never.spa");
    EXPECT_EQ(ship_file_io(997, 0), 0);
    EXPECT_FALSE(fs::exists(dir / "never.spa"));
}

// The authored ships come from the program's own writer and pass the design check.
TEST_F(ShipFileTest, AuthoredShipFilesLoad) {
    // Points the fallback folder at the shipped files for this test; the next SetUp sets it again.
    // The test just reads from there, and TearDown removes the temporary folder alone.
    spaceships_folder = resource_path("Astrelle Resources/spaceships/");
    for (const char* name : {"hornet.spa", "agamemnon.spa", "default.spa"}) {
        SCOPED_TRACE(name);
        const std::string path = spaceships_folder + name;
        ASSERT_TRUE(fs::exists(path));
        EXPECT_EQ(fs::file_size(path), 143141u);
        // Made by the program's own tools, the ship lies within the designer's fields.
        std::ifstream in(path, std::ios::binary);
        // Skips the header and reads the record raw, since a load would pull stray values into
        // their fields before they could be seen.
        in.seekg(5);
        ShipDesign as_made;
        in.read(reinterpret_cast<char*>(&as_made), sizeof as_made);
        ShipDesign held = as_made;
        hold_to_design_fields(held);
        EXPECT_EQ(std::memcmp(&held, &as_made, sizeof held), 0) << "a value outside its field";
        strcpy_checked(path, ship_file_paths[1]);
        ASSERT_EQ(ship_file_io(SHIP_FILE_LOAD, 1), 1);
        EXPECT_EQ(std::string(ship_file_paths[1]), path);  // no fallback was needed
        const ShipDesign& d = ship_designs[1];
        EXPECT_GT(d.bounding_radius, 1.0f);
        EXPECT_GT(design_fuel_mass(1), 0.0f);
        bool forward_engine = false;
        // A slot counts as an engine when its type is not 0; one such slot thrusting forward is
        // enough.
        for (int j = 0; j < capacity::engine_slots; ++j)
            forward_engine |= d.engine_type[j] != 0 && d.engine_dir[j] == THRUST_MAIN_FORWARD;
        EXPECT_TRUE(forward_engine);
    }
}

}  // namespace
