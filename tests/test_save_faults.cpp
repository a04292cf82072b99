// Saves under faults: a saving process killed at random moments, a full disk and a read-only folder
// for every writer (ship file, both preference files, "Data.out", screenshots). Each time the files
// are the old ones or the new ones, whole, as the program's own readers see them. The disk cases run
// on a small tmpfs mounted for the test (read-only by a remount), so they run as root too; they skip
// where mounting is not permitted.
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_dataout.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/JoyNetSoundHard/hl_io_step.h"
#include "sim_fixture.h"
#include "support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

// Two distinct sets of saved values; which one a file holds is read back through the loaders.
struct Saved {
    ShipDesign design;
    int width;
    int ship_count;
    float scatter;
};

class SaveFaults : public SimTest {
protected:
    fs::path dir;
    bool mounted = false;
    Saved versions[2];

    void SetUp() override {
        SimTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("astrelle_save_faults_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        build_folder_table();
        strcpy_checked((dir / "ship.spa").string(), ship_file_paths[0]);
        main_prefs_path = (dir / "main.prf").string();
        resolution_prefs_path = (dir / "resolution.prf").string();
        for (int v = 0; v < 2; ++v) {
            small_design(versions[v].design);
            versions[v].design.torpedo_count = 10 + v;
            versions[v].design.empty_mass = 10000.0f + 500.0f * static_cast<float>(v);
            check_ship_design(versions[v].design);
            versions[v].width = 1100 + 100 * v;
            versions[v].ship_count = 3 + v;
            versions[v].scatter = 1000.0f + 250.0f * static_cast<float>(v);
        }
    }
    void TearDown() override {
        if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        data_out_file.close();
        data_out_file.clear();
        SimTest::TearDown();
    }

    // A tmpfs of the given size over the test folder; false where mounting is not permitted.
    bool mount_small_disk(const std::string& size) {
        mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
        strcpy_checked((dir / "ship.spa").string(), ship_file_paths[0]);
        return mounted;
    }
    void make_read_only() { ASSERT_EQ(::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0); }
    // Fills what the disk has left.
    void fill_disk() {
        std::ofstream filler(dir / "filler", std::ios::binary);
        const std::vector<char> block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {}
    }

    void apply(int v) {
        ship_designs[0] = versions[v].design;
        screen_setup[1] = static_cast<float>(versions[v].width);
        ship_count = versions[v].ship_count;
        scatter_distance = versions[v].scatter;
    }

public:
    int save_ship() { return ship_file_io(SHIP_FILE_SAVE, 0); }
    int save_resolution() { return io_prefs(PREFS_RESOLUTION, io_write, resolution_prefs_path); }
    int save_main() { return io_prefs(PREFS_MAIN, io_write, main_prefs_path); }

    // Which version each reader sees: 0 or 1, -1 for anything else (unreadable, cut, mixed).
    int ship_seen() {
        std::memset(&ship_designs[0], 0, sizeof(ShipDesign));
        if (ship_file_io(SHIP_FILE_LOAD, 0) != 1 || design_from_shared_default[0]) return -1;
        if (std::string(ship_file_paths[0]) != (dir / "ship.spa").string()) return -1;
        for (int v = 0; v < 2; ++v) {
            ShipDesign expected = versions[v].design;
            expected.byte_order_flag = 0;
            if (std::memcmp(&expected, &ship_designs[0], sizeof expected) == 0) return v;
        }
        return -1;
    }
    int resolution_seen() {
        screen_setup[1] = 0;
        if (io_prefs(PREFS_RESOLUTION, io_read, resolution_prefs_path) != 1) return -1;
        for (int v = 0; v < 2; ++v)
            if (xwin_size[0] == versions[v].width) return v;
        return -1;
    }
    int main_seen() {
        if (!fs::exists(main_prefs_path) || fs::file_size(main_prefs_path) != main_prefs_file_bytes) return -1;
        ship_count = 0;
        if (io_prefs(PREFS_MAIN, io_read, main_prefs_path) != 1) return -1;
        for (int v = 0; v < 2; ++v)
            if (ship_count == versions[v].ship_count && scatter_distance == versions[v].scatter) return v;
        return -1;
    }
protected:
    // Files in the folder other than the writers' own and the filler: left-over temporary files.
    std::set<std::string> strays() {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            const bool picture = name.rfind("screenshot_", 0) == 0 && name.size() > 4 &&
                                 name.compare(name.size() - 4, 4, ".bmp") == 0;
            if (name != "ship.spa" && name != "main.prf" && name != "resolution.prf" && name != "filler" &&
                name != "Data.out" && !picture)
                out.insert(name);
        }
        return out;
    }
};

