// Laying out the run folder's resource tree from the shipped files: missing files and files still
// as an earlier build left them are laid out; a file the player changed is kept, with the shipped
// version beside it as "<name>.new" and one line of build output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/e2e_program.h"

namespace {
namespace fs = std::filesystem;

using e2e::read_text_file;

void write(const fs::path& p, const std::string& text) { e2e::write_text_file(p, text); }
std::string read(const fs::path& p) { return read_text_file(p); }

class ResourceTree : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("astrelle_tree_" + std::to_string(::getpid()));
        fs::remove_all(root);
        stage = root / "shipped" / "Astrelle Resources";
        run = root / "run" / "Astrelle Resources";
        manifest = root / "run" / ".resource_manifest";
    }
    void TearDown() override { fs::remove_all(root); }

    // One build's lay-out step; its output.
    std::string lay_out() {
        const std::string command = std::string("'") + ASTRELLE_CMAKE + "' '-DSTAGE=" + stage.string() + "' '-DRES=" +
                                    run.string() + "' '-DMANIFEST=" + manifest.string() + "' -P '" +
                                    ASTRELLE_SOURCE_DIR + "/scripts/make_tree.cmake' 2>&1";
        std::string output;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, p)) output += buffer;
            EXPECT_EQ(pclose(p), 0) << output;
        }
        return output;
    }
    static int lines(const std::string& text) {
        int n = 0;
        for (char c : text) n += c == '\n';
        return n;
    }

    fs::path root, stage, run, manifest;
};

TEST_F(ResourceTree, ShippedFilesReplaceOnlyWhatAnEarlierBuildLaidOut) {
    const std::string hornet = "spaceships/hornet.spa", region = "regions/default.reg";
    write(stage / hornet, "shipped hornet 1");
    write(stage / region, "shipped region 1");
    write(stage / "bitmaps/ship/body side.bmp", "picture 1");  // paths with spaces
    write(stage / "bitmaps/skycolors/Earth/sky.bmp", "sky 1");  // a folder the tree does not make
    EXPECT_EQ(lay_out().find("Kept"), std::string::npos);
    EXPECT_EQ(read(run / "bitmaps/skycolors/Earth/sky.bmp"), "sky 1");
    EXPECT_EQ(read(run / hornet), "shipped hornet 1");
    EXPECT_EQ(read(run / "bitmaps/ship/body side.bmp"), "picture 1");
    EXPECT_TRUE(fs::is_directory(run / "Preferences"));

    // An update: untouched files follow the new shipped versions.
    write(stage / hornet, "shipped hornet 2");
    write(stage / "bitmaps/ship/body side.bmp", "picture 2");
    EXPECT_EQ(lay_out().find("Kept"), std::string::npos);
    EXPECT_EQ(read(run / hornet), "shipped hornet 2");
    EXPECT_EQ(read(run / "bitmaps/ship/body side.bmp"), "picture 2");

    // The player saves a design over the shipped hornet; the next update keeps it.
    write(run / hornet, "the player's hornet");
    write(stage / hornet, "shipped hornet 3");
    const std::string output = lay_out();
    EXPECT_EQ(read(run / hornet), "the player's hornet");
    EXPECT_EQ(read(run / (hornet + ".new")), "shipped hornet 3");
    EXPECT_EQ(lines(output), 1) << output;
    EXPECT_NE(output.find("hornet.spa.new"), std::string::npos) << output;
    EXPECT_EQ(read(run / region), "shipped region 1");
    // Nothing new shipped: the player's file stays and nothing more is said.
    EXPECT_EQ(lay_out(), "");
    EXPECT_EQ(read(run / hornet), "the player's hornet");

    // A removed file is laid out again; a player's file equal to the shipped one needs no ".new".
    fs::remove(run / region);
    write(run / hornet, "shipped hornet 3");
    lay_out();
    EXPECT_EQ(read(run / region), "shipped region 1");
    EXPECT_FALSE(fs::exists(run / (hornet + ".new")));
    write(stage / hornet, "shipped hornet 4");
    lay_out();
    EXPECT_EQ(read(run / hornet), "shipped hornet 4");
}

// A tree laid out before the manifest was kept: a ship file that differs may be the player's
// design and is kept; the other files are the earlier build's and are brought up to date.
TEST_F(ResourceTree, WithoutAManifestOnlyShipFilesAreKept) {
    write(stage / "spaceships/agamemnon.spa", "shipped warship 2");
    write(stage / "bitmaps/interface.png", "sheet 2");
    write(run / "spaceships/agamemnon.spa", "a design of the player's");
    write(run / "bitmaps/interface.png", "sheet 1");
    const std::string output = lay_out();
    EXPECT_EQ(read(run / "spaceships/agamemnon.spa"), "a design of the player's");
    EXPECT_EQ(read(run / "spaceships/agamemnon.spa.new"), "shipped warship 2");
    EXPECT_EQ(read(run / "bitmaps/interface.png"), "sheet 2");
    EXPECT_EQ(lines(output), 1) << output;
}

}  // namespace
