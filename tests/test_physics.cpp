// The physics step: controls, thrust and fuel, rotation, gravity, relativity, restarts, and the
// authored ships in flight.
#include <cmath>
#include <limits>

#include "sim_fixture.h"
#include "Astrelle/trajectory_internal.h"
#include "Common/GenH/hl_string.h"

namespace {

// Gravity for the expected values, where specific impulse times g0 is the exhaust speed. It is not
// the standard 9.80665: it agrees to about six digits with 3.986012e14 / 6378145², the gravity at
// the surface of the planet in the orbit test. The spin-wheel test is tight enough to tell the two
// values apart.
constexpr double g0 = 9.7982788;

// Flies one ship of the small design from the origin, nose along -z, so forward speed shows as a
// negative vel[2]. Tests set inputs or state on ships[0], advance with fly and read the state
// back.
class PhysicsTest : public SimTest {
protected:
    // The restart comes last because it reads the design: it fills the tank and sets the hull from
    // the bounding radius. A test that changes such values, or loads another ship, has to restart
    // again.
    void SetUp() override {
        SimTest::SetUp();
        ship_count = 1;
        small_design(ship_designs[0]);
        restart_flight();
    }
    // Runs whole frames. Rounding keeps a quotient such as 4.9999 from losing a frame; a duration
    // under half a step runs none.
    void fly(double seconds) {
        const int steps = static_cast<int>(std::lround(seconds / time_step));
        for (int n = 0; n < steps; ++n) fly_frame();
    }
    // Loads a design into a slot; the caller restarts afterwards to fly it. A failed ASSERT leaves
    // this helper only, and the calling test goes on.
    void load_ship(int slot, const char* name) {
        strcpy_checked(resource_path(std::string("Astrelle Resources/spaceships/") + name), ship_file_paths[slot]);
        ASSERT_EQ(ship_file_io(SHIP_FILE_LOAD, slot), 1);
        // The path is looked at again after the load, so a load that ended on a different file
        // cannot pass for the ship asked for.
        ASSERT_NE(std::string(ship_file_paths[slot]).find(name), std::string::npos);
    }
};

// The engine burns 100000 / (g0 x 2000) = 5.10 kg/s, so 20 s take about 102 kg from the tank. From
// 16000 kg down to 15898 kg the rocket equation gives about 125 m/s.
TEST_F(PhysicsTest, BurnFollowsTheRocketEquation) {
    ShipState& s = ships[0];
    const double m0 = 10000 + 1000 + 5000;
    s.input[IN_THROTTLE] = 1;
    fly(20);
    const double m1 = ship_designs[0].mass;
    EXPECT_NEAR(ship_designs[0].tank_fuel[0], 5000 - 20 * 100000 / (g0 * 2000), 1.0);
    const double dv = 2000 * g0 * std::log(m0 / m1);
    EXPECT_NEAR(-s.vel[2], dv, 0.01 * dv);
    EXPECT_NEAR(s.vel[0], 0, 1e-3);
    EXPECT_NEAR(s.vel[1], 0, 1e-3);
}

TEST_F(PhysicsTest, CoastsInAStraightLine) {
    ShipState& s = ships[0];
    s.vel[0] = 3, s.vel[1] = -4, s.vel[2] = 120;
    fly(10);
    EXPECT_NEAR(static_cast<double>(s.pos[0]), 30, 1e-3);
    EXPECT_NEAR(static_cast<double>(s.pos[1]), -40, 1e-3);
    EXPECT_NEAR(static_cast<double>(s.pos[2]), 1200, 1e-2);
    // The test sets the velocity alone; the speed has to be derived from it in flight, here about
    // 120.1 m/s.
    EXPECT_FLOAT_EQ(s.speed, std::sqrt(3.0f * 3 + 4 * 4 + 120 * 120));
    EXPECT_EQ(s.attitude[0], 1);
    EXPECT_EQ(s.euler[EU_HEADING], 0);
}

TEST_F(PhysicsTest, CircularOrbitKeepsRadiusAndAngularMomentum) {
    const double R = 6378145, r = 7000000;
    // The planet's centre lies r below the origin, so the ship starts on the orbit without being
    // moved, 621855 m above the surface. Adding r to pos[1] below measures from that centre again.
    build_planet(0, static_cast<float>(-r), 0, static_cast<float>(R));
    ShipState& s = ships[0];
    const double v = std::sqrt(3.986012e14 / r);
    s.vel[2] = static_cast<float>(-v);
    // The altitude and orbital speed are worked out during a frame, so one has to run before they
    // are read.
    fly(0.02);
    EXPECT_NEAR(s.altitude, r - R, 1);
    EXPECT_NEAR(s.orbital_speed, 7546, 1);
    const double h0 = r * v;
    // The ten legs make 3000 s, a little over half of the 5829 s period. Checking after each leg
    // shows when a drift begins, not just that the end is off.
    for (int leg = 0; leg < 10; ++leg) {
        fly(300);
        const double x = static_cast<double>(s.pos[0]), y = static_cast<double>(s.pos[1]) + r,
                     z = static_cast<double>(s.pos[2]);
        const double radius = std::sqrt(x * x + y * y + z * z);
        EXPECT_NEAR(radius, r, 0.001 * r) << "after " << 300 * (leg + 1) << " s";
        // h = |r x v|, here in the y-z plane.
        const double h = std::fabs(y * s.vel[2] - z * s.vel[1]);
        EXPECT_NEAR(h, h0, 0.002 * h0);
    }
}

TEST_F(PhysicsTest, MassRisesWithSpeedAtHalfTheSpeedOfLight) {
    ShipState& s = ships[0];
    // Speed and velocity are set together so that they agree at the start of the frame. At half
    // the speed of light the mass ratio is 1 / sqrt(1 - 0.25) = 1.1547, which cuts the
    // acceleration from 6.25 to 5.41 m/s².
    s.speed = 0.5f * 299792448.0f;
    s.vel[2] = -s.speed;
    s.input[IN_THROTTLE] = 1;
    fly(0.02);
    EXPECT_NEAR(s.light_ratio, 0.5, 1e-6);
    EXPECT_NEAR(s.mass_ratio, 1.1547005, 1e-5);
    EXPECT_NEAR(s.accel[2], -100000 / (1.1547005 * 16000), 1e-3);
    // At twice the speed of light the plain formula would take the square root of 1 - 4, which is
    // not a number.
    s.speed = 2 * 299792448.0f;  // never infinite, even beyond c
    fly(0.02);
    EXPECT_TRUE(std::isfinite(s.mass_ratio));
}

TEST_F(PhysicsTest, StabilityAugmentationBringsRatesToZero) {
    ShipState& s = ships[0];
    s.stab_aug_on = 1;
    s.rate[AX_ROLL] = 0.5f, s.rate[AX_PITCH] = -0.3f, s.rate[AX_YAW] = 0.2f;
    fly(0.02);
    // Each command opposes its rate: a positive roll rate calls for negative roll, a negative
    // pitch rate for positive pitch.
    EXPECT_LT(s.command[IN_ROLL], 0);
    EXPECT_GT(s.command[IN_PITCH], 0);
    fly(15);
    for (float r : s.rate) EXPECT_NEAR(r, 0, 1e-3);
    EXPECT_LT(s.speed, 0.5f);  // and drift arrest has stopped the slide
}

TEST_F(PhysicsTest, AugmentationTermsAndClampedCommands) {
    ShipState& s = ships[0];
    ShipDesign& d = ship_designs[0];
    d.sas_gain_roll = 0.1f;
    s.rate[AX_ROLL] = 0.1f;
    s.input[IN_PITCH] = 3;  // clamped only in the commands
    fly(0.02);
    EXPECT_EQ(s.augment[IN_ROLL], 0);
    EXPECT_EQ(s.command[IN_PITCH], 1);
    restart_flight();
    s.stab_aug_on = 1;
    // 0.1 rad/s is 5.73 deg/s; times the gain of 0.1 per deg/s that is 0.573, with the sign that
    // slows the roll. With no roll input the command equals this term.
    s.rate[AX_ROLL] = 0.1f;
    ship_physics_step(0);
    EXPECT_NEAR(s.augment[IN_ROLL], -0.573, 1e-3);
    EXPECT_NEAR(s.command[IN_ROLL], -0.573, 1e-3);
}

// Covers position, velocity, acceleration, speed, mass ratio and hull. Rates, moments and attitude
// are not looked at.
bool state_is_finite(const ShipState& s) {
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(s.vel[k]) || !std::isfinite(static_cast<double>(s.pos[k])) || !std::isfinite(s.accel[k]))
            return false;
    return std::isfinite(s.speed) && std::isfinite(s.mass_ratio) && std::isfinite(s.hull);
}

