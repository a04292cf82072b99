/*
 * Replaces the frame loop's time source with a counter, so time advances with the number of
 * readings and not with the machine's speed.
 */
#include "scripted_clock.h"

#include "Astrelle/space_main.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_windows.h"

namespace scripted {

std::function<void(int)> script;
int passes = 0;

double clock() {
    ++passes;
    // Counted up first, so the script's first pass is 1, read as 0.03 s.
    if (script) script(passes);
    return passes * 0.03;
}

void take_frame_loop() {
    current_window = 0;
    gui_ready = 1;
    drawing_enabled = 1;
    clock_started = 0;
    passes = 0;
    script = nullptr;
    clock_source = clock;
    key_hook = [](int, int) {};
    open_menu = -1;
}

void release_frame_loop() {
    script = nullptr;
    clock_source = monotonic_clock_seconds;
    key_hook = APPLICATION_handlekey;
    MACIBM_open_window(0);
}

}  // namespace scripted
