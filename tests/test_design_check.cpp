// Design check: thrust directions, extents, inertia factors and bounding radius, worked by hand.
#include <cmath>

#include "sim_fixture.h"

namespace {

struct DirCase {
    int dir;
    float x, y, z;
};

class DesignCheckTest : public SimTest {};

TEST_F(DesignCheckTest, ThrustDirectionsFollowTheTable) {
    const DirCase cases[] = {{0, 1, 1, 1},   {1, -1, 1, 1},  {2, 1, -1, 1},  {3, -1, -1, 1},
                             {4, 1, 1, -1},  {5, -1, 1, -1}, {6, 1, -1, -1}, {7, -1, -1, -1},
                             {8, 0, 1, 0},   {9, 0, -1, 0},  {10, -1, 0, 0}, {11, 1, 0, 0},
                             {12, 0, 0, -1}, {13, 0, 0, 1},  {14, 0, 0, -1}, {15, 0, 0, 1}};
    ShipDesign& d = ship_designs[0];
    for (const DirCase& c : cases) d.engine_dir[c.dir] = c.dir;  // empty slots get vectors too
    check_ship_design(0);
    for (const DirCase& c : cases) {
        SCOPED_TRACE(c.dir);
        EXPECT_EQ(d.engine_vector[c.dir][0], c.x);
        EXPECT_EQ(d.engine_vector[c.dir][1], c.y);
        EXPECT_EQ(d.engine_vector[c.dir][2], c.z);
    }
}

TEST_F(DesignCheckTest, EmptyDesignKeepsTheSmallestExtentsAndAFiniteInertia) {
    check_ship_design(0);
    const ShipDesign& d = ship_designs[0];
    for (float e : d.semi_extent) EXPECT_FLOAT_EQ(e, 0.01f);
    EXPECT_NEAR(d.bounding_radius, 0.0173205f, 1e-6);
    for (float f : d.inertia_factor) EXPECT_FLOAT_EQ(f, 1e-4f);  // the floor, not 0 or NaN
}

// One single girder of radius 1 m and half length 10 m at (0, 0, 5): area 20 pi, equivalent
// sphere radius sqrt(5); with a 1000 kg tank of radius 1 m at (0, 2, 0), 1000 kg empty mass.
class GirderDesign : public DesignCheckTest {
protected:
    void SetUp() override {
        DesignCheckTest::SetUp();
        ShipDesign& d = ship_designs[0];
        d.part_type[0] = PART_SINGLE_GIRDER;
        d.part_radius[0] = 1;
        d.part_semi_length[0] = 10;
        d.part_loc[0][2] = 5;
    }
};

TEST_F(GirderDesign, StructureOnly) {
    check_ship_design(0);
    const ShipDesign& d = ship_designs[0];
    EXPECT_NEAR(d.semi_extent[0], 2.23607f, 1e-4);
    EXPECT_NEAR(d.semi_extent[1], 2.23607f, 1e-4);
    EXPECT_NEAR(d.semi_extent[2], 7.23607f, 1e-4);
    // No fuel: the structure alone, half shell and half box.
    const double sz2 = 7.23607 * 7.23607;
    EXPECT_NEAR(d.inertia_factor[0], 0.5 * (30 + 5 + sz2), 1e-3);
    EXPECT_NEAR(d.inertia_factor[1], 0.5 * (30 + 5 + sz2), 1e-3);
    EXPECT_NEAR(d.inertia_factor[2], 0.5 * (5 + 5 + 5), 1e-3);
    EXPECT_NEAR(d.bounding_radius, std::sqrt(10 + sz2), 1e-4);
}

TEST_F(GirderDesign, FuelMixesInByItsShareOfTheMass) {
    ShipDesign& d = ship_designs[0];
    d.tank_fuel_type[0] = 2;
    d.tank_max_fuel[0] = 1000;
    d.tank_radius[0] = 1;
    d.tank_loc[0][1] = 2;
    d.empty_mass = 1000;
    check_ship_design(0);
    const double shell_p = 0.5 * (30 + 5 + 7.23607 * 7.23607), shell_r = 7.5;
    EXPECT_NEAR(d.inertia_factor[0], 0.5 * 5 + 0.5 * shell_p, 1e-3);
    EXPECT_NEAR(d.inertia_factor[1], 0.5 * 1 + 0.5 * shell_p, 1e-3);
    EXPECT_NEAR(d.inertia_factor[2], 0.5 * 5 + 0.5 * shell_r, 1e-3);

    const float before = d.inertia_factor[0];
    d.tank_fuel[0] = 10;  // the capacity counts, not the fuel held
    check_ship_design(0);
    EXPECT_EQ(d.inertia_factor[0], before);
    d.payload = 1000;  // a third of the mass is fuel now
    check_ship_design(0);
    EXPECT_NEAR(d.inertia_factor[0], 5.0 / 3 + 2.0 / 3 * shell_p, 1e-3);
}

TEST_F(DesignCheckTest, AreasOfEveryPartKind) {
    struct Case {
        int kind;
        double area;
    };
    const double pi = 3.14159274;
    // r = 2, L = 3, S = 4, size (1, 2, 5), 6 spokes.
    const Case cases[] = {{1, 2 * pi * 2 * 3},  {2, 8 * 4 * 3},        {3, (4 * 1 + 4 * 2) * 5},
                          {4, 2 * pi * 2 * 3},  {5, 2 * pi * 2 * 3},   {6, 2 * pi * 4},
                          {7, 2 * pi * 4 + 2 * pi * 2 * 3}, {8, 2 * (2 * 5 + 1 * 5 + 1 * 2)},
                          {9, 2 * pi * 4},      {10, 2 * pi * 4 * 6},  {11, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ShipDesign& d = ship_designs[0];
        std::memset(&d, 0, sizeof d);
        d.part_type[0] = c.kind;
        d.part_radius[0] = 2, d.part_semi_length[0] = 3, d.part_separation[0] = 4;
        d.part_size[0][0] = 1, d.part_size[0][1] = 2, d.part_size[0][2] = 5;
        d.part_spoke_count[0] = 6;
        d.part_loc[0][0] = 50;  // far out on x, so the extent shows the equivalent radius
        check_ship_design(0);
        EXPECT_NEAR(d.semi_extent[0], 50 + std::sqrt(c.area / (4 * pi)), 1e-3);
    }
}

TEST_F(DesignCheckTest, FuelMassSumsTypedTanksOnly) {
    ShipDesign& d = ship_designs[2];
    d.tank_fuel_type[0] = 3, d.tank_fuel[0] = 100;
    d.tank_fuel_type[1] = 0, d.tank_fuel[1] = 900;
    d.tank_fuel_type[9] = 12, d.tank_fuel[9] = 11;
    EXPECT_FLOAT_EQ(design_fuel_mass(2), 111);
}

}  // namespace

// The designer lists the engine kinds by these names; each is a word a player can read.
TEST(EngineKindNames, AreSpeltAsThePlayerReadsThem) {
    const char* const names[engine_kind_count] = {"none",
                                                  "solid rocket booster",
                                                  "liquid Oxygen and Hydrogen",
                                                  "solid core nuclear thermal drive",
                                                  "nuclear water rocket",
                                                  "gas core nuclear thermal drive",
                                                  "Orion drive",
                                                  "resist o jet",
                                                  "arc jet",
                                                  "plasma thruster",
                                                  "ion thruster",
                                                  "field emission drive",
                                                  "magnetoplasma rocket"};
    for (int k = 0; k < engine_kind_count; ++k) EXPECT_STREQ(engine_kinds[k].name, names[k]) << k;
}
