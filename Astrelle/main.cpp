// Program entry: start up, run frames until the quit flag is set, shut down saving the preferences.
#include "Astrelle/render_cache.h"
#include "Astrelle/space_main.h"
#include "Common/GenC/hl_mnw.h"

int main() {
    keep_draw_buffers_in_heap();
    APPLICATION_init();
    MACIBM_startup_finished();
    while (!quit_flag) MACIBM_run_frame();
    // A preference file that could not be written makes the run end in failure.
    return MACIBM_shutdown(1) ? 0 : 1;
}
