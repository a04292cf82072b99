// Program entry: start up, run frames until the quit flag is set, shut down saving the preferences.
#include "Astrelle/render_cache.h"
#include "Astrelle/space_main.h"
#include "Common/GenC/hl_mnw.h"

int main() {
    keep_draw_buffers_in_heap();
    APPLICATION_init();
    while (!quit_flag) MACIBM_run_frame();
    MACIBM_shutdown(1);
    return 0;
}
