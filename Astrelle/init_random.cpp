// Random courses: six kinds of world made up on request instead of a region file.
#include <algorithm>
#include <cmath>

#include "Astrelle/app_state.h"
#include "Astrelle/init.h"

namespace {

// Builds six kinds of course from random numbers by calling build_hoop, build_asteroid and
// build_planet. build_random_region empties the world, draws four scale factors and passes them on
// to the course function that its code selects. Three courses lay their hoops with a Walk, which
// carries position and angles from one hoop to the next. The builders stop the program when the
// object table is full, so courses with scaled counts first cut them to the free slots. The order
// of the draws from sim_random shapes the course, so moving a draw changes the result.
constexpr double rad = 0.0174532942;
constexpr int hoop_limit = capacity::world_objects - 1;  // hoops stop one short of the table's end

double r() { return sim_random(); }
double sind(double deg) { return std::sin(deg * rad); }
double cosd(double deg) { return std::cos(deg * rad); }
double uniform(double lo, double hi) { return lo + (hi - lo) * r(); }

// The count a course asks for: at least one object.
int amount(double n) {
    // The negated test sends NaN, as well as zero and negative counts, to 1.
    if (!(n > 1)) return 1;
    // Capped before the cast, since a double beyond the int range has no defined conversion; 30.2
    // rounds up to 31.
    return static_cast<int>(std::ceil(std::min(n, 1e6)));
}

// Asteroids (two slots each) that still fit beside `reserved` other slots.
int asteroids_that_fit(int wanted, int reserved) {
    // Rounds down, so 101 free slots hold 50 asteroids; a negative remainder becomes 0.
    return std::clamp((hoop_limit - world_object_count - reserved) / 2, 0, wanted);
}

// The random changes go into the rates dp, dq and dw, and the rates into the angles, so a bend
// carries on from hoop to hoop. Call step before build: the first hoop then stands one spacing
// from the origin, where the player starts.
struct Walk {
    double X = 0, Y = 0, Z = 0, p = 0, q = 0, w = 0, dp = 0, dq = 0, dw = 0;

    // Advances by one hoop spacing s with turn step k; `turning` false keeps a straight line.
    void step(double s, double k, bool turning) {
        // Drawn even on a straight stretch, so a step uses up three random numbers whatever
        // `turning` says.
        const double cw = uniform(-k, k), cp = uniform(-k, k), cq = uniform(-k, k);
        if (turning) {
            dw += cw, dp += cp, dq += cq;
        } else {
            dw = dp = dq = 0;
        }
        const double p1 = p + dp, q1 = q + dq, w1 = w + dw;
        X += s * cosd(p) * sind(q);
        Y += s * sind(p1);
        Z -= s * cosd(p1) * cosd(q1);
        p = p1, q = q1, w = w1;
    }
    void build(int kind, float size) const {
        build_hoop(kind, static_cast<float>(X), static_cast<float>(Y), static_cast<float>(Z), static_cast<float>(p),
                   static_cast<float>(q), static_cast<float>(w), size);
    }
};

void comet_chase() {
    // Set after clear_world, which puts the sun back to its default angles.
    sun_angles[0] = 180;
    sun_angles[1] = 0;
    const double x = 50000 * r() - 25000, y = 50000 * r() - 25000, z = 40000 * r() - 160000;
    const double size = 250 + 250 * r();
    build_asteroid(OBJ_COMET, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0, 0, 0,
                   static_cast<float>(size));
    build_hoop(OBJ_TARGET, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z + 500), 0, 0, 0, 100);
    // Leads from the comet back to the start: z = -130500 gives 131 hoops, the last at z = 500.
    for (int n = 1;; ++n) {
        const double hz = z + 1000.0 * n;
        build_hoop(OBJ_HOOP, static_cast<float>(x), static_cast<float>(y), static_cast<float>(hz), 0, 0, 0, 100);
        if (hz >= 0) break;
    }
}

void field_course(double l, double h, double t, double s) {
    // The hoops' slots are reserved before the asteroids share out the rest, so a short table
    // costs asteroids and not hoops.
    const int hoops = std::min(amount(150 * l), hoop_limit);
    const int members = asteroids_that_fit(amount(3000 * l), hoops);
    for (int m = 0; m < members; ++m)
        build_asteroid(OBJ_FIELD, 0, 0, static_cast<float>(-5000 * h), 0, 0, 0, static_cast<float>(5000 * h));
    Walk walk;
    for (int i = 0; i < hoops; ++i) {
        walk.step(s, t, true);
        walk.build(OBJ_HOOP, 100);
    }
}

void slalom(double l, double t, double s) {
    // A pass of the loop uses three slots, one for the hoop and two for its asteroid.
    const int hoops = std::min(amount(200 * l), (hoop_limit - world_object_count) / 3);
    Walk walk;
    for (int i = 0; i < hoops; ++i) {
        walk.step(s, t / 4, true);
        if (i % 10 == 0) walk.build(OBJ_TARGET, 20);
        else walk.build(OBJ_HOOP, 100);
        const double size = 25 + 75 * r();
        const double az = walk.Z + 500 * r() - 250, ay = walk.Y + 500 * r() - 250, ax = walk.X + 500 * r() - 250;
        build_asteroid(OBJ_ASTEROID, static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(az), 0, 0, 0,
                       static_cast<float>(size));
    }
}

