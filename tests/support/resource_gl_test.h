// A drawing test that runs in the build's resource tree, with the folder table, the constant
// tables and the colour table filled, as start-up leaves them.
#pragma once

#include <cstring>
#include <filesystem>

#include "Astrelle/app_state.h"
#include "Astrelle/init.h"
#include "Astrelle/init_resources.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/init_world.h"
#include "Common/GenC/hl_mnw.h"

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

// A drawing test of ship models: the textures loaded, the world tables and every ship cleared.
class ShipDrawingTest : public ResourceGlTest {
protected:
    static void SetUpTestSuite() {
        ResourceGlTest::SetUpTestSuite();
        last_texture_option = -99;  // a new context holds no textures yet
    }

    void SetUp() override {
        ResourceGlTest::SetUp();
        if (IsSkipped()) return;
        init_resources(RES_TEXTURES);
        std::memset(ships, 0, sizeof ships);
        clear_world_tables();
        clear_world();
        time_step = 0.02f;
        sim_time = 0;
        scatter_distance = 1000;
    }
};

// A drawing test of whole flight frames: stars and textures loaded, the camera's time step set, the
// first frame and the key help behind.
class FlightSceneTest : public ResourceGlTest {
protected:
    static void SetUpTestSuite() {
        ResourceGlTest::SetUpTestSuite();
        last_texture_option = -99;  // a new context holds no textures yet
    }

    void SetUp() override {
        ResourceGlTest::SetUp();
        if (IsSkipped()) return;
        init_resources(RES_STARS);
        init_resources(RES_TEXTURES);
        time_step = 0.02f;
        first_frame = 0;
        key_help_on = 0;
    }
};
