// The X event handler on the program's own window: what each kind of event does to the mouse,
// the click flags, the current window and the fire state, and that unknown events only print.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "Astrelle/camera.h"
#include "Astrelle/space_main.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/JoyNetSoundHard/hl_joy.h"

namespace {

class XEvents : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY")) return;
        xwin_size[0] = 1024;
        xwin_size[1] = 768;
        set_panel_geometry(1024, 768);
        window_ok = MACIBM_create_window() == 1;
        if (!window_ok) return;
        // The tests run beside others on one X server: give the keyboard and auto-repeat back at
        // once, so that keys sent to another test's program reach it.
        auto* d = static_cast<Display*>(x_display_handle());
        XUngrabKeyboard(d, CurrentTime);
        XAutoRepeatOn(d);
        XSync(d, False);
    }
    static void TearDownTestSuite() {
        if (!window_ok) return;
        release_x_window();
        // The display stays open: drop the gone window's last events, which a later test's frame
        // loop in this program would otherwise take.
        XSync(static_cast<Display*>(x_display_handle()), True);
    }
    void SetUp() override {
        if (!window_ok) GTEST_SKIP() << "no X display";
        display = static_cast<Display*>(x_display_handle());
        window = x_window_handle();
        // The very first event opens the current window again and enables drawing.
        current_window = 0;
        handle(MapNotify);
        ASSERT_EQ(drawing_enabled, 1);
        current_window = 0;
        sim_paused = 0;
        mouse_clicked = mouse_released = 0;
        menu_command_hook = [](int) {};
        clear_menu_tables();
    }
    void TearDown() override {
        menu_command_hook = APPLICATION_handlemenu;
        sim_paused = 0;
    }
    // A synthetic event of one type on the program's window.
    static XEvent event_of(int type) {
        XEvent e{};
        e.type = type;
        e.xany.display = display;
        e.xany.window = window;
        return e;
    }
    static void handle(int type) {
        XEvent e = event_of(type);
        MACIBM_handle_xevent(&e);
    }
    static void pointer_to(int x, int y) {
        XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
        XSync(display, False);
    }
    static inline bool window_ok = false;
    static inline Display* display = nullptr;
    static inline unsigned long window = 0;
};

TEST_F(XEvents, UnlistedEventsOnlyPrintTheirTypeNumber) {
    for (int type : {MapNotify, UnmapNotify, ReparentNotify}) {
        SCOPED_TRACE(type);
        current_window = 3;
        open_menu = 2;
        testing::internal::CaptureStdout();
        handle(type);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "X11 threw me something different, and I don't know how to handle it. Email Halvard with "
                       "this message and what you were doing. Event ---> " +
                           std::to_string(type) + "\n");
        EXPECT_EQ(current_window, 3);
        EXPECT_EQ(open_menu, 2);  // no window switch happened
    }
}

TEST_F(XEvents, ListedStructureEventsDoNothing) {
    for (int type : {CreateNotify, ConfigureNotify}) {
        current_window = 3;
        open_menu = 2;
        testing::internal::CaptureStdout();
        handle(type);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(current_window, 3);
        EXPECT_EQ(open_menu, 2);
    }
}

TEST_F(XEvents, VisibilityReopensTheWindowUnlessPaused) {
    struct Case {
        int paused;
        int open_menu_after;
    } cases[] = {{0, -1}, {1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paused);
        MACIBM_open_window(3);
        sim_paused = c.paused;
        open_menu = 2;
        handle(VisibilityNotify);
        EXPECT_EQ(current_window, 3);
        EXPECT_EQ(open_menu, c.open_menu_after);  // a re-opening drops the open menu
    }
}

TEST_F(XEvents, DestroyReturnsToTheFlightScreen) {
    MACIBM_open_window(3);
    handle(DestroyNotify);
    EXPECT_EQ(current_window, 0);
    EXPECT_FLOAT_EQ(window_rect[2], 1024);
}

TEST_F(XEvents, AnyKeyReleaseStopsFiring) {
    JOY_fire_down();
    ASSERT_EQ(fire_button, 1);
    handle(KeyRelease);
    // The button is up; a press not yet seen by the physics still fires once.
    EXPECT_EQ(fire_button, 0);
    JOY_fire_pressed();
    EXPECT_FALSE(JOY_fire_held());
}

