// The sound settings screen (window 6): the sound switch, the quiet-inside switch and the volume.
#include <cmath>
#include <string>

#include "Astrelle/settings_screens.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/Graph/hl_btn.h"
#include "Common/JoyNetSoundHard/hl_sound.h"

void sound_window() {
    BTN_window_frame(1, 19);
    float right = 0, top = 0;
    BTN_panel(0, 13, 10, 222, 500, 66, "", &right, &top);
    // A switch turned off stops the loops at the next frame, through the input/output step.
    BTN_check_box(26, 265, &sound_on, text_strings[191], 0);
    BTN_check_box(46, 245, &sound_inside_quiet, text_strings[192], 0);
    const std::string percent = std::to_string(static_cast<int>(std::lround(sound_volume * 100)));
    BTN_slider(320, 243, 160, 44, 0.01f, 1.0f, &sound_volume, 1, text_strings[628], percent);
}
