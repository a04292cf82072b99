// The platform values the drawing layer reads, in one place.
#include "Common/Graph/hl_graph_platform.h"

#include "Common/GenC/hl_mnw.h"

// Gives the drawing layer its window size, panel geometry and current window by reading platform
// globals on each call. Nothing is cached here, so a resized window shows at the next call.
int xwin_width() {
    return xwin_size[0];
}

int xwin_height() {
    return xwin_size[1];
}

PanelGeometry panel_geometry() {
    PanelGeometry g{};
    g.x_offset = static_cast<float>(screen_setup[5]);
    g.y_offset = static_cast<float>(screen_setup[6]);
    g.scale = static_cast<float>(screen_setup[7]);
    for (int k = 0; k < 4; ++k) g.visible[k] = static_cast<float>(screen_setup[8 + k]);
    return g;
}

float window_x_offset() {
    return window_rect[0];
}
float window_y_offset() {
    return window_rect[1];
}
float window_width() {
    return window_rect[2];
}
float window_height() {
    return window_rect[3];
}

int current_window_id() {
    return current_window;
}

// An item larger than the screen gets a negative corner: a width of 1280 gives x = -128.
PanelRect centred_on_window(float width, float height) {
    return {(1024 - width) / 2, (static_cast<float>(xwin_size[1]) - height) / 2, width, height};
}