// Values that are not numbers are zeroed before they are integrated, so one bad step does not
// poison the ship for the rest of the flight.
TEST_F(PhysicsTest, NonFiniteMotionIsZeroedBeforeItIsIntegrated) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr long double far = std::numeric_limits<long double>::infinity();
    struct Case {
        const char* name;
        // A plain function pointer accepts lambdas without captures only; they can still use nan,
        // inf and far because those are constexpr.
        void (*spoil)(ShipState&);
    };
    const Case cases[] = {
        {"velocity NaN", [](ShipState& s) { s.vel[1] = nan; }},
        {"velocity infinite", [](ShipState& s) { s.vel[2] = -inf; }},
        {"position NaN", [](ShipState& s) { s.pos[0] = std::numeric_limits<long double>::quiet_NaN(); }},
        {"position infinite", [](ShipState& s) { s.pos[2] = far; }},
        {"speed NaN", [](ShipState& s) { s.speed = nan; }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh flight, so damage left by one case cannot show up in the
        // next.
        restart_flight();
        ShipState& s = ships[0];
        // None of the cases spoils this component, so it shows that only the bad values are zeroed
        // and not the whole velocity.
        s.vel[0] = 5;
        c.spoil(s);
        fly(0.1);
        EXPECT_TRUE(state_is_finite(s)) << c.name;
        EXPECT_NEAR(s.vel[0], 5, 1e-3) << c.name << ": a sound component is kept";
    }
}

