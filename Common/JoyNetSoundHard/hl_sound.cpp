// Sound: the device, the three sound slots and the software mixer.
#include "Common/JoyNetSoundHard/hl_sound.h"

#include "Common/GenC/hl_mnw_windows.h"

int sound_ok = 0;

// pending: open "/dev/dsp", set 16-bit stereo at 22050 Hz and the fragment size, mark slots 0 and 1 looping;
// until then the run is silent, as on a machine without the device.
int SND_init() { return 0; }

int SND_init_speech() {
    MACIBM_show_loading("Will init speech synthesis.");
    return 0;
}

// pending: close the device when it was opened.
void SND_close() {}

// pending: mark the slot as requested and set its pitch and volume for the mixer.
void SND_play(int, float, float) {}

// pending: set the loops from the engines and the camera and write the mixed block to the device.
void SND_mix_frame() {}

// pending: start the avionics and thruster loops (on) or stop every slot (off).
void SND_start_loops(int) {}
