// The per-frame input/output step.
#include "Common/JoyNetSoundHard/hl_io_step.h"

#include "Common/JoyNetSoundHard/hl_joy.h"

void io_step() {
    // pending: the texture reload check, the time of day, the sound loops and mixer, the replay
    // index and the data-output rows with their UDP send.
    JOY_poll();
}
