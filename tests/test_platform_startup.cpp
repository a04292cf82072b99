// Start-up's steps that need no window: panel geometry from the window size, the resolution file's
// size corrections, and the OpenGL capability flags and report.
#include <utility>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Common/Files/io_prefs.h"
#include "Common/GenC/hl_mnw.h"

namespace fs = std::filesystem;

namespace {
// A window size with the offsets and logical edges expected for it. The bottom edge has no field
// because the test expects 0 for every size.
struct GeometryCase {
    int width, height;
    float x_offset, y_offset;
    float left, right, top;
};

class PanelGeometry : public ::testing::TestWithParam<GeometryCase> {};

// Spare width is split evenly between the sides, while spare height all goes above. So x_offset is
// (width - 1024) / 2, left is its negative, right is width - x_offset, y_offset is height - 768
// and top is the full height.
TEST_P(PanelGeometry, CentresTheLogicalScreenOnTheBottomEdge) {
    const GeometryCase& c = GetParam();
    set_panel_geometry(c.width, c.height);
    EXPECT_FLOAT_EQ(screen_setup[7], 1.0f);
    EXPECT_FLOAT_EQ(screen_setup[5], c.x_offset);
    EXPECT_FLOAT_EQ(screen_setup[6], c.y_offset);
    EXPECT_FLOAT_EQ(screen_setup[8], c.left);
    EXPECT_FLOAT_EQ(screen_setup[9], 0.0f);
    EXPECT_FLOAT_EQ(screen_setup[10], c.right);
    EXPECT_FLOAT_EQ(screen_setup[11], c.top);
}

// For 1600 by 900 the spare width is 576, giving an offset of 288, a left edge of -288 and a right
// edge of 1600 - 288 = 1312; the spare height is 900 - 768 = 132.
INSTANTIATE_TEST_SUITE_P(Sizes, PanelGeometry,
                         ::testing::Values(GeometryCase{1024, 768, 0, 0, 0, 1024, 768},
                                           GeometryCase{1280, 1024, 128, 256, -128, 1152, 1024},
                                           GeometryCase{1600, 900, 288, 132, -288, 1312, 900}));

// The complete text of a resolution file and the window size that must stand in xwin_size after it
// is read.
struct ResolutionCase {
    const char* text;
    int width, height;
};

class ResolutionFile : public ::testing::TestWithParam<ResolutionCase> {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string. The
        // unique folder keeps runs side by side from sharing a file.
        std::string pattern = (fs::temp_directory_path() / "astrelle-res-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        // These entries are global, so they are set again for each case and values left by an
        // earlier one cannot carry over.
        screen_setup[1] = 1024;
        screen_setup[2] = 768;
        screen_setup[3] = 32;
        screen_setup[4] = 1;
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_P(ResolutionFile, SizeIsReadOrCorrected) {
    const fs::path file = folder / "res.prf";
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before io_prefs opens it.
    std::ofstream(file) << GetParam().text;
    io_prefs(PREFS_RESOLUTION, io_read, file.string());
    EXPECT_EQ(xwin_size[0], GetParam().width);
    EXPECT_EQ(xwin_size[1], GetParam().height);
}

// The first file is taken as it stands. The second asks for 800 by 600 and comes back as 1024 by
// 768. The third differs from the first only in its version number, 759, and that alone is enough
// for its size to be replaced.
INSTANTIATE_TEST_SUITE_P(
    Files, ResolutionFile,
    ::testing::Values(
        ResolutionCase{"I\n760 version\n  1280  1024    32     1     0     1    0.020000    0.020000", 1280, 1024},
        ResolutionCase{"I\n760 version\n   800   600    32     1     0     1    0.020000    0.020000", 1024, 768},
        ResolutionCase{"I\n759 version\n  1280  1024    32     1     0     1    0.020000    0.020000", 1024, 768}));

TEST(GlCapabilities, FlagsComeFromTheVersionAndExtensionStrings) {
    gl_capabilities caps;
    caps.version = "2.1 Mesa 22.3.6";
    caps.extensions = "GL_ARB_multitexture GL_EXT_texture_env_add_more GL_NV_fog_distance";
    compute_gl_flags(caps);
    EXPECT_EQ(caps.found_opengl_12, 0);  // only 1.2 to 1.5 count
    EXPECT_EQ(caps.found_clamp_SGI, 0);
    EXPECT_EQ(caps.found_clamp_ARB, 0);
    EXPECT_EQ(caps.found_mul_tex, 1);
    EXPECT_EQ(caps.found_env_add, 1);  // a longer name that begins with the tested one counts
    EXPECT_EQ(caps.found_dis_fog, 1);

    // The same object is used again on purpose: found_mul_tex was 1 and must drop to 0, so
    // compute_gl_flags has to reset flags as well as set them.
    caps.version = "1.4.0";
    caps.extensions = "GL_SGIS_texture_edge_clamp";
    compute_gl_flags(caps);
    EXPECT_EQ(caps.found_opengl_12, 1);
    EXPECT_EQ(caps.found_clamp_SGI, 1);
    EXPECT_EQ(caps.found_mul_tex, 0);
}

// Names are compared whole here, unlike found_env_add above. When both extensions are listed the
// EXT one wins in either order, and a null list counts as an empty one.
TEST(GlCapabilities, SwapIntervalRequestFollowsTheGlxExtensions) {
    struct swap_case {
        const char* extensions;
        int kind;
    };
    const swap_case cases[] = {
        {nullptr, SWAP_CONTROL_NONE},
        {"", SWAP_CONTROL_NONE},
        {"GLX_ARB_multisample GLX_EXT_visual_info", SWAP_CONTROL_NONE},
        {"GLX_MESA_swap_control", SWAP_CONTROL_MESA},
        {"GLX_EXT_swap_control GLX_MESA_swap_control", SWAP_CONTROL_EXT},
        {"GLX_MESA_swap_control GLX_EXT_swap_control ", SWAP_CONTROL_EXT},
        // A longer name that merely begins with the one asked for offers nothing.
        {"GLX_EXT_swap_control_tear", SWAP_CONTROL_NONE},
        {"GLX_SGI_swap_control GLX_EXT_swap_control_tear GLX_MESA_swap_control", SWAP_CONTROL_MESA},
    };
    // The message replaces a null list with a word, because streaming a null char pointer is
    // undefined.
    for (const swap_case& c : cases)
        EXPECT_EQ(swap_control_kind(c.extensions), c.kind) << (c.extensions ? c.extensions : "(none)");
}

// This differs from found_opengl_12, which covers 1.2 to 1.5 only: "2.1 Mesa 22.3.6" gives 0 there
// and 1 here. Text with no version number gives 0.
TEST(GlCapabilities, EdgeClampIsCoreFromVersionOnePointTwo) {
    const std::pair<const char*, int> cases[] = {
        {"1.1 Mesa", 0}, {"1.2", 1}, {"1.5.0 NVIDIA", 1}, {"2.1 Mesa 22.3.6", 1},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 1}, {"", 0}, {"garbage", 0},
    };
    for (const auto& [version, expected] : cases) EXPECT_EQ(version_has_edge_clamp(version), expected) << version;
}

TEST(GlCapabilities, ReportHasItsExactLabels) {
    gl_capabilities caps;
    caps.vendor = "V";
    caps.renderer = "R";
    caps.version = "1.5";
    caps.extensions = "GL_EXT_texture_edge_clamp";
    // Fills the found_ flags from the two strings, so it must run before the report is written.
    // GL_EXT_texture_edge_clamp sets found_clamp_ARB, not found_clamp_SGI.
    compute_gl_flags(caps);
    // These three limits are set by hand, with different values, so that two swapped lines in the
    // report would show.
    caps.tex_units = 4;
    caps.iso_filtering = 16;
    caps.texture_size = 2048;
    std::ostringstream out;
    write_gl_report(out, caps);
    EXPECT_EQ(out.str(),
              "OpenGL Situation:\n"
              "OpenGL Vendor    :V\n"
              "OpenGL Render    :R\n"
              "OpenGL Version   :1.5\n"
              "OpenGL Extensions:GL_EXT_texture_edge_clamp\n"
              "found_opengl_12  :1\n"
              "found_clamp_SGI  :0\n"
              "found_clamp_ARB  :1\n"
              "found_mul_tex    :0\n"
              "found_env_add    :0\n"
              "found_dis_fog    :0\n"
              "num_tex_units    :4\n"
              "max_iso_filtering:16\n"
              "max texture size :2048\n");
}
}  // namespace
