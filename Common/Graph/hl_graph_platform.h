// The few platform values the drawing layer reads (window size, panel geometry, current window),
// gathered in one place so that the drawing code does not depend on how the platform stores them.
#pragma once

struct PanelGeometry {
    float x_offset;   // panel x 0 in window pixels
    float y_offset;   // height of the window above the 768-unit logical screen
    float scale;
    float visible[4];  // left, bottom, right, top in panel units
};

int xwin_width();
int xwin_height();
PanelGeometry panel_geometry();
// The current in-screen window's offsets and size in panel units.
float window_x_offset();
float window_y_offset();
float window_width();
float window_height();
int current_window_id();
