// Which of the simulator's screens stand still: the paused flight once its camera has settled,
// and what undoes that; the settings screens; the flicker and the dust of a paused picture; and a
// paused flight in the real frame loop, which keeps its input/output step on every pass but draws
// only after a change.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/hud.h"
#include "Astrelle/overlays.h"
#include "Astrelle/space_main.h"
#include "Astrelle/still_screens.h"
#include "Common/Files/io_prefs.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_pacing.h"
#include "Common/JoyNetSoundHard/hl_io_step.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "Common/World/0_plot_utils.h"
#include "sim_fixture.h"
#include "support/resource_gl_test.h"
#include "support/scripted_clock.h"

namespace {

TEST(StillScreenList, SettingsScreensStandStillUnlessTheyShowSomethingLive) {
    const int page = saved_state_block.data_output_page;
    saved_state_block.data_output_page = 0;
    out_dat_graph.fill(0);
    out_dat_screen.fill(0);
    struct Case {
        int window;
        bool still;
    } cases[] = {{1, true}, {2, true}, {3, true}, {4, false}, {5, true}, {6, true}, {7, true}, {8, false}, {-1, false}};
    for (const Case& c : cases) EXPECT_EQ(simulator_screen_still(c.window), c.still) << "window " << c.window;

    saved_state_block.data_output_page = 1;
    EXPECT_FALSE(simulator_screen_still(2)) << "the graph grows and scrolls by itself";
    saved_state_block.data_output_page = 0;
    for (int j = 0; j < 6; ++j) out_dat_graph[static_cast<std::size_t>(j)] = 1;
    EXPECT_FALSE(simulator_screen_still(2)) << "six graph rows: the page clears one a frame";
    out_dat_graph.fill(0);
    saved_state_block.data_output_page = page;
}

TEST(StillScreenList, FlickerHoldsStillWhileTheFlightStands) {
    current_window = WINDOW_FLIGHT;
    sim_paused = 1;
    for (int i = 0; i < 20; ++i) ASSERT_EQ(flicker_random(), 0.5f);
    sim_paused = 0;
    current_window = 3;
    for (int i = 0; i < 20; ++i) ASSERT_EQ(flicker_random(), 0.5f) << "the flight does not run under a window";
    current_window = WINDOW_FLIGHT;
    std::set<float> seen;
    for (int i = 0; i < 20; ++i) {
        const float r = flicker_random();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        seen.insert(r);
    }
    EXPECT_GT(seen.size(), 10u) << "in flight it flickers";
}

// A lone player's ship in an empty world, paused, drawn as the application frame draws it.
class StillFlight : public FlightSceneTest {
protected:
    void SetUp() override {
        FlightSceneTest::SetUp();
        if (IsSkipped()) return;
        reset_simulation();
        fatal_alerts_throw = false;
        ship_count = 1;
        small_design(ship_designs[0]);
        ship_designs[0].max_hull = 100;
        ShipState& s = ships[0];
        s.present = 1;
        s.hull = 100;
        s.attitude_trig[TRIG_COS_HEADING] = s.attitude_trig[TRIG_COS_PITCH] = s.attitude_trig[TRIG_COS_ROLL] = 1;
        use_ip.fill(0);
        out_dat_screen.fill(0);
        overlay_noise_on = 0;
        saved_state_block.g_wash_enabled = 0;
        replay_mode = 0;
        show_targeting = 0;
        field_of_view = 45;
        frustum_shift = {0, 0};
        view_offset = {0, 0, 0};
        monitor_offsets = {0, 0, 0};
        view_zoom = {1, 1};
        view_zoom_request = -1;
        key_help_on = 0;
        first_frame = 0;
        sim_paused = 1;
        current_window = WINDOW_FLIGHT;
        view_mode = VIEW_FORWARD;
    }
    void TearDown() override {
        sim_paused = 0;
        fatal_alerts_throw = false;
    }
    void frame() {
        gl().reset_frame();
        draw_world_noting_camera();
    }
    // Frames until the picture stands still; -1 when it does not within `limit`.
    int frames_to_rest(int limit) {
        for (int i = 1; i <= limit; ++i) {
            frame();
            if (flight_screen_still()) return i;
        }
        return -1;
    }
};

TEST_F(StillFlight, APausedCockpitIsStillOnceItsCameraRestsAndEachLiveThingUndoesThat) {
    ASSERT_GT(frames_to_rest(5), 0);
    struct Case {
        const char* what;
        std::function<void()> change, undo;
    } cases[] = {
        {"the flight runs", [] { sim_paused = 0; }, [] { sim_paused = 1; }},
        {"a data row on screen", [] { out_dat_screen[0] = 1; }, [] { out_dat_screen[0] = 0; }},
        {"the noise overlay", [] { overlay_noise_on = 1; }, [] { overlay_noise_on = 0; }},
        {"the G-load wash eases", [] { saved_state_block.g_wash_enabled = 1; }, [] { saved_state_block.g_wash_enabled = 0; }},
        {"the replay time line", [] { replay_mode = 1; }, [] { replay_mode = 0; }},
        {"the ship is destroyed", [] { ships[0].destroyed = 1; }, [] { ships[0].destroyed = 0; }},
        {"a view is requested", [] { view_mode = VIEW_CHASE; }, [] { view_mode = -1; }},
        {"a zoom is requested", [] { view_zoom_request = VIEW_ZOOM_IN; }, [] { view_zoom_request = -1; }},
        {"a flight starts", [] { first_frame = 1; }, [] { first_frame = 0; }},
        {"damage still to turn into failures", [] { ships[0].hull = 0; }, [] { ships[0].hull = 100; }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_FALSE(flight_screen_still()) << c.what;
        c.undo();
        EXPECT_TRUE(flight_screen_still()) << "after: " << c.what;
    }
    // The eye follows the ship: a frame that moves it is followed by one that draws again.
    ships[0].pos[0] += 10;
    frame();
    EXPECT_FALSE(flight_screen_still()) << "the camera moved in the last frame";
    frame();
    EXPECT_TRUE(flight_screen_still());
}

// A first start shows the key list: its pulsing title must not keep a paused flight drawing.
TEST_F(StillFlight, AShownKeyListLetsAPausedFlightRestWithItsTitleHeldSteady) {
    key_help_on = 1;
    ASSERT_GT(frames_to_rest(5), 0) << "the key list keeps a paused flight drawing";
    auto picture_at_pulse = [&](float level) {
        OGL_set_pulse_colours(level);
        frame();
        return gl().read_rgb(0, 0, gl().width(), gl().height());
    };
    const auto dim = picture_at_pulse(0.7f);
    const auto bright = picture_at_pulse(1.0f);
    EXPECT_EQ(pixels_differing(dim, bright, 0), 0) << "the paused picture follows the pulse";
    // While the flight runs the title pulses: the list's picture moves with the level.
    sim_paused = 0;
    const auto running_dim = picture_at_pulse(0.7f);
    const auto running_bright = picture_at_pulse(1.0f);
    EXPECT_GT(pixels_differing(running_dim, running_bright, 8), 20) << "the title no longer pulses";
    OGL_set_pulse_colours(1.0f);
}

TEST_F(StillFlight, DamageOnAPausedCockpitTurnsIntoFailuresBeforeThePictureStands) {
    ships[0].hull = 0;
    const int due = HUD_failures_due(0, 100);
    ASSERT_GT(due, 1);
    const int frames = frames_to_rest(200);
    int failed = 0;
    for (const int f : ships[0].failure) failed += f != 0;
    EXPECT_EQ(failed, due) << "still only once every failure the damage calls for is in";
    EXPECT_GE(frames, due) << "at most one failure a frame";
    // Outside the forward view no failures are drawn in, so none are waiting.
    view_mode = VIEW_POINT;
    ships[0].hull = 50;
    ships[0].failure[0] = ships[0].failure[1] = 0;
    EXPECT_GT(frames_to_rest(5), 0);
}

TEST_F(StillFlight, TheSpotCameraKeepsEasingBeforeThePictureStands) {
    ASSERT_GT(frames_to_rest(5), 0);
    view_mode = VIEW_SPOT;
    const int frames = frames_to_rest(600);
    EXPECT_GT(frames, 20) << "the spot camera turns towards the ship for a while";
    EXPECT_GT(frames, 0) << "and then rests";
}

TEST_F(StillFlight, TheDustStandsWhilePausedAndStreamsInFlight) {
    ships[0].vel[0] = 100;
    frame();
    const auto paused = space_dust_offset;
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(space_dust_offset, paused) << "the ship does not move, nor does the dust";
    sim_paused = 0;
    frame();
    EXPECT_NEAR(space_dust_offset[0] - paused[0], 100 * time_step, 1e-3);
}

// The real frame loop on a paused flight, paced on a scripted clock.
class PacedFlight : public StillFlight {
protected:
    static inline int mixes = 0, polls = 0;
    void SetUp() override {
        StillFlight::SetUp();
        if (IsSkipped()) return;
        mixes = polls = 0;
        io_devices = {[] {}, [](int) {}, [] { ++mixes; }, [] { ++polls; }, [](int, int) {}, [] {}};
        application_screen_still = simulator_screen_still;
        scripted::take_paced_loop(50);
    }
    void TearDown() override {
        scripted::release_paced_loop();
        io_devices = default_io_devices();
        application_screen_still = nullptr;
        StillFlight::TearDown();
    }
    // Passes run, and which of them drew (a drawn pass sleeps after its swap; a still one waits
    // for input).
    static std::vector<bool> run(int passes) {
        const std::size_t first = scripted::waits.size();
        for (int i = 0; i < passes; ++i) MACIBM_run_frame();
        std::vector<bool> drawn;
        for (std::size_t i = first; i < scripted::waits.size(); ++i) drawn.push_back(!scripted::waits[i].wake_on_input);
        return drawn;
    }
    static int count(const std::vector<bool>& v, bool value) {
        return static_cast<int>(std::count(v.begin(), v.end(), value));
    }
};

TEST_F(PacedFlight, APausedFlightRunsItsInputOutputStepOnEveryPassAndDrawsOnlyAfterAChange) {
    MACIBM_run_frame();  // the first pass has no deadline to wait for
    const std::vector<bool> settling = run(40);
    EXPECT_LT(count(settling, true), 10) << "drawn until the camera rests";
    EXPECT_EQ(std::vector<bool>(settling.end() - 20, settling.end()), std::vector<bool>(20, false));
    EXPECT_EQ(mixes, 41) << "the mixer, on every pass";
    EXPECT_EQ(polls, 41) << "the joystick, on every pass";
    for (std::size_t i = 1; i < scripted::waits.size(); ++i)
        ASSERT_NEAR(scripted::waits[i].until - scripted::waits[i - 1].until, 0.02, 1e-9) << "pass " << i;

    // A key (here its redraw request alone) makes the next passes draw, then it stands again.
    request_redraw();
    EXPECT_EQ(run(5), (std::vector<bool>{true, true, true, false, false}));
    // In flight every pass draws.
    sim_paused = 0;
    EXPECT_EQ(run(10), std::vector<bool>(10, true));
    EXPECT_EQ(mixes, 56);
}

}  // namespace
