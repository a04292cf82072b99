// Typed text: keys typed into the designer's part-name field and then into the save dialog's name
// field, a frame per key, as X key events through the keyboard layout (Shift included). Input: a
// byte choosing the part kind, then one byte per key up to a 0xFF byte, then the save dialog's keys.
// A key byte names one of 64 keys in its low six bits, bit 6 holds Shift; in the designer a byte
// with bit 7 set is a click instead (a name of the list, ADD, DELETE or an empty spot), in the
// dialog a click on a row of the file list. Drawing needs a display: without one nothing runs.
#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Astrelle/app_state.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_designer.h"
#include "Astrelle/space_designer_internal.h"
#include "Astrelle/space_main.h"
#include "Common/Files/io_opensave.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/Graph/hl_bitmap.h"
#include "fuzz/support/fuzz_env.h"

namespace {

constexpr const char* key_names[64] = {
    "a",         "b",          "c",         "d",          "e",      "f",        "g",         "h",
    "i",         "j",          "k",         "l",          "m",      "n",        "o",         "p",
    "q",         "r",          "s",         "t",          "u",      "v",        "w",         "x",
    "y",         "z",          "0",         "1",          "2",      "3",        "4",         "5",
    "6",         "7",          "8",         "9",          "space",  "period",   "slash",     "minus",
    "equal",     "comma",      "semicolon", "apostrophe", "grave",  "bracketleft", "bracketright", "backslash",
    "BackSpace", "Return",     "Tab",       "Left",       "Right",  "Up",       "Down",      "Shift_L",
    "Caps_Lock", "Escape",     "F1",        "F10",        "Insert", "KP_Enter", "Delete",    "F12",
};
constexpr std::uint8_t end_of_designer_keys = 0xFF;
// Keys taken in each of the two fields: enough to fill either one twice over (24 and 30
// characters), few enough that an input of any length stays quick.
constexpr std::size_t keys_per_field = 64;
constexpr int designer_window = 1;
constexpr float designer_h = 750;
constexpr float names_y = designer_h - 110;

// One key press as the window hands it on; a key the layout lacks goes by its name.
void press(std::uint8_t b) {
    const char* name = key_names[b & 0x3F];
    auto* display = static_cast<Display*>(fuzz_display());
    XKeyEvent e{};
    e.type = KeyPress;
    e.display = display;
    e.window = DefaultRootWindow(display);
    e.root = e.window;
    e.keycode = XKeysymToKeycode(display, XStringToKeysym(name));
    e.state = (b & 0x40) ? ShiftMask : 0;
    e.same_screen = True;
    if (e.keycode == 0) handle_key_name(name);
    else MACIBM_handle_key(&e);
}

// Every call draws as it would, but only one pixel is filled: the filling is the software
// renderer's work and none of the program's, and it would take most of the time.
void only_a_pixel() {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
}

// One pass of the frame loop on the designer: its flags cleared, then the key (a byte below 0x80)
// or the click at (x, y), then the designer's frame.
void designer_pass(int key, float x, float y, bool click) {
    return_pressed = 0;
    mouse_pos[0] = x;
    mouse_pos[1] = y;
    mouse_clicked = click ? 1 : 0;
    mouse_held = mouse_clicked;
    help_text.clear();
    if (key >= 0) press(static_cast<std::uint8_t>(key));
    if (click) {
        active_text_field = -1;
        MACIBM_handleclick(0);
    }
    if (current_window != designer_window) MACIBM_open_window(designer_window);  // Return closed it
    only_a_pixel();
    spaceship_designer();
}
void designer_frame(float x, float y, bool click) { designer_pass(-1, x, y, click); }

void designer_click(std::uint8_t b, int kind) {
    const float names_x = designer::part_names_x(kind) + 10;
    switch (b & 7) {
    case 5: designer_frame(90, designer_h - 70, true); break;   // ADD A NEW ONE
    case 6: designer_frame(90, designer_h - 140, true); break;  // DELETE THIS ONE
    case 7: designer_frame(500, 300, true); break;              // nowhere
    default: designer_frame(names_x, names_y + 40 - 20.0f * (b & 7) + 4, true); break;
    }
}

void check_part_names() {
    for (const auto& name : ship_designs[0].part_name)
        if (strnlen(name, part_name_length) >= part_name_length) {
            std::fprintf(stderr, "a part name lost its terminator\n");
            std::abort();
        }
}

// The save dialog's user: a key (or a click) each pass, then Return; a dialog still open long
// after that is switched away, so that a fault shows as a finding rather than a hang.
std::vector<std::uint8_t> dialog_keys;
std::size_t next_key = 0;
int passes = 0;

double dialog_clock() {
    ++passes;
    if (next_key < dialog_keys.size()) {
        const std::uint8_t b = dialog_keys[next_key++];
        if (b & 0x80) {
            mouse_pos[0] = 160;
            mouse_pos[1] = 180.0f - 10.0f * static_cast<float>((b & 0x1F) - 10);
            mouse_clicked = 1;
            MACIBM_handleclick(0);
        } else {
            press(b);
        }
    } else if (next_key == dialog_keys.size()) {
        ++next_key;
        handle_key_name("Return");
    } else if (passes > static_cast<int>(dialog_keys.size()) + 200) {
        MACIBM_open_window(WINDOW_FLIGHT);
    }
    return passes * 0.03;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start(true, [] {
        auto keys = [](const char* text) {
            std::vector<std::uint8_t> k;
            for (const char* c = text; *c; ++c) {
                for (std::uint8_t i = 0; i < 64; ++i)
                    if (key_names[i][0] == *c && key_names[i][1] == '\0') k.push_back(i);
            }
            return k;
        };
        std::vector<fuzz_seed> seeds;
        std::vector<std::uint8_t> plain = {3, 0x80 | 2};
        for (std::uint8_t k : keys("wing")) plain.push_back(k);
        plain.push_back(end_of_designer_keys);
        for (std::uint8_t k : keys("mybird")) plain.push_back(k);
        seeds.push_back({"plain", plain});
        std::vector<std::uint8_t> shifted = {8, 0x80 | 5, 0x80 | 2};
        for (int i = 0; i < 40; ++i) shifted.push_back(static_cast<std::uint8_t>(0x40 | (i % 36)));
        shifted.push_back(48);  // BackSpace
        shifted.push_back(end_of_designer_keys);
        for (int i = 0; i < 40; ++i) shifted.push_back(static_cast<std::uint8_t>(i % 48));
        seeds.push_back({"shifted_and_long", shifted});
        return seeds;
    });
    if (!fuzz_have_gl()) return 0;
    fuzz_start_game();
    OGL_load_sprite_sheet();
    return 0;
}

int fuzz_one_input(const std::uint8_t* data, std::size_t size) {
    if (!fuzz_have_gl() || size < 1) return 0;
    fuzz_restore_game();
    // A design with no parts yet: the preview draws only what the input adds.
    std::memset(&ship_designs[0], 0, sizeof(ShipDesign));
    ship_designs[0].empty_mass = 1;
    fuzz_reset_frame();
    typed_text[0] = '\0';
    active_text_field = -1;
    open_menu = -1;
    const int kind = 1 + data[0] % 10;

    // The designer's Parts tab on a new part of the kind, its name field clicked.
    MACIBM_open_window(designer_window);
    designer_tab = DESIGNER_PARTS;
    selected_part_kind = kind;
    current_part = 0;
    designer_frame(-50, -50, false);
    designer_click(5, kind);
    designer_click(2, kind);
    std::size_t i = 1;
    for (; i < size && data[i] != end_of_designer_keys; ++i) {
        if (i > keys_per_field) continue;
        if (data[i] & 0x80) {
            designer_click(data[i], kind);
        } else {
            designer_pass(data[i], -50, -50, false);
        }
        check_part_names();
    }

    // The save dialog, as Save Ship As runs it, on the frame loop.
    const std::uint8_t* dialog_begin = i < size ? data + i + 1 : data + size;
    dialog_keys.assign(dialog_begin, dialog_begin + std::min<std::size_t>(keys_per_field, data + size - dialog_begin));
    next_key = 0;
    passes = 0;
    MACIBM_open_window(WINDOW_FLIGHT);
    gui_ready = 1;
    drawing_enabled = 1;
    clock_started = 0;
    clock_source = dialog_clock;
    only_a_pixel();
    char name[capacity::text_buffer] = "mybird.spa";
    char path[capacity::text_buffer] = "";
    // The name bar holds 30 characters; the save adds the ship file's extension when it lacks one.
    constexpr std::size_t longest_name = 30 + 4;
    fuzz_run([&] {
        if (opensave_chars(WINDOW_SAVE, FILE_TYPE_SHIP, name, path) && std::strlen(name) > longest_name) {
            std::fprintf(stderr, "the save dialog gave a name of %zu characters\n", std::strlen(name));
            std::abort();
        }
    });
    clock_source = monotonic_clock_seconds;
    gui_ready = 0;
    glDisable(GL_SCISSOR_TEST);
    MACIBM_open_window(WINDOW_FLIGHT);
    return 0;
}
