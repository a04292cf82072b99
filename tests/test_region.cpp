// Region files and random courses.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "Common/GenC/corvane_exception.h"
#include "Common/GenH/hl_string.h"
#include "sim_fixture.h"

namespace fs = std::filesystem;

namespace {

// Writes short region files to a temporary path, loads them with load_region() and checks the
// global object table that results; the last tests fill the same table with build_random_region()
// instead. load() puts a valid header before the body unless told otherwise, and load_fails()
// turns a refusal into the first line of its message. The process id in the file name keeps test
// programs running side by side from overwriting each other's file.
class RegionTest : public SimTest {
protected:
    fs::path file;
    void SetUp() override {
        SimTest::SetUp();
        file = fs::temp_directory_path() / ("astrelle_region_" + std::to_string(::getpid()) + ".reg");
    }
    void TearDown() override {
        fs::remove(file);
        SimTest::TearDown();
    }
    void load(const std::string& body, const std::string& header = "I\n1 version\n") {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before load_region() reads it.
        std::ofstream(file) << header << body;
        strcpy_checked(file.string(), region_file_path);
        load_region();
    }
    std::string load_fails(const std::string& body) {
        try {
            load(body);
        } catch (const CorvaneException& e) {
            // Only the first message line is compared; an empty result means that the load went
            // through, and an exception of another type escapes and fails the test.
            return e.line1;
        }
        return "";
    }
    int count_kind(int kind) {
        int n = 0;
        for (int s = 0; s < world_object_count; ++s) n += world_objects[s].kind == kind;
        return n;
    }
};

TEST_F(RegionTest, RecordsBuildTheirObjects) {
    load("hoop 1 2 3 10 20 30 40 words after the numbers are skipped\n"
         "TARGET 4 5 6 0 0 0 7\n"
         "junk 99 ASTEROID 10 20 30 50\n"
         "Field 0 0 -5000 300 10\n"
         "PLANET 0 0 -900000 100000\n"
         "END\n"
         "HOOP 0 0 0 0 0 0 100\n");
    ASSERT_EQ(world_objects[0].kind, OBJ_HOOP);
    EXPECT_EQ(world_objects[0].pos[1], 2);
    EXPECT_EQ(world_objects[0].angle[2], 30);
    EXPECT_EQ(world_objects[0].radius, 40);
    EXPECT_EQ(world_objects[1].kind, OBJ_TARGET);
    EXPECT_EQ(world_objects[2].kind, OBJ_ASTEROID);  // found after the skipped word and number
    EXPECT_EQ(world_objects[2].radius, 50);
    // Ten rocks come from the field record and one from the asteroid record, which makes 11.
    EXPECT_EQ(count_kind(OBJ_ASTEROID), 11);
    EXPECT_EQ(planet_present, 1);
    EXPECT_EQ(count_kind(OBJ_HOOP), 1);  // nothing after END
}

TEST_F(RegionTest, RatiosScaleFieldsAndSizes) {
    // The first ratio scales how many rocks a field gets, the second how large rocks are: 10 *
    // 0.25 = 2.5 becomes 3, the field of 0 adds none, and the single rock of 50 grows to 100.
    asteroid_ratios[0] = 0.25f;
    asteroid_ratios[1] = 2;
    load("FIELD 0 0 0 100 10\nFIELD 0 0 0 100 0\nASTEROID 1 2 3 50");  // no END, no final line end
    EXPECT_EQ(count_kind(OBJ_ASTEROID), 4);  // ceil(2.5) members, then the asteroid
    EXPECT_EQ(world_objects[world_object_count - 2].radius, 100);
}

TEST_F(RegionTest, CometComesWithItsSwarm) {
    load("COMET 1000 0 0 300\n");
    EXPECT_EQ(world_objects[0].kind, OBJ_COMET);
    EXPECT_EQ(world_objects[0].radius, 300);
    EXPECT_EQ(count_kind(OBJ_ASTEROID), 100);
    // Rock bodies are read from every second slot after the comet's. For a comet of radius 300 the
    // bounds are a tenth to a fifth of it, 30 to 60, and five radii, 1500, to either side along x.
    for (int s = 2; s < world_object_count; s += 2) {
        EXPECT_GE(world_objects[s].radius, 30);
        EXPECT_LE(world_objects[s].radius, 60);
        EXPECT_LE(std::fabs(world_objects[s].pos[0] - 1000), 1500);
    }
    clear_world();
    load("COMET 0 0 0 1\n");  // fragments of a 1 m comet are still at least 1 m
    EXPECT_EQ(count_kind(OBJ_ASTEROID), 100);
}

TEST_F(RegionTest, PlanetAroundTheStartIsNotBuilt) {
    // The planet's centre is 1000 from the start but its radius is 5000, so the start would lie
    // inside. The record is dropped without an error and reading goes on to the hoop.
    load("PLANET 0 0 -1000 5000\nHOOP 0 0 -100 0 0 0 10\n");
    EXPECT_EQ(planet_present, 0);
    EXPECT_EQ(count_kind(OBJ_PLANET), 0);
    EXPECT_EQ(count_kind(OBJ_HOOP), 1);
}

TEST_F(RegionTest, RefusedFilesLeaveAnEmptyWorld) {
    // A hoop stands in the world beforehand, so a count of 0 proves that a refused load empties
    // the table and not merely that it adds nothing.
    build_hoop(OBJ_HOOP, 0, 0, 0, 0, 0, 0, 5);
    // The headers are a wrong version number, a wrong first line, and none at all, where the hoop
    // record stands in the header's place.
    for (const char* header : {"I\n2 version\n", "X\n1 version\n", ""}) {
        load("HOOP 0 0 0 0 0 0 100\n", header);
        EXPECT_EQ(world_object_count, 0) << header;
        EXPECT_EQ(sun_angles[0], 45);
    }
    // A path that cannot be opened is no exception either: the call returns and leaves the world
    // empty.
    strcpy_checked("/no/such/folder/x.reg", region_file_path);
    load_region();
    EXPECT_EQ(world_object_count, 0);
}

TEST_F(RegionTest, BadRecordsStopTheProgram) {
    struct Case {
        std::string body;
        const char* line1;
    };
    // Commas do not separate numbers, a record cut short or holding a word is an error, and a
    // radius of 0.5 is refused. The 600-letter word is too long whether a line end or the end of
    // the file stops it.
    const Case cases[] = {
        {"HOOP 1,2,3,4,5,6,7\n", "File-scanning error!"},
        {"HOOP 1 2 3\n", "File-scanning error!"},
        {"ASTEROID 1 2 3 x\n", "File-scanning error!"},
        // A keyword at the very end of the file has no numbers to read either.
        {"HOOP 0 0 0 0 0 0 100\nHOOP", "File-scanning error!"},
        {"planet", "File-scanning error!"},
        {"HOOP 0 0 0 0 0 0 0.5\n", "Too small an object!"},
        {std::string(600, 'w') + "\n", "String too long!"},
        {std::string(600, 'w'), "String too long!"},
        {"FIELD 0 0 0 100 6000\n", "Too many objects!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 40));
        EXPECT_EQ(load_fails(c.body), c.line1);
    }
    // What is not a keyword ends the file quietly, with or without a line end.
    for (const char* tail : {"junk", "junk 5", "END", "END\n"}) {
        SCOPED_TRACE(tail);
        EXPECT_EQ(load_fails(std::string("HOOP 0 0 0 0 0 0 100\n") + tail), "");
        // One hoop after each pass also shows that a load replaces the previous world; otherwise
        // the count would climb to 4.
        EXPECT_EQ(count_kind(OBJ_HOOP), 1);
    }
}

TEST_F(RegionTest, NumbersBeyondTheFloatRangeAreHeldAtTheLargestFloat) {
    // 1e300 lies far beyond the largest float, about 3.4e38, so each sign is held at its own limit
    // instead of becoming infinite.
    load("HOOP 1e300 -1e300 0 0 0 0 10\n");
    ASSERT_EQ(world_object_count, 1);
    EXPECT_EQ(world_objects[0].pos[0], std::numeric_limits<float>::max());
    EXPECT_EQ(world_objects[0].pos[1], -std::numeric_limits<float>::max());
}

TEST_F(RegionTest, DefaultRegionIsACourseWithoutAPlanet) {
    strcpy_checked(resource_path("Astrelle Resources/regions/default.reg"), region_file_path);
    load_region();
    EXPECT_GE(count_kind(OBJ_HOOP), 20);
    EXPECT_GE(count_kind(OBJ_TARGET), 3);
    EXPECT_GE(count_kind(OBJ_COMET), 1);
    EXPECT_GE(count_kind(OBJ_ASTEROID), 100);
    EXPECT_EQ(planet_present, 0);
    // Nothing sits on the start point.
    for (int s = 0; s < world_object_count; ++s) {
        const WorldObject& o = world_objects[s];
        if (o.kind == 0) continue;
        // The margin grows with the object: one of radius 50 must be more than 1.2 * 50 + 20 = 80
        // from the origin.
        EXPECT_GT(std::sqrt(o.pos[0] * o.pos[0] + o.pos[1] * o.pos[1] + o.pos[2] * o.pos[2]), 1.2f * o.radius + 20) << s;
    }
}

// Every course, many draws, at both ends of the number ratio: always within the table.
TEST_F(RegionTest, RandomCoursesFitAtEveryRatio) {
    for (float ratio : {0.25f, 1.0f, 2.0f}) {
        for (int code = 307; code <= 312; ++code) {
            for (int draw = 0; draw < (code == 308 || code == 311 ? 3 : 5); ++draw) {
                SCOPED_TRACE(testing::Message() << "course " << code << " ratio " << ratio);
                asteroid_ratios[0] = ratio;
                // The size ratio is 2 beside the number ratio 2, and 0.5 beside the two smaller
                // ones.
                asteroid_ratios[1] = ratio == 2.0f ? 2.0f : 0.5f;
                ASSERT_NO_THROW(build_random_region(code));
                EXPECT_GT(world_object_count, 0);
                EXPECT_LE(world_object_count, capacity::world_objects);
                EXPECT_EQ(planet_present, code == 312 ? 1 : 0);
            }
        }
    }
    // Code 306 lies just below the courses and must leave the table empty, although the loop has
    // just built course 312.
    build_random_region(306);
    EXPECT_EQ(world_object_count, 0);
}

TEST_F(RegionTest, CourseShapes) {
    build_random_region(307);
    EXPECT_EQ(sun_angles[0], 180);
    const WorldObject& last = world_objects[world_object_count - 1];
    EXPECT_EQ(last.kind, OBJ_HOOP);
    EXPECT_GE(last.pos[2], 0);
    EXPECT_LT(last.pos[2], 1000);

    build_random_region(310);
    // From hoop 26 on the course runs straight: equal angles, equal steps.
    const WorldObject& a = world_objects[30];
    const WorldObject& b = world_objects[31];
    const WorldObject& c = world_objects[32];
    EXPECT_EQ(a.angle[1], c.angle[1]);
    // Slots 30 to 32 lie in the straight part, so the step from the first to the second must equal
    // the next one on each axis, within 0.05 for float rounding.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.pos[k] - a.pos[k], c.pos[k] - b.pos[k], 0.05f);

    build_random_region(312);
    const WorldObject& planet = world_objects[planet_index];
    const float D = -planet.pos[2];
    EXPECT_GT(D, planet.radius);  // the start lies outside the planet
    const WorldObject& ring0 = world_objects[world_object_count - 1];
    const WorldObject& ring1 = world_objects[world_object_count - 1800];
    // Adding D to z measures from the planet's centre, as that lies at z = -D. The last slot and
    // the one 1799 before it must be equally far out in the x-z plane, within 2, and outside the
    // planet: two points of one ring.
    const float q0 = std::hypot(ring0.pos[0], ring0.pos[2] + D), q1 = std::hypot(ring1.pos[0], ring1.pos[2] + D);
    EXPECT_NEAR(q0, q1, 2.0f);
    EXPECT_GT(q0, planet.radius);
    EXPECT_EQ(world_objects[2].radius, 10000);  // the first approach hoop
}

}  // namespace
