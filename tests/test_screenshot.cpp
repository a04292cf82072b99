// Screenshots: the file holds the frame buffer's pixels, and numbering never overwrites old files.
#include <GL/gl.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Files/io_utils.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/Graph/hl_graph.h"
#include "support/gl_context.h"

namespace {

namespace fs = std::filesystem;

// Draws into an OpenGL frame buffer, saves screenshots to a folder of their own and reads the
// files back as raw bytes. SetUp points base_folder at that folder and puts the shared counter at
// -1, so the first number follows from what the folder holds: 0 when it is empty, 8 when a 7 is
// there.
class Screenshot : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        dir_ = fs::temp_directory_path() / ("astrelle_shot_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        base_folder = dir_.string() + "/";
        screenshot_count = -1;
    }
    void TearDown() override {
        base_folder = "./";
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    // A file that does not exist gives an empty vector, so the size checks catch it.
    std::vector<char> file(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path dir_;
};

TEST_F(Screenshot, FilePixelsEqualTheFramebuffer) {
    OGL_fill_rect(45, 1, 10, 20, 300, 200);
    OGL_fill_rect(47, 1, 700, 500, 100, 100);
    OGL_draw_string(43, 50, 700, "Astrelle 123", NO_WRAP, FONT_PROPORTIONAL);
    const auto frame = gl().read_rgb(0, 0, 1024, 768);
    OGL_screenshot();
    const auto bytes = file("screenshot_0.bmp");
    // 54 header bytes plus 1024 x 768 x 3 = 2359296 pixel bytes; a row of 3072 bytes divides by 4
    // and needs no padding.
    ASSERT_EQ(bytes.size(), 2359350u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]) | static_cast<unsigned char>(bytes[3]) << 8 |
                  static_cast<unsigned char>(bytes[4]) << 16,
              2359350u);
    std::size_t differing = 0;
    // Both sides begin with the bottom row, so only the channels differ: the file stores blue
    // first, hence 2 - ch.
    for (std::size_t i = 0; i < 1024u * 768u; ++i)
        for (int ch = 0; ch < 3; ++ch)
            if (static_cast<unsigned char>(bytes[54 + i * 3 + (2 - ch)]) != frame[i * 3 + ch]) ++differing;
    EXPECT_EQ(differing, 0u);
}

TEST_F(Screenshot, NumberingContinuesAfterTheHighestExistingFile) {
    std::ofstream(dir_ / "screenshot_7.bmp") << "old";
    std::ofstream(dir_ / "screenshot_x.bmp") << "not a number";
    OGL_screenshot();
    OGL_screenshot();
    EXPECT_TRUE(fs::exists(dir_ / "screenshot_8.bmp"));
    EXPECT_TRUE(fs::exists(dir_ / "screenshot_9.bmp"));
    EXPECT_EQ(file("screenshot_7.bmp").size(), 3u);
}

}  // namespace
