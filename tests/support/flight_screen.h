// The flight screen of a W x H X window, as start-up and the window switch leave it: the window's
// size, the panel geometry, and the flight screen current, as wide and high as the window (its x
// offset negative on a window wider than 1024).
#pragma once

#include "Common/GenC/hl_mnw.h"

inline void open_flight_screen(int W, int H) {
    xwin_size[0] = W;
    xwin_size[1] = H;
    set_panel_geometry(W, H);
    window_rect[0] = -(W - 1024) / 2.0f;
    window_rect[1] = 0;
    window_rect[2] = static_cast<float>(W);
    window_rect[3] = static_cast<float>(H);
    current_window = WINDOW_FLIGHT;
}