TEST_F(XEvents, ButtonsSetTheClickFlagsAndTheClickReachesTheMenus) {
    std::string title = "File";
    set_menu_title(0, -1, title);
    const MenuRect box = menu_title_rect[0];
    XEvent press = event_of(ButtonPress);
    press.xbutton.x = static_cast<int>(box.left + 5);
    press.xbutton.y = static_cast<int>(768 - (box.bottom + 5));
    MACIBM_handle_xevent(&press);
    EXPECT_EQ(open_menu, 0);  // the click opened the title under the button
    EXPECT_EQ(mouse_clicked, 0);  // and was consumed by it
    EXPECT_EQ(mouse_released, 0);
    handle(ButtonRelease);
    EXPECT_EQ(mouse_released, 1);

    mouse_clicked = 0;
    MACIBM_open_window(0);
    XEvent beside = event_of(ButtonPress);
    beside.xbutton.x = 500;
    beside.xbutton.y = 400;
    MACIBM_handle_xevent(&beside);
    EXPECT_EQ(mouse_clicked, 1);  // nothing took it: it is left for the screen
}

TEST_F(XEvents, MotionQueriesThePointerIntoWindowUnits) {
    struct Case {
        int window_id;
        int x, y;
        float panel_x, panel_y;
    } cases[] = {
        {0, 0, 0, 0, 768},        // top-left corner of the flight screen
        {0, 1023, 767, 1023, 1},  // bottom-right pixel
        {996, 400, 300, 88, 194}, // inside the alert, offsets (312, 274)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window_id);
        MACIBM_open_window(c.window_id);
        pointer_to(c.x, c.y);
        handle(MotionNotify);
        EXPECT_FLOAT_EQ(mouse_pos[0], c.panel_x);
        EXPECT_FLOAT_EQ(mouse_pos[1], c.panel_y);
    }
    MACIBM_open_window(0);
}

}  // namespace

namespace {
// A held arrow key in an orbit view turns the camera at its rate per second: one step on the
// press, then one on every frame while it stays down; a press and release in one pass is one step.
class HeldArrows : public XEvents {
protected:
    void SetUp() override {
        XEvents::SetUp();
        if (IsSkipped()) return;
        current_view = 910;
        external_view = 1;
        orbit_distance = 4;  // rate 0.4 rad/s
        orbit_angles[0] = 1;
        time_step = 0.02f;
    }
    void TearDown() override {
        key(KeyRelease);
        external_view = 0;
        current_view = 900;
        XEvents::TearDown();
    }
    static void key(int type) {
        XEvent e = event_of(type);
        e.xkey.keycode = XKeysymToKeycode(display, XK_Left);
        MACIBM_handle_xevent(&e);
    }
    static constexpr float step = 0.4f * 0.02f;
};

TEST_F(HeldArrows, TurnTheOrbitCameraEveryFrameUntilReleased) {
    key(KeyPress);
    EXPECT_NEAR(orbit_angles[0], 1 + step, 1e-5);
    for (int frame = 0; frame < 10; ++frame) held_view_keys();  // the first is the press's own frame
    EXPECT_NEAR(orbit_angles[0], 1 + 10 * step, 1e-5);
    key(KeyRelease);
    for (int frame = 0; frame < 5; ++frame) held_view_keys();
    EXPECT_NEAR(orbit_angles[0], 1 + 10 * step, 1e-5);
}

TEST_F(HeldArrows, PressAndReleaseWithinOneFrameIsOneStep) {
    key(KeyPress);
    key(KeyRelease);
    for (int frame = 0; frame < 5; ++frame) held_view_keys();
    EXPECT_NEAR(orbit_angles[0], 1 + step, 1e-5);
}

TEST_F(HeldArrows, CockpitViewsDoNotRepeatTheWeaponChoice) {
    external_view = 0;
    current_view = 900;
    key(KeyPress);
    for (int frame = 0; frame < 5; ++frame) held_view_keys();
    EXPECT_NEAR(orbit_angles[0], 1, 1e-6);
}
}  // namespace
