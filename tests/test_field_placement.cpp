// The random walk that places asteroid-field members: its indexed overlap test gives exactly the
// placements of a plain scan of every lower slot, for whatever the table holds (other objects, free
// slots holding what they last had, objects moved since), and a crowded field after a wide one loads.
#include <cmath>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Common/GenH/hl_string.h"
#include "sim_fixture.h"

namespace fs = std::filesystem;

namespace {

// What the walk decides for a slot.
struct Placed {
    int kind;
    float radius;
    float pos[3];
    bool operator==(const Placed& o) const {
        return kind == o.kind && std::memcmp(&radius, &o.radius, 4) == 0 && std::memcmp(pos, o.pos, sizeof pos) == 0;
    }
};

std::vector<Placed> snapshot() {
    std::vector<Placed> out;
    out.push_back({world_object_count, 0, {0, 0, 0}});
    for (int s = 0; s < capacity::world_objects; ++s) {
        const WorldObject& o = world_objects[s];
        out.push_back({o.kind, o.radius, {o.pos[0], o.pos[1], o.pos[2]}});
    }
    return out;
}

class FieldPlacement : public SimTest {
protected:
    fs::path file;
    void SetUp() override {
        SimTest::SetUp();
        file = fs::temp_directory_path() / ("astrelle_fields_" + std::to_string(::getpid()) + ".reg");
    }
    void TearDown() override {
        fs::remove(file);
        use_world_index = true;
        SimTest::TearDown();
    }
    void load(const std::string& body) {
        std::ofstream(file) << "I\n1 version\n" << body;
        strcpy_checked(file.string(), region_file_path);
        load_region();
    }
    // Runs the same steps from the same start with the index and with the plain scan; every
    // snapshot taken on the way must agree.
    void expect_same_placements(const std::function<void(std::vector<std::vector<Placed>>&)>& steps) {
        std::vector<std::vector<Placed>> runs[2];
        for (int indexed = 0; indexed < 2; ++indexed) {
            clear_world_tables();
            std::srand(7);
            use_world_index = indexed == 1;
            steps(runs[indexed]);
        }
        ASSERT_EQ(runs[0].size(), runs[1].size());
        for (std::size_t k = 0; k < runs[0].size(); ++k) {
            const auto& a = runs[0][k];
            const auto& b = runs[1][k];
            for (std::size_t s = 0; s < a.size(); ++s)
                ASSERT_TRUE(a[s] == b[s]) << "snapshot " << k << ", slot " << static_cast<long>(s) - 1;
        }
    }
};

TEST_F(FieldPlacement, IndexedWalkPlacesEveryMemberAsThePlainScan) {
    const std::vector<std::string> regions = {
        // A dense field at the origin, where the free slots of a fresh table all lie.
        "FIELD 0 0 0 300 400\n",
        // A tight field after a wide one (the crowded case), smaller than the real one.
        "FIELD 0 0 0 100000 300\nFIELD 0 0 -500000 1 299\n",
        // Fields among hoops, targets, asteroids of every size, a comet and a planet.
        "HOOP 0 0 -400 0 0 0 50\nTARGET 100 0 -800 0 0 0 20\nASTEROID 0 0 -2000 5000\n"
        "ASTEROID 300 300 -2500 1\nCOMET 0 2000 -3000 40\nPLANET 0 0 -9000000 1000000\n"
        "FIELD 0 0 -2000 3000 500\nFIELD 0 2000 -3000 50 200\nFIELD 0 0 0 1 50\n",
        // Sizes up to the float range: boxes reaching everything.
        "ASTEROID 1e30 0 0 3e38\nFIELD 0 0 0 1e6 100\nASTEROID 0 0 0 1e20\nFIELD 5e19 0 0 1e19 100\n",
        // Far out, where single precision is coarse.
        "FIELD 1e12 -1e12 3e15 10 300\n",
    };
    expect_same_placements([&](std::vector<std::vector<Placed>>& shots) {
        // In one run, so that each region's free slots hold what the previous one left there.
        for (const std::string& r : regions) {
            load(r);
            shots.push_back(snapshot());
        }
    });
}

TEST_F(FieldPlacement, ChangesBetweenBuildsAreSeen) {
    expect_same_placements([&](std::vector<std::vector<Placed>>& shots) {
        // Drifting comets among the members, then the world moves and more members are built
        // without a clear.
        load("COMET 0 0 0 200\nFIELD 0 0 0 200 300\n");
        for (int s = 0; s < 101 * 2; s += 2) world_objects[s].vel[0] = 400;
        for (int n = 0; n < 50; ++n) world_step();
        for (int m = 0; m < 100; ++m) build_asteroid(OBJ_FIELD, 0, 0, 0, 0, 0, 0, 150);
        shots.push_back(snapshot());
        // Objects moved and grown by hand and announced, then a hoop built before the next members.
        for (int s = 0; s < 600; s += 3) {
            world_objects[s].pos[1] += 700;
            world_objects[s].radius *= 3;
        }
        world_objects_changed();
        build_hoop(OBJ_HOOP, 0, 0, 0, 0, 0, 0, 400);
        for (int m = 0; m < 100; ++m) build_asteroid(OBJ_FIELD, 0, 500, 0, 0, 0, 0, 150);
        shots.push_back(snapshot());
    });
}

// The region file that froze the start for most of a minute: a wide field, then one of nearly
// 2,500 members a metre apart that fills the table.
TEST_F(FieldPlacement, CrowdedFieldAfterAWideOneLoads) {
    load("FIELD 0 0 0 1000000 2500\nFIELD 0 0 -5000000 1 2499\n");
    EXPECT_EQ(world_object_count, 2 * (2500 + 2499));
    for (int s = 5000; s < world_object_count; s += 2) {
        ASSERT_EQ(world_objects[s].kind, OBJ_ASTEROID);
        // A member walks at most 1,000 steps of up to 1 m per axis from the field's centre.
        EXPECT_LT(std::fabs(world_objects[s].pos[2] + 5e6f), 1001) << s;
    }
}

}  // namespace