// Thrusts far beyond anything the designer allows push every sum of forces to infinity and then
// to NaN; the ship must fly on with finite numbers and stay destructible.
TEST_F(PhysicsTest, HugeThrustsKeepTheStateFinite) {
    ShipDesign& d = ship_designs[0];
    // 3e38 still fits a float, whose largest value is about 3.4e38, but the sum of two such
    // thrusts does not.
    for (int e = 0; e < capacity::engine_slots; ++e)
        if (d.engine_type[e]) d.engine_thrust[e] = 3e38f;
    check_ship_design(d);
    ShipState& s = ships[0];
    s.input[IN_THROTTLE] = 1;
    s.input[IN_PITCH] = 1;
    s.input[IN_LATERAL] = 1;
    fly(5);
    EXPECT_TRUE(state_is_finite(s));
    // A hull that had become NaN would never compare as below zero, and the ship could not be
    // destroyed.
    s.hull = -1;
    timer_flags[TIMER_TWENTIETH] = 1;
    ship_physics_step(0);
    EXPECT_EQ(s.destroyed, 1);
}

TEST_F(PhysicsTest, ThrottleSettlesTheForwardSpeedNearItsShareOfTheMaximum) {
    ShipState& s = ships[0];
    s.stab_aug_on = 1;
    s.input[IN_THROTTLE] = 0.5f;
    fly(60);
    const float forward = -s.body_vel[2];
    // Half throttle asks for half of 200 m/s. The tolerance is 0.5 / 0.2 + 1 = 3.5 m/s, since the
    // speed settles near its target and not exactly on it.
    EXPECT_NEAR(forward, 0.5f * 200, 0.5f / 0.2f + 1);
    const float before = forward;
    fly(10);
    EXPECT_NEAR(-s.body_vel[2], before, 1.0f);  // settled, not still climbing
}

