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

// A rectangle in panel units of the logical screen (x, y of its lower-left corner).
struct PanelRect {
    float x, y, width, height;
};
// Where an item of this size stands when it is centred on the X window, in panel units of the
// logical screen. The logical 1024 x 768 screen is centred horizontally on the window's bottom
// edge, so an item as large as the window gets (-(W - 1024) / 2, 0), and a layout made for a
// 1024 x 768 window gets (0, (H - 768) / 2). Subtract window_x_offset() and window_y_offset() to
// draw it in the current in-screen window.
PanelRect centred_on_window(float width, float height);
