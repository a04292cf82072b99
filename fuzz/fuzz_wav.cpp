// WAV file: written over each of the three sounds (the two loops and the click) and loaded as
// start-up loads them, then the loops started and the click played and mixed for a few frames into
// /dev/null (the device's queue answers scripted, always with room).
#include <fcntl.h>
#include <unistd.h>

#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/JoyNetSoundHard/hl_sound.h"
#include "fuzz/support/fuzz_env.h"

namespace {
int roomy_queue(int, sound_queue_state* state) {
    *state = {256, 256, 256, sound_block_frames * 4};
    return 1;
}
constexpr const char* sound_files[capacity::sound_slots] = {"avionics.wav", "thrusters.wav", "click.wav"};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start(false, [] { return seeds_from_folder("Astrelle Resources/sounds", ".wav"); });
    sound_fd = ::open("/dev/null", O_WRONLY);
    sound_queue_query = roomy_queue;
    sound_looping = {1, 1, 0};
    return 0;
}

int fuzz_one_input(const std::uint8_t* data, std::size_t size) {
    for (const char* file : sound_files) fuzz_write_resource(sounds_folder + file, data, size);
    sound_loaded.fill(0);
    sound_requested.fill(0);
    // A refused file ends the loads there, as its fatal alert ends the start.
    fuzz_run([&] {
        for (int slot = 0; slot < capacity::sound_slots; ++slot) SND_load_wav(slot, "", sound_files[slot]);
    });
    fuzz_run([&] {
        sound_ok = 1;
        sound_on = 1;
        real_time = 100;
        SND_start_loops(1);
        SND_play(SOUND_CLICK, 1.3f, 0.8f);
        for (int f = 0; f < 3; ++f) {
            SND_set_pitch_volume(SOUND_AVIONICS, 0.7f + f, 1.0f);
            SND_set_pitch_volume(SOUND_CLICK, 0.5f + f, 1.0f);
            SND_mix_frame();
        }
        SND_start_loops(0);
        sound_ok = 0;
    });
    sound_ok = 0;
    return 0;
}
