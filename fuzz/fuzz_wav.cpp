// WAV file: written over the click sound and loaded as start-up loads it, then played and mixed for
// a few frames into /dev/null (the device's queue answers scripted, always with room).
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
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start(false, [] { return seeds_from_folder("Astrelle Resources/sounds", ".wav"); });
    sound_fd = ::open("/dev/null", O_WRONLY);
    sound_queue_query = roomy_queue;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_write_resource(sounds_folder + "click.wav", data, size);
    fuzz_run([&] {
        SND_load_wav(SOUND_CLICK, "", "click.wav");
        sound_ok = 1;
        sound_on = 1;
        real_time = 100;
        SND_play(SOUND_CLICK, 1.3f, 0.8f);
        for (int f = 0; f < 3; ++f) {
            SND_set_pitch_volume(SOUND_CLICK, 0.5f + f, 1.0f);
            SND_mix_frame();
        }
        SND_stop(SOUND_CLICK);
        sound_ok = 0;
    });
    return 0;
}
