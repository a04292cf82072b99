// In-screen windows: the one window of the logical screen that is current, its rectangle and
// title, the switch that brings a window in, and the start-up progress screen.
#pragma once

#include <string>

#include "Common/GenC/hl_mnw.h"

// The alert, the question box and the two file dialogs run their own loops over the frame loop.
inline bool is_modal_window_id(int id) { return id >= WINDOW_ALERT && id <= WINDOW_SAVE; }

// x offset, y offset, width, height of the current window in the 1024 x 768 logical screen.
extern float window_rect[4];
extern std::string window_title;
extern int window_opened;  // set by the first window switch
extern int loading_step;   // progress steps drawn so far

// Switches the current window: size, centring, title, background, and drops open menus,
// the text focus and the mouse state.
void MACIBM_open_window(int id);
// Uploads the shared image buffer as the 1024 x 1024 background texture (slot 480).
void MACIBM_load_background_texture();
// One step of the start-up progress screen with a status line; swaps the buffers.
void MACIBM_show_loading(const std::string& text);
