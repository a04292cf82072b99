// The sound settings screen driven frame by frame: each control edits its own setting and
// nothing else, and the screen draws its controls where they are clicked.
#include <gtest/gtest.h>

#include "Astrelle/settings_screens.h"
#include "Common/Files/io_prefs.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/Graph/hl_btn.h"
#include "Common/JoyNetSoundHard/hl_sound.h"
#include "support/gl_context.h"

namespace {

class SoundScreen : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        gl().reset_frame();
        current_window = 6;
        window_rect[0] = window_rect[1] = 0;
        window_rect[2] = 1024;
        window_rect[3] = 768;
        open_menu = -1;
        slider_grabbed = 0;
        sound_on = 1;
        sound_inside_quiet = 0;
        sound_volume = 0.75f;
    }
    // One frame of the screen with the pointer at (x, y).
    static void frame(float x, float y, bool click, bool held) {
        mouse_pos[0] = x;
        mouse_pos[1] = y;
        mouse_clicked = click ? 1 : 0;
        mouse_held = (click || held) ? 1 : 0;
        sound_window();
        mouse_clicked = mouse_held = 0;
    }
};

TEST_F(SoundScreen, EachControlEditsItsOwnSetting) {
    struct Case {
        const char* what;
        float x, y;
        bool click, held;
        int on, quiet;
        float volume;
    };
    const Case cases[] = {
        {"sound switch", 26, 266, true, false, 0, 0, 0.75f},
        {"sound switch again", 26, 266, true, false, 1, 0, 0.75f},
        {"quiet inside", 46, 246, true, false, 1, 1, 0.75f},
        {"volume dragged to the middle", 400, 243, false, true, 1, 1, 0.505f},
        {"volume dragged past the left end", 312, 243, false, true, 1, 1, 0.01f},
        {"volume dragged to the right end", 480, 243, false, true, 1, 1, 1.0f},
        {"a click on the panel between", 200, 255, true, false, 1, 1, 1.0f},
    };
    for (const Case& c : cases) {
        frame(c.x, c.y, c.click, c.held);
        EXPECT_EQ(sound_on, c.on) << c.what;
        EXPECT_EQ(sound_inside_quiet, c.quiet) << c.what;
        EXPECT_NEAR(sound_volume, c.volume, 1e-4) << c.what;
    }
}

TEST_F(SoundScreen, DrawsItsControlsWhereTheyAreClicked) {
    frame(900, 700, false, false);
    EXPECT_GT(gl().count_ink(17, 260, 18, 18), 20);   // the sound switch
    EXPECT_GT(gl().count_ink(37, 240, 18, 18), 20);   // quiet inside
    EXPECT_GT(gl().count_ink(320, 233, 160, 20), 200);  // the volume track
}

}  // namespace