// Keeps an offset at least 750 from zero: -200 becomes -750, 0 becomes 750 and 900 stays. With all
// three axes pushed, the asteroid's centre lies at least 750 * sqrt(3), about 1299, from its
// reference point.
double pushed_out(double offset) {
    if (std::fabs(offset) <= 750) return offset < 0 ? -750 : 750;
    return offset;
}

void winding_then_straight(double l, double h, double t, double s) {
    // The 4 slots kept back are for the two asteroids built after the hoops.
    const int hoops = std::min(amount(500 * l), hoop_limit - world_object_count - 4);
    Walk walk;
    for (int i = 0; i < hoops; ++i) {
        walk.step(s, t / 2, i <= 25);
        walk.build(i % 10 == 0 ? OBJ_TARGET : OBJ_HOOP, i % 10 == 0 ? 20.0f : 100.0f);
    }
    for (int a = 0; a < 2; ++a) {
        const double size = h * (250 + 500 * r());
        double z = a == 0 ? uniform(-1000, 0) : uniform(-1000, 1000);
        double y = uniform(-1000, 1000), x = uniform(-1000, 1000);
        x = pushed_out(x), y = pushed_out(y), z = pushed_out(z);
        // Added after the push, so that the gap is measured from the last hoop.
        if (a == 1) x += walk.X, y += walk.Y, z += walk.Z;
        build_asteroid(OBJ_ASTEROID, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0, 0, 0,
                       static_cast<float>(size));
    }
}

void belt(double l, double h) {
    const double cx = -5000 * h, cz = -5000 * h;
    build_asteroid(OBJ_ASTEROID, static_cast<float>(cx), 0, static_cast<float>(cz), 0, 0, 0, static_cast<float>(1750 * h));
    const int hoops = std::min(amount(200 * l), hoop_limit - world_object_count);
    const int rocks = asteroids_that_fit(amount(2000 * l), hoops);
    for (int n = 0; n < rocks; ++n) {
        const double a = 360 * r(), e = 20 * r() - 10, d = 2500 + 7000 * r(), size = 25 * h + 125 * h * r();
        build_asteroid(OBJ_ASTEROID, static_cast<float>(cx + d * sind(a)), static_cast<float>(d * sind(e)),
                       static_cast<float>(cz + d * cosd(a)), 0, 0, 0, static_cast<float>(size));
    }
    for (int n = 0; n < hoops; ++n) {
        // At 1.8 degrees a hoop, 200 hoops close the ring; from n = 200 on the angle stays at 360.
        const double A = std::clamp(1.8 * n, 0.0, 360.0);
        // The radius swings between 5000 and 7000 twice a turn, the height four times: at A =
        // 22.5, rho is about 6707 and the hoop about 1165 up.
        const double rho = 6000 + 1000 * sind(2 * A);
        build_hoop(OBJ_HOOP, static_cast<float>(cx + rho * sind(A)), static_cast<float>(rho * sind(10 * sind(4 * A))),
                   static_cast<float>(cz - rho * cosd(A)), static_cast<float>(10 * cosd(4 * A)),
                   static_cast<float>(A + 90), static_cast<float>(-10 * sind(4 * A)), 100);
    }
}

void planet_course() {
    const double R = (0.5 + 1.5 * r()) * 6378145.0;
    const double Q = R * (1.01 + 0.09 * r());
    const double D = R * (1.15 + 0.1 * r());
    build_planet(0, 0, static_cast<float>(-D), static_cast<float>(R));
    // Length of the tangent from (0, 0, -10000) to the hoop ring of radius Q round the planet. D
    // is at least 1.15 R and Q at most 1.1 R, which keeps the value under the root positive.
    const double T = std::sqrt((D - 10000) * (D - 10000) - Q * Q);
    const double alpha = std::atan(Q / T);
    // Spacing of the ring's 3600 hoops, used for the approach too: with R = 6378145, Q = 1.05 R
    // and D = 1.2 R, T / v gives 315 approach hoops.
    const double v = 2 * 3.14159274 * Q / 3600;
    const int ring = 3600;
    const int n = std::clamp(static_cast<int>(T / v), 0, hoop_limit - world_object_count - ring);
    for (int i = 0; i < n; ++i) {
        const double G = T * i / n;
        const double size = std::clamp(10000.0 - 9000.0 * i / n, 1000.0, 10000.0);
        build_hoop(OBJ_HOOP, static_cast<float>(G * std::sin(alpha)), 0, static_cast<float>(-10000 - G * std::cos(alpha)),
                   0, static_cast<float>(alpha / rad), 0, static_cast<float>(size));
    }
    for (int i = 0; i < ring; ++i) {
        const double H = 0.1 * i;
        build_hoop(OBJ_HOOP, static_cast<float>(Q * sind(H)), 0, static_cast<float>(-D - Q * cosd(H)), 0,
                   static_cast<float>(H + 90), 0, 1000);
    }
}

}  // namespace

void build_random_region(int command) {
    clear_world();
    if (command < 307 || command > 312) return;
    // All four factors are drawn before the choice, so courses that ignore them still use up the
    // same four random numbers.
    const double l = (0.25 + 1.75 * r()) * asteroid_ratios[0];
    const double h = 0.5 + r();
    const double t = 0.5 + r();
    const double s = 250 * (0.5 + r());
    switch (command) {
        case 307: comet_chase(); break;
        case 308: field_course(l, h, t, s); break;
        case 309: slalom(l, t, s); break;
        case 310: winding_then_straight(l, h, t, s); break;
        case 311: belt(l, h); break;
        case 312: planet_course(); break;
        default: break;
    }
}