TEST_F(PhysicsTest, TimedCommandsPushUntilTheyLapse) {
    ShipState& s = ships[0];
    set_ship_command(0, CMD_RIGHT, 0.1);
    fly(0.02);
    EXPECT_EQ(s.command[IN_LATERAL], 1);
    EXPECT_GT(s.vel[0], 0);
    // With the first frame this makes 0.22 s, well past the 0.1 s the command was given.
    fly(0.2);
    EXPECT_EQ(s.timed_command, 0);
    set_ship_command(0, CMD_BACKWARD, 1);
    s.input[IN_THROTTLE] = 1;
    fly(0.02);
    EXPECT_EQ(s.command[IN_THROTTLE], 0);  // no main engines while backing off
    EXPECT_GT(s.vel[2], 0);
}

TEST_F(PhysicsTest, FailedEngineNeitherPushesNorBurns) {
    ShipState& s = ships[0];
    // Slot 10 holds the engine that the throttle drives in this design.
    s.failure[10] = 1;
    s.input[IN_THROTTLE] = 1;
    fly(1);
    EXPECT_EQ(s.vel[2], 0);
    EXPECT_EQ(ship_designs[0].tank_fuel[0], 5000);
    // Fuel flow is thrust / (g0 x impulse), so an impulse of 0 needs its own case. The engine then
    // pushes without using fuel.
    ship_designs[0].engine_isp[10] = 0;  // no impulse: no fuel burnt, no division by zero
    s.failure[10] = 0;
    fly(1);
    EXPECT_LT(s.vel[2], 0);
    EXPECT_EQ(ship_designs[0].tank_fuel[0], 5000);
}

TEST_F(PhysicsTest, TouchdownPushesBackAndAHardOneRestarts) {
    build_planet(0, -1000, 0, 1000.5f);  // the ship starts 0.5 m below the surface
    ShipState& s = ships[0];
    fly(0.02);
    EXPECT_LT(s.altitude, 0);
    EXPECT_GT(s.world_force[1], 0);
    EXPECT_EQ(s.destroyed, 0);
    restart_flight();
    // At 0.5 m deep and sinking at 150 m/s the ground would push with 10 x 0.5 + 150 = 155 m/s²,
    // past the limit of 100.
    s.vel[1] = -150;  // sinking fast
    const double before = sim_time;
    testing::internal::CaptureStdout();  // before the interface is ready the notice goes there
    ship_physics_step(0);
    const std::string notice = testing::internal::GetCapturedStdout();
    EXPECT_NE(notice.find("Planetary collision! You hit too hard!"), std::string::npos) << notice;
    // The notice tells the player how to come down, in words spelt right.
    EXPECT_NE(notice.find("for a survivable touchdown."), std::string::npos) << notice;
    EXPECT_NE(notice.find("Come in slower"), std::string::npos) << notice;
    EXPECT_EQ(notice.find("Use Astrelle"), std::string::npos) << notice;
    EXPECT_EQ(s.vel[1], 0);  // restarted, and nothing moved it after
    EXPECT_EQ(static_cast<double>(s.pos[1]), 0);
    // A single ship step does not advance the clock, and the restart does not set it back.
    EXPECT_EQ(sim_time, before);
}

