// A drawing test that runs in the build's resource tree, with the folder table, the constant
// tables and the colour table filled, as start-up leaves them.
#pragma once

#include <filesystem>

#include "Common/Files/io_utils.h"
#include "Common/GenC/constants.h"
#include "Common/Graph/hl_graph.h"
#include "support/gl_context.h"

class ResourceGlTest : public GlTest {
protected:
    static void SetUpTestSuite() {
        GlTest::SetUpTestSuite();
        std::filesystem::current_path(ASTRELLE_RES_ROOT);
    }

    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        gl().reset_frame();
        build_folder_table();
        fill_constant_tables();
        OGL_fill_colour_table();
    }
};
