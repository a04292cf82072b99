// The per-frame input/output step.
#include "Common/JoyNetSoundHard/hl_io_step.h"

#include "Astrelle/space_main.h"
#include "Common/Files/io_prefs.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "Common/JoyNetSoundHard/hl_sound.h"

namespace {

// The wish for the sound loops in the last frame; the first frame always acts on its wish.
int sound_wish = 0;
int sound_wish_taken = 0;

void sound_step() {
    const int wanted = sound_on && !sim_paused && current_window == WINDOW_FLIGHT ? 1 : 0;
    if (!sound_wish_taken || wanted != sound_wish) {
        sound_wish = wanted;
        sound_wish_taken = 1;
        SND_start_loops(wanted);
    }
    // On every screen, paused or not: the loops are stopped there, so this mixes the click alone
    // and a click is never heard late.
    SND_mix_frame();
}

}  // namespace

void io_step() {
    // pending: the texture reload check, the time of day, the replay index and the data-output
    // rows with their UDP send.
    sound_step();
    JOY_poll();
}