// The ground pushes out by the mass times (10 x depth - vertical speed); past 100 m/s^2 the
// touchdown is too hard and the flight restarts.
TEST_F(PhysicsTest, GroundForceByDepthAndSinkRate) {
    struct Case {
        float altitude, sink_rate;
        float push;  // ground force / mass
        bool restarts;
    };
    // At 0.1 m deep, sinking at 20 m/s gives 1 + 20 = 21 and is survived, while 100 m/s gives 101
    // and restarts. At an altitude of exactly 0 there is no contact yet, so even 50 m/s brings no
    // push.
    const Case cases[] = {{-1.0f, 0, 10, false},   {-0.1f, 20, 21, false}, {-0.1f, 100, 101, true},
                          {0.0f, 50, 0, false},    {5.0f, 0, 0, false}};
    const float R = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "altitude " << c.altitude << " sinking " << c.sink_rate);
        clear_world();
        restart_flight();
        // The ship stays at the origin and the planet is placed to suit: for altitude -1 the
        // centre lies 999 m below and the radius is 1000 m.
        build_planet(0, -(R + c.altitude), 0, R);
        ShipState& s = ships[0];
        s.vel[1] = -c.sink_rate;
        // The stages are called one by one up to the planet's, so the ground force can be read
        // before motion is integrated. Gravity comes back in its own array.
        traj::reaches_mass_inputs(0);
        traj::thrusters(0);
        traj::rotation(0);
        float gravity[3];
        // False means that the flight was restarted; the forces of the old flight no longer count,
        // so the case ends there.
        const bool went_on = traj::planet(0, gravity);
        EXPECT_EQ(went_on, !c.restarts);
        if (c.restarts) {
            EXPECT_EQ(s.vel[1], 0);  // back at the start, at rest
            continue;
        }
        EXPECT_NEAR(s.world_force[1] / ship_designs[0].mass, c.push, 0.01f);
        EXPECT_NEAR(s.world_force[0], 0, 1e-3);
    }
}

TEST_F(PhysicsTest, RestartRefuelsRearmsAndScattersTheOthers) {
    ship_count = 3;
    for (int i = 0; i < 3; ++i) {
        small_design(ship_designs[i]);
        ship_designs[i].torpedo_count = i == 2 ? 500 : 3;
        ship_designs[i].tank_fuel[0] = 1;
        ships[i].pos[0] = 99;
        ships[i].vel[2] = 5;
        ships[i].torp_state[4] = TORP_ARMED;
        ships[i].laser_on[1] = 1;
    }
    scatter_distance = 1000;
    // The same seed is set twice: once to draw the expected places, once for the restart. This
    // works only while the restart draws x, y and z for ship 1, then for ship 2, with no other
    // random number before or between them.
    std::srand(12345);
    double expected[6];
    for (double& e : expected) e = -1000 + sim_random() * 2000;
    std::srand(12345);
    restart_flight();
    EXPECT_EQ(ships[0].pos[0], 0);
    EXPECT_EQ(ships[0].pos[2], 0);
    for (int i = 1; i < 3; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(static_cast<double>(ships[i].pos[k]), expected[3 * (i - 1) + k], 1e-6);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ships[i].vel[2], 0);
        EXPECT_EQ(ship_designs[i].tank_fuel[0], 5000);
        EXPECT_EQ(ships[i].torp_state[4], TORP_NONE);
        EXPECT_EQ(ships[i].present, 1);
        EXPECT_EQ(ships[i].hull, ship_designs[i].bounding_radius);
        EXPECT_EQ(ships[i].laser_on[1], 1);  // a restart leaves lasers as they were
    }
    EXPECT_EQ(ships[0].torpedoes_left, 3);
    // The 500 torpedoes of the design are cut to 99 when the ship is armed.
    EXPECT_EQ(ships[2].torpedoes_left, 99);
    EXPECT_EQ(first_frame, 1);
}

TEST_F(PhysicsTest, SpinWheelStartsAtOneG) {
    ShipDesign& d = ship_designs[0];
    d.part_type[1] = PART_SPOKES;
    d.part_sphere_radius[1] = 20;
    d.part_semi_length[1] = 100;
    restart_flight();
    EXPECT_FLOAT_EQ(ships[0].spin_radius, 123);
    // One g at the rim needs sqrt(g0 / 123) = 0.28224 rad/s. The standard 9.80665 would give
    // 0.28236, outside the tolerance.
    EXPECT_NEAR(ships[0].spin_rate, 0.2822, 1e-4);
}

TEST_F(PhysicsTest, DestroyedShipIsRemovedFiveSecondsLater) {
    ShipState& s = ships[0];
    s.hull = -1;
    timer_flags[TIMER_TWENTIETH] = 1;
    fly(0.02);
    EXPECT_EQ(s.destroyed, 1);
    EXPECT_EQ(s.destroyed_at, sim_time);
    // The two flights end 4.9 s and 5.1 s after the destruction, on either side of the five
    // seconds, so rounding of the clock cannot decide the result.
    fly(4.9);
    EXPECT_EQ(s.present, 1);
    fly(0.2);
    EXPECT_EQ(s.present, 0);
}

