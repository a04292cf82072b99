// The first minutes of a first run, flown by the flight step alone (nothing drawn): the shipped
// ships on the default course with the first-run settings, over ten draws of the start scatter.
// A player who touches nothing must live long enough to learn the controls and still lose in the
// end; a player who turns towards the warship with the mouse yoke and fires must be able to win.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "Astrelle/app_state.h"
#include "Astrelle/init.h"
#include "Astrelle/init_world.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_main.h"
#include "Astrelle/trajectory.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "sim_fixture.h"

namespace {

constexpr unsigned seed_count = 10;
constexpr double idle_watch = 300;    // seconds of flight in which the idle player must be destroyed
constexpr double restart_watch = 60;  // seconds after the restart in which the next hit is looked for
constexpr double fight_watch = 300;   // seconds the pilot has to destroy the warship

struct Outcome {
    double first_hit = -1;          // flight time of the first damage to the player; -1 none
    double destroyed = -1;          // flight time of the player's destruction; -1 none
    double restart_first_hit = -1;  // seconds from the restart to the next damage; -1 none
    double warship_destroyed = -1;  // flight time of the warship's destruction; -1 none
};

// A first run in the flight screen. The seed replaces the generator's unseeded start, so the
// region's fields and the start scatter come out differently for each seed.
class FirstRun {
public:
    explicit FirstRun(unsigned seed) {
        reset_simulation();
        set_application_defaults();
        for (int i = 0; i < ships_in_flight(); ++i) ship_file_io(SHIP_FILE_LOAD, i);
        std::srand(seed);
        load_region();
        time_step = 0.02f;
        sim_time = 0;
        real_time = 0;
        for (int k = 0; k < timer_count; ++k) timer_flags[k] = 0, timer_last[k] = 0;
        current_window = WINDOW_FLIGHT;
        xwin_size[0] = 1024, xwin_size[1] = 768;
        mouse_yoke = 0;
        mouse_clicked = 0;
        joystick_active = 0;
        JOY_fire_up();
        restart_flight();
    }