// A child saves the three files and a screenshot in a loop, alternating the versions, and is killed
// at random. The temporary file a kill leaves is removed by the next start-up's clean-up.
TEST_F(SaveFaults, KilledSavesLeaveTheOldFileOrTheNewOneWhole) {
    apply(0);
    ASSERT_EQ(save_ship() & save_resolution() & save_main(), 1);
    const std::string picture = (dir / "screenshot_0.bmp").string();
    constexpr int picture_side = 256;
    ASSERT_TRUE(OGL_write_bmp(picture, picture_side, picture_side));
    std::mt19937 random(20261219);
    std::uniform_int_distribution<int> pause_us(0, 4000);
    int caught_mid_save = 0;
    for (int kill_no = 0; kill_no < 100; ++kill_no) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int v = 1;; v = 1 - v) {
                apply(v);
                if (!(save_ship() & save_resolution() & save_main())) ::_exit(3);
                if (!OGL_write_bmp(picture, picture_side, picture_side)) ::_exit(4);
            }
        }
        ::usleep(static_cast<useconds_t>(pause_us(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself, status " << status;
        caught_mid_save += !strays().empty();
        SCOPED_TRACE(testing::Message() << "kill " << kill_no);
        ASSERT_NE(ship_seen(), -1);
        ASSERT_NE(resolution_seen(), -1);
        ASSERT_NE(main_seen(), -1);
        ASSERT_EQ(fs::file_size(picture), 54u + picture_side * picture_side * 3u);
        remove_stale_temporaries(dir.string());
        ASSERT_EQ(strays(), std::set<std::string>{});
    }
    // Some kills must have cut a save short, or the loop has tested nothing.
    EXPECT_GT(caught_mid_save, 0);
    RecordProperty("kills_during_a_write", caught_mid_save);
}

// The start-up's clean-up takes only this program's own temporaries that no save holds: those of a
// save in progress (here held by this process, as another run's would be) and files of other names
// stay; a symbolic link is not followed.
TEST_F(SaveFaults, StartUpCleanUpRemovesOnlyTheTemporariesNoSaveHolds) {
    const std::vector<std::string> stale = {"main.prf.tmp", "ship.spa.tmp", "screenshot_12.bmp.tmp"};
    const std::vector<std::string> kept = {"notes.tmp", "screenshot_x.bmp.tmp", "main.prf", ".prf.tmp"};
    for (const auto& name : stale) std::ofstream(dir / name) << "cut short";
    for (const auto& name : kept) std::ofstream(dir / name) << "not a temporary of a save";
    std::ofstream(dir / "elsewhere.prf") << "the link's target";
    fs::create_symlink(dir / "elsewhere.prf", dir / "link.prf.tmp");
    const std::string held = (dir / "resolution.prf.tmp").string();
    const temp_file_lock lock(held);
    ASSERT_TRUE(lock.held());

    EXPECT_EQ(remove_stale_temporaries(dir.string()), 3);
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(dir / "elsewhere.prf"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.prf.tmp"));
    // A save of the same file meanwhile waits for the lock and then fails without touching the
    // other run's temporary (nor its own target).
    apply(0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(save_resolution(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fs::exists(held));
    EXPECT_FALSE(fs::exists(resolution_prefs_path));
}

// A save into a folder of the game's tree that is missing (a player deleted Preferences to start
// afresh) makes the folder again; a path outside the tree (absolute, or climbing out with "..") does
// not get folders made for it, and its save fails as before.
TEST_F(SaveFaults, SavesMakeTheMissingFoldersOfTheTreeOnly) {
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    main_prefs_path = "./Astrelle Resources:Preferences:Astrelle.prf";
    resolution_prefs_path = "./Astrelle Resources:Preferences:Astrelle Resolution.prf";
    strcpy_checked("./Astrelle Resources:spaceships:mine:mybird.spa", ship_file_paths[0]);
    apply(1);
    EXPECT_EQ(save_main(), 1);
    EXPECT_EQ(save_resolution(), 1);
    EXPECT_EQ(save_ship(), 1);
    EXPECT_TRUE(OGL_write_bmp("./shots/screenshot_0.bmp", 64, 64));
    main_prefs_path = "./Astrelle Resources/Preferences/Astrelle.prf";
    resolution_prefs_path = "./Astrelle Resources/Preferences/Astrelle Resolution.prf";
    EXPECT_EQ(main_seen(), 1);
    EXPECT_EQ(resolution_seen(), 1);
    EXPECT_TRUE(fs::is_regular_file(dir / "Astrelle Resources/spaceships/mine/mybird.spa"));
    EXPECT_TRUE(fs::is_regular_file(dir / "shots/screenshot_0.bmp"));

    fs::create_directories(dir / "inner");
    fs::current_path(dir / "inner");
    for (const std::string& path : {std::string("../outside/Astrelle.prf"), (dir / "absolute/Astrelle.prf").string()}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStdout();
        EXPECT_EQ(io_prefs(PREFS_MAIN, io_write, path), 0);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("I could not save the file!"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(dir / "outside"));
    EXPECT_FALSE(fs::exists(dir / "absolute"));
    fs::current_path(before);
}

// Each preference and ship writer on a full disk and in a read-only folder: the save says it failed
// (the return and the notice), the previous file reads as before, and nothing is left beside it.
struct WriterCase {
    const char* name;
    int (SaveFaults::*save)();
    int (SaveFaults::*seen)();
};
const WriterCase writer_cases[] = {
    {"ship file", &SaveFaults::save_ship, &SaveFaults::ship_seen},
    {"resolution file", &SaveFaults::save_resolution, &SaveFaults::resolution_seen},
    {"main preference file", &SaveFaults::save_main, &SaveFaults::main_seen},
};

TEST_F(SaveFaults, FullDiskAndReadOnlyFolderKeepThePreviousFiles) {
    for (const bool read_only : {false, true}) {
        for (const WriterCase& c : writer_cases) {
            SCOPED_TRACE(testing::Message() << c.name << (read_only ? ", read-only folder" : ", full disk"));
            if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
            if (!mount_small_disk("400k")) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
            apply(0);
            ASSERT_EQ((this->*c.save)(), 1);
            if (read_only) {
                make_read_only();
            } else {
                fill_disk();
            }
            apply(1);
            testing::internal::CaptureStdout();
            const int saved = (this->*c.save)();
            const std::string told = testing::internal::GetCapturedStdout();
            EXPECT_EQ(saved, 0);
            EXPECT_NE(told.find("I could not save the file!"), std::string::npos) << told;
            EXPECT_EQ((this->*c.seen)(), 0);
            EXPECT_EQ(strays(), std::set<std::string>{});
        }
    }
}

// A screenshot that cannot be written leaves no picture and no part of one; the earlier one stays.
TEST_F(SaveFaults, ScreenshotOnAFullDiskOrReadOnlyFolderLeavesNoCutPicture) {
    for (const bool read_only : {false, true}) {
        SCOPED_TRACE(read_only ? "read-only folder" : "full disk");
        if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
        if (!mount_small_disk("3m")) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        for (std::size_t i = 0; i < 1024 * 768 * 3; ++i) image_buffer[i] = static_cast<std::uint8_t>(i * 7);
        const std::string first = (dir / "screenshot_0.bmp").string(), second = (dir / "screenshot_1.bmp").string();
        ASSERT_TRUE(OGL_write_bmp(first, 1024, 768));
        const std::vector<unsigned char> before = file_bytes::read(first);
        if (read_only) {
            make_read_only();
        } else {
            fill_disk();
        }
        EXPECT_FALSE(OGL_write_bmp(second, 1024, 768));
        EXPECT_FALSE(fs::exists(second));
        EXPECT_EQ(file_bytes::read(first), before);
        EXPECT_EQ(strays(), std::set<std::string>{});
    }
}

// "Data.out" on a full disk ends at its last whole line and the run goes on; in a read-only folder
// it cannot be created, the rows are dropped, and the file of an earlier run stays as it was.
TEST_F(SaveFaults, DataOutOnAFullDiskEndsOnAWholeLine) {
    if (!mount_small_disk("64k")) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    data_out_path = (dir / "Data.out").string();
    data_out_file.open(data_out_path, std::ios::out | std::ios::trunc);
    data_out_whole_bytes = 0;
    for (int& f : out_dat_disk) f = 0;
    out_dat_disk[0] = out_dat_disk[1] = 1;
    init_out_dat();
    for (int line = 0; line < 20000; ++line) {
        sim_time = line * 0.1;
        write_disk_rows();
    }
    EXPECT_FALSE(data_out_file.good());
    data_out_file.close();
    const std::vector<unsigned char> text = file_bytes::read(data_out_path);
    ASSERT_GT(text.size(), 1000u);
    EXPECT_LT(text.size(), 64u * 1024u);
    EXPECT_EQ(text.back(), '\n');
    // Every value line has the same length as the first: none was cut.
    std::vector<std::size_t> lengths;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') lengths.push_back(i - start), start = i + 1;
    ASSERT_GT(lengths.size(), 10u);
    for (std::size_t i = 3; i < lengths.size(); ++i) ASSERT_EQ(lengths[i], lengths[2]) << "line " << i;
    data_out_path = "Data.out";
    for (int& f : out_dat_disk) f = 0;
}

TEST_F(SaveFaults, DataOutInAReadOnlyFolderIsDroppedAndTheEarlierFileStays) {
    if (!mount_small_disk("64k")) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    data_out_path = (dir / "Data.out").string();
    std::ofstream(data_out_path) << "an earlier run's rows\n";
    make_read_only();
    data_out_file.open(data_out_path, std::ios::out | std::ios::trunc);
    EXPECT_FALSE(data_out_file.is_open());
    for (int& f : out_dat_disk) f = 0;
    out_dat_disk[0] = 1;
    init_out_dat();
    for (int line = 0; line < 100; ++line) write_disk_rows();
    const std::vector<unsigned char> text = file_bytes::read(data_out_path);
    EXPECT_EQ(std::string(text.begin(), text.end()), "an earlier run's rows\n");
    data_out_path = "Data.out";
    for (int& f : out_dat_disk) f = 0;
}

}  // namespace