TEST_F(PhysicsTest, ConeTestAndWrap) {
    float best = 180;
    EXPECT_EQ(target_cone_test(0, 0, -1, 0, 0, &best), 1);
    EXPECT_FLOAT_EQ(best, 0);
    // This target is 45 degrees off, but best still holds 0 from the call before. A target counts
    // only when it beats the smallest angle so far.
    EXPECT_EQ(target_cone_test(1, 0, -1, 0, 0, &best), 0);
    best = 180;
    EXPECT_EQ(target_cone_test(1, 0, 0, 350, 0, &best), 1);  // heading 90 from 350: 100 off
    EXPECT_NEAR(best, 100, 1e-3);
    EXPECT_FLOAT_EQ(wrap_into_range(370, -180, 180), 10);
    // An empty range has no width to wrap by, so the value comes back unchanged.
    EXPECT_FLOAT_EQ(wrap_into_range(5, 0, 0), 5);
}

// An enemy's choice of timed command from distance and closing speed.
TEST_F(PhysicsTest, EnemyClosesToItsEngagementDistance) {
    struct Case {
        float distance, closing;
        int command, reverse;
        float throttle;
    };
    // At a closing speed of 300 the distance decides: back off below 1000 m, close in above it,
    // neither at exactly 1000. Closing at only 150 calls for forward even at 800 m, and closing at
    // 450 for backward even at 1500 m. Either command goes with full throttle.
    const Case cases[] = {{800, 300, CMD_BACKWARD, 1, 1},  {1500, 300, CMD_FORWARD, 0, 1},
                          {800, 150, CMD_FORWARD, 0, 1},   {1500, 450, CMD_BACKWARD, 1, 1},
                          {1000, 300, 0, 0, 0}};
    ship_count = 2;
    small_design(ship_designs[1]);
    ship_designs[1].weapon_type[0] = WEAPON_TORPEDO;
    ship_designs[1].tube_length[0] = 0;  // reach (0 - 0) x 5 + 2500 = 2500, more below
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        restart_flight();
        ShipState& e = ships[1];
        e.is_enemy = 1;
        e.torpedoes_left = 5;
        e.body_vel[2] = -300;  // reach (0 + 300) x 5 + 2500 = 4000: E/2 = 1000 m
        e.target_distance = c.distance;
        e.target_rel_vel[2] = c.closing;  // the target comes towards the nose
        traj::reaches_mass_inputs(1);
        traj::controls(1);
        EXPECT_EQ(e.timed_command, c.command);
        EXPECT_EQ(e.reverse_mode, c.reverse);
        EXPECT_EQ(e.input[IN_THROTTLE], c.throttle);
        // The sideways and vertical inputs are non-zero in each case, also in the balanced one
        // that gets no timed command.
        EXPECT_NE(e.input[IN_LATERAL], 0);
        EXPECT_NE(e.input[IN_VERTICAL], 0);
    }
}

// Takes the parameter through WithParamInterface because PhysicsTest is already a test fixture;
// TestWithParam would bring in a second Test base.
class AuthoredShipTest : public PhysicsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AuthoredShipTest, ThrottleUpFliesForwardAndAugmentationSteadiesIt) {
    load_ship(0, GetParam());
    restart_flight();
    ShipState& s = ships[0];
    s.input[IN_THROTTLE] = 1;
    fly(5);
    EXPECT_LT(s.vel[2], -10) << "accelerates forward along -z";
    EXPECT_LT(std::fabs(s.vel[0]) + std::fabs(s.vel[1]), 0.01f * std::fabs(s.vel[2]));
    EXPECT_LT(std::fabs(s.euler[EU_PITCH]) + std::fabs(s.euler[EU_ROLL]), 0.5f);