    // One frame as the application frame runs it: the timer flags by the clock, the device poll
    // (the mouse yoke), every present ship and the world. Five seconds after the player's
    // destruction its notice is accepted, which lets go of the yoke, and the flight restarts.
    void frame() {
        real_time += time_step;
        raise_timer_flags();
        JOY_poll();
        fly_frame();
        first_frame = 0;
        if (ships[0].destroyed && sim_time > ships[0].destroyed_at + 5.0) {
            mouse_yoke = 0;
            restart_flight();
            restarted_at_ = sim_time;
        }
    }
    bool restarted() const { return restarted_at_ >= 0; }
    double restarted_at() const { return restarted_at_; }

private:
    double restarted_at_ = -1;
};

// Damage to the player's hull since the last look.
class HitWatch {
public:
    bool hit() {
        const bool h = ships[0].hull < hull_;
        hull_ = ships[0].hull;
        return h;
    }

private:
    float hull_ = ships[0].hull;
};

Outcome fly_idle(unsigned seed) {
    FirstRun run(seed);
    Outcome out;
    HitWatch watch;
    while (sim_time < idle_watch + 6 && !run.restarted()) {
        run.frame();
        if (run.restarted()) break;
        if (watch.hit() && out.first_hit < 0) out.first_hit = sim_time;
        if (ships[0].destroyed && out.destroyed < 0) out.destroyed = ships[0].destroyed_at;
    }
    if (!run.restarted()) return out;
    HitWatch after;
    while (sim_time < run.restarted_at() + restart_watch && out.restart_first_hit < 0) {
        run.frame();
        if (after.hit()) out.restart_first_hit = sim_time - run.restarted_at();
    }
    return out;
}

void press(int c) { APPLICATION_handlekey(KEY_KIND_CHAR, c); }

// A player who has read the first minute: clicks the middle of the window for the yoke, switches
// stability augmentation on, banks and pulls the nose onto the warship with the mouse, targets it
// with Return, fires torpedoes from beyond the reach of their own blast and the laser when the
// nose is on it.
class Pilot {
public:
    void before_frame() {
        const ShipState& me = ships[0];
        const ShipState& foe = ships[1];
        mouse_clicked = 0;
        release_fire();
        if (me.destroyed || !foe.present) return;
        const float cx = xwin_size[0] / 2.0f, cy = xwin_size[1] / 2.0f;
        if (!mouse_yoke) {
            mouse_pos[0] = cx, mouse_pos[1] = cy;
            mouse_clicked = 1;
            if (!me.stab_aug_on) press('s');
            return;
        }
        float rel[3], b[3];
        for (int k = 0; k < 3; ++k) rel[k] = static_cast<float>(foe.pos[k] - me.pos[k]);
        world_to_body(me.attitude_trig, rel, b);
        const float distance = std::sqrt(rel[0] * rel[0] + rel[1] * rel[1] + rel[2] * rel[2]);
        const float off_nose = std::atan2(std::hypot(b[0], b[1]), -b[2]) * deg_per_rad;
        // Bank until the warship stands above the nose, then pull it down onto the nose.
        const float bank = std::atan2(b[0], b[1]) * deg_per_rad;
        const float climb = std::atan2(b[1], -b[2]) * deg_per_rad;
        const float roll = off_nose > 2 ? bank / 30 : 0;
        const float pitch = std::fabs(bank) < 60 || off_nose > 90 ? climb / 10 : 0;
        // The yoke: 100 units from the centre is full deflection; above the centre pitches down.
        mouse_pos[0] = cx + 100 * std::clamp(roll, -1.0f, 1.0f);
        mouse_pos[1] = cy - 100 * std::clamp(pitch, -1.0f, 1.0f);

        auto locked = [&] { return me.target_kind == TARGET_SHIP && me.target_index == 1; };
        if (off_nose < 5 && !locked()) press(13);
        const float apparent = std::atan2(ship_designs[1].bounding_radius, distance) * deg_per_rad;
        if (locked() && me.torpedoes_left > 0 && distance > 2500 && distance < 4500 && off_nose < 5) {
            fire(WEAPON_TORPEDO);
        } else if (distance < me.laser_reach && off_nose < apparent) {
            fire(WEAPON_LASER);
        }
    }

private:
    // The arrow keys step the weapon choice to a weapon of the kind, then the space bar fires it.
    void fire(int kind) {
        const ShipDesign& d = ship_designs[0];
        for (int n = 0; n < capacity::weapons && d.weapon_type[ships[0].weapon_slot] != kind; ++n)
            APPLICATION_handlekey(KEY_KIND_SPECIAL, d.weapon_type[ships[0].weapon_slot] == WEAPON_LASER ? KEY_DOWN : KEY_UP);
        press(' ');
        fire_held_ = true;
    }
    void release_fire() {
        if (fire_held_) JOY_fire_up();
        fire_held_ = false;
    }
    bool fire_held_ = false;
};

Outcome fly_pilot(unsigned seed) {
    FirstRun run(seed);
    Pilot pilot;
    Outcome out;
    while (sim_time < fight_watch && out.warship_destroyed < 0 && out.destroyed < 0) {
        pilot.before_frame();
        run.frame();
        if (ships[0].destroyed) out.destroyed = ships[0].destroyed_at;
        else if (ships[1].destroyed) out.warship_destroyed = ships[1].destroyed_at;
    }
    return out;
}

class FirstMinuteTest : public SimTest {
protected:
    static void SetUpTestSuite() {
        std::filesystem::current_path(ASTRELLE_RES_ROOT);
        build_folder_table();
        fill_constant_tables();
    }
    void TearDown() override {
        SimTest::TearDown();
        mouse_yoke = 0;
        mouse_clicked = 0;
        JOY_fire_up();
        // What the yoke last moved would fly the player's ship of the next test in this program.
        std::fill(std::begin(joy_moved), std::end(joy_moved), 0);
        std::fill(std::begin(joy_controls), std::end(joy_controls), 0.0f);
    }
};

TEST_F(FirstMinuteTest, AnIdlePlayerHasTheFirstMinuteAndStillLoses) {
    int late_first_hit = 0, destroyed_in_time = 0, quiet_restart = 0;
    for (unsigned seed = 1; seed <= seed_count; ++seed) {
        const Outcome o = fly_idle(seed);
        std::printf("idle, seed %2u: first hit %6.1f s, destroyed %6.1f s, after the restart first hit %5.1f s\n", seed,
                    o.first_hit, o.destroyed, o.restart_first_hit);
        if (o.first_hit < 0 || o.first_hit >= 45) ++late_first_hit;
        if (o.destroyed >= 0 && o.destroyed <= idle_watch) ++destroyed_in_time;
        if (o.destroyed >= 0 && (o.restart_first_hit < 0 || o.restart_first_hit >= 15)) ++quiet_restart;
    }
    EXPECT_GE(late_first_hit, 9) << "seeds whose first hit came after 45 s of flight";
    EXPECT_GE(destroyed_in_time, 9) << "seeds in which the warship destroyed the idle player within 5 minutes";
    EXPECT_GE(quiet_restart, 9) << "seeds with no hit in the first 15 s after the restart";
}

TEST_F(FirstMinuteTest, APilotWithTheMouseYokeCanWin) {
    int won = 0;
    for (unsigned seed = 1; seed <= seed_count; ++seed) {
        const Outcome o = fly_pilot(seed);
        std::printf("pilot, seed %2u: %s at %6.1f s\n", seed, o.warship_destroyed >= 0 ? "won" : "lost",
                    o.warship_destroyed >= 0 ? o.warship_destroyed : o.destroyed);
        if (o.warship_destroyed >= 0) ++won;
    }
    EXPECT_GT(won, static_cast<int>(seed_count) / 2) << "seeds in which the pilot destroyed the warship";
}

}  // namespace
