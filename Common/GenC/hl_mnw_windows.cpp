// In-screen windows: the switch that makes a window current, its size, centring, title and
// background, and the start-up progress screen.
#include "Common/GenC/hl_mnw_windows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Common/GenC/capacities.h"
#include "Common/GenC/hl_application.h"
#include "Common/GenC/hl_dataout.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_pacing.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/Graph/hl_btn.h"
#include "Common/Graph/hl_graph.h"
#include "Common/Graph/hl_graph_platform.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "Common/JoyNetSoundHard/hl_sound.h"

// Covers the whole logical screen at first, so set_mouse_position subtracts a zero window offset
// until a window is opened.
float window_rect[4] = {0, 0, 1024, 768};
std::string window_title;
int window_opened = 0;
int loading_step = 0;

namespace {

constexpr int background_slot = 480;
constexpr int background_side = 1024;
constexpr int gl_rgba = 0x1908;  // GL_RGBA

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
float round_away(float v) { return v >= 0 ? std::floor(v + 0.5f) : -std::floor(-v + 0.5f); }

// Texts of the version line on the progress screen.
const char* const version_line =
    "Astrelle  Version 1.40 - a spaceflight and ship-battle simulator with a built-in ship designer. "
    "Astrelle is free software. Fly with the keyboard, the mouse or a joystick; move the mouse to the "
    "top of the screen for the menus.";

}  // namespace

void MACIBM_load_background_texture() {
    tex_width[background_slot] = background_side;
    tex_height[background_slot] = background_side;
    OGL_load_tex("background texture", background_slot, 0, -107, gl_rgba, image_buffer);
}

void MACIBM_open_window(int id) {
    // Kept because current_window is overwritten further down. The id may equal the current one:
    // the event handler reopens the current window, and everything below is then done again.
    const int leaving = current_window;
    window_opened = 1;
    request_redraw();
    OGL_projection(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    SND_start_loops(id == WINDOW_FLIGHT ? 1 : 0);
    // Runs only on the way out of window 2 while output page 0 is up; an alert opening from there
    // skips the call.
    if (leaving == 2 && APPLICATION_data_output_page() == 0 && id != WINDOW_ALERT) init_out_dat();

    // An id without a case below takes the X window's full size and keeps the title of the window
    // before it.
    float width = static_cast<float>(xwin_size[0]), height = static_cast<float>(xwin_size[1]);
    switch (id) {
        case 1:
            width = 1000, height = 750;
            window_title = APPLICATION_window_title(id);
            break;
        case 3:
            width = 520, height = 275;
            window_title = "Other Ships";
            break;
        case WINDOW_ALERT:
            width = 400, height = 220;
            window_title = text_strings[600];
            break;
        case WINDOW_QUESTION:
            width = 300, height = 166;
            window_title = text_strings[601];
            break;
        case WINDOW_OPEN:
        case WINDOW_SAVE:
            width = 341, height = 484;
            window_title = text_strings[601];
            break;
        default:
            break;
    }

    active_text_field = -1;
    BTN_forget_text_focus();
    open_menu = -1;
    popup_list_id = 0;  // a choice list left open must not reopen on the next screen
    current_window = id;

    // Centred on the X window, whatever its size; a window as large as the X window fills it.
    const PanelRect placed = centred_on_window(width, height);
    window_rect[0] = round_away(placed.x);
    // Only y is held at zero or above; x is stored as it comes out, even when negative.
    window_rect[1] = std::max(0.0f, round_away(placed.y));
    window_rect[2] = width;
    window_rect[3] = height;

    mouse_yoke = 0;
    mouse_held = 0;
    mouse_clicked = 0;
    menu_title_rect[capacity::popup_menu_index] = MenuRect{-1, -1, -1, -1};

    // Flight uploads the image buffer as it stands; other windows first paint it over with colour
    // 28, so its earlier contents are lost. The buffer must hold 1024 x 1024 texels of 4 bytes,
    // which is 4,194,304 bytes.
    if (id != WINDOW_FLIGHT && image_buffer) {
        const auto& c = colour_table[28];
        // A component of 0.5 becomes 127, since the cast drops the fraction.
        const unsigned char texel[4] = {static_cast<unsigned char>(c[0] * 255), static_cast<unsigned char>(c[1] * 255),
                                        static_cast<unsigned char>(c[2] * 255), 255};
        unsigned char* p = image_buffer;
        for (int i = 0; i < background_side * background_side; ++i, p += 4) std::memcpy(p, texel, 4);
    }
    MACIBM_load_background_texture();
}

void MACIBM_show_loading(const std::string& text) {
    if (!window_opened) return;
    // The progress screen stands in the logical screen whatever window is current.
    const float ox = window_rect[0], oy = window_rect[1];
    if (current_window == WINDOW_STARTUP) {
        OGL_draw_background();
    } else {
        OGL_fill_rect(28, 1, screen_setup[8] - ox, screen_setup[9] - oy, screen_setup[10] - screen_setup[8],
                      screen_setup[11] - screen_setup[9]);
    }
    BTN_frame2(15, 10 - ox, 31 - oy, 310, 206, "");
    OGL_draw_string(43, 22 - ox, 215 - oy, version_line, 280, 100);
    const int step = loading_step++;
    // Steps 0 to 2 all give 0.02, step 50 gives 0.5, and from step 100 on the bar stays full.
    const float fraction = std::clamp(step / 100.0f, 0.02f, 1.0f);
    const float w = fraction * 1008 + 8;
    BTN_frame1(4, 512 - ox, 15 - oy, 1008, 0);
    // The centre moves with the width so that the left edge stays at 8. At 0.5, w is 512, which
    // gives centre 260 and width 504; at 1, w is 1016 and the bar fills the frame above, centre
    // 512 and width 1008.
    BTN_frame1(5, (w + 8) / 2 - ox, 15 - oy, w - 8, 0);
    OGL_draw_string(55, 22 - ox, 65 - oy, text, 280, 100);
    OGL_swap_buffers();
}
