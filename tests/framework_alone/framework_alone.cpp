// The framework with no application above it: every hook it declares, defined as an empty routine.
// That this program links shows that the framework needs nothing of the simulator but its hooks.
#include <cstdio>

#include "Common/GenC/hl_application.h"

void APPLICATION_init() {}
void APPLICATION_frame() {}
void APPLICATION_handlemenu(int) {}
void APPLICATION_handlekey(int, int) {}
void APPLICATION_prefs(int, int, int) {}
std::string APPLICATION_window_title(int) { return {}; }
int& APPLICATION_data_output_page() {
    static int page = 0;
    return page;
}
void APPLICATION_reload_textures() {}
void APPLICATION_record_replay(int, int) {}
void APPLICATION_sound_source(float position[3], float* thrust_level) {
    position[0] = position[1] = position[2] = 0;
    *thrust_level = 0;
}
void APPLICATION_orbit_look(float, float) {}
void APPLICATION_ship_command(int, int, double) {}
int APPLICATION_joystick_tab() { return 0; }
void APPLICATION_out_dat_cells(int, std::array<out_dat_cell, out_dat_cells>&) {}

int main() {
    std::puts("The framework links with its hooks alone.");
    return 0;
}