    s.input[IN_THROTTLE] = 0;
    s.stab_aug_on = 1;
    s.rate[AX_ROLL] = 0.4f, s.rate[AX_PITCH] = 0.2f, s.rate[AX_YAW] = -0.3f;
    fly(30);
    for (float r : s.rate) EXPECT_NEAR(r, 0, 2e-3);
    // A full input asks for the maximum rate; the input itself adds 1 / gain deg/s to it.
    s.input[IN_PITCH] = 1;
    fly(10);
    const ShipDesign& d = ship_designs[0];
    // The rate settles where the augmentation cancels the input of 1, which happens 1 / gain above
    // the maximum: a gain of 0.1 would add 10 deg/s. The factor 57.2958 turns rad/s into deg/s.
    EXPECT_NEAR(s.rate[AX_PITCH] * 57.2958f, d.max_rate_pitch + 1 / d.sas_gain_pitch, 0.1f * d.max_rate_pitch);
}

// A pure sideways, vertical or fore-and-aft command, or the throttle, must not turn the ship:
// thrusters placed unevenly about the origin would make every drift arrest a spin.
TEST_P(AuthoredShipTest, TranslationCommandsGiveNoTurningMoment) {
    load_ship(0, GetParam());
    restart_flight();
    ShipState& s = ships[0];
    const int axes[] = {IN_LATERAL, IN_VERTICAL, IN_LONGITUDINAL, IN_THROTTLE};
    for (int axis : axes) {
        for (float sign : {1.0f, -1.0f}) {
            if (axis == IN_THROTTLE && sign < 0) continue;
            // Packs axis and direction into one number for the failure message: axis 3 in the
            // negative direction reads 29.
            SCOPED_TRACE(axis * 10 + static_cast<int>(sign));
            // The commands are written directly and the controls stage is skipped, so leftovers
            // from the previous axis have to be cleared here.
            for (float& c : s.command) c = 0;
            s.command[axis] = sign;
            traj::thrusters(0);
            const float force = std::fabs(s.body_force[0]) + std::fabs(s.body_force[1]) + std::fabs(s.body_force[2]);
            // Without this check a ship with no thruster on the axis would be blamed for a turning
            // moment, as 0 is not less than 0.
            EXPECT_GT(force, 0);
            // The limit grows with the force and the size of the ship, so a small fighter and a
            // large warship are held to the same standard.
            for (float m : s.moment) EXPECT_LT(std::fabs(m), 1e-3f * force * ship_designs[0].bounding_radius);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ships, AuthoredShipTest, ::testing::Values("hornet.spa", "agamemnon.spa", "default.spa"));

TEST_F(PhysicsTest, EnemyWarshipClosesOnAndFightsThePlayer) {
    ship_count = 2;
    load_ship(0, "hornet.spa");
    load_ship(1, "agamemnon.spa");
    // Positions are set after the restart because it would overwrite them; with no scatter both
    // ships start from the origin.
    scatter_distance = 0;
    restart_flight();
    ships[1].pos[0] = 2000;
    ships[1].pos[2] = -6000;
    ships[1].is_enemy = 1;
    const float hull0 = ships[0].hull;
    const int torpedoes0 = ships[1].torpedoes_left;
    float closest = 1e9f;
    bool fired = false;
    // At 50 frames a second this is at most one minute, and it stops early if the player's ship is
    // destroyed.
    for (int n = 0; n < 60 * 50 && !ships[0].destroyed; ++n) {
        // The loop drives the timer flags itself: the tenth comes every 5 frames. A twentieth
        // would be 2.5 frames, so it is raised every second one.
        timer_flags[TIMER_TENTH] = n % 5 == 0;
        timer_flags[TIMER_TWENTIETH] = n % 2 == 0;
        fly_frame();
        closest = std::min(closest, ships[1].target_distance);
        // Gathered over the frames, since a laser may be off again by the end. A torpedo launch
        // shows as a drop in the number left.
        fired |= ships[1].laser_on[0] || ships[1].laser_on[1] || ships[1].torpedoes_left < torpedoes0;
    }
    EXPECT_LT(closest, 5000);  // from 6.3 km: it closes in to fight
    EXPECT_TRUE(fired);
    EXPECT_LT(ships[0].hull, hull0);
}

}  // namespace
