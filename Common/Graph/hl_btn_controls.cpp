// Buttons, check boxes, radio buttons, tabs, scroll bars, sliders, file choosers, choice lists
// and the two unused facilities (view dial, character wheel).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Common/Files/io_opensave.h"
#include "Common/GenC/capacities.h"
#include "Common/GenC/hl_math_fun.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_btn.h"
#include "Common/Graph/hl_graph.h"
#include "Common/World/view_state.h"

using namespace btn_detail;

// All choice lists share this one set of pop-up state, so at most one list can be open at a time.
int popup_list_id = 0;
int popup_chosen_id = 0;
int popup_chosen_item = 0;
int popup_scroll = 0;
// One flag serves all sliders, and BTN_slider reads the value left by an earlier call to decide
// how far the pointer may stray.
int slider_grabbed = 0;

namespace {

// Buttons and toggles draw themselves first and then ask this, so they stay visible under an open
// menu but ignore clicks meant for it.
bool menu_is_open() { return open_menu != -1; }

// Pan values of the view dial; nothing else reads them.
float dial_pan[2] = {0, 0};

}  // namespace

int BTN_tab(int index, int row, int* chosen, const std::string& label) {
    // Tabs are 88 units apart and rows go down by 30 from the window's top edge: index 2 in row 1
    // is centred at x = 238, 68 below the top.
    const float x = 88.0f * index + 62, y = window_rect[3] - 38 - 30.0f * row;
    int acted = 0;
    if (mouse_clicked && pointer_in(x - 50, x + 40, y - 13, y + 13)) {
        *chosen = index;
        acted = 1;
    }
    // This is read after the click is handled, so the clicked tab is drawn as selected in the same
    // frame. A tab drawn earlier loses its highlight in the next one.
    const bool on = *chosen == index;
    BTN_sprite(x, y, 253, on ? 499 : 472, 49, 13, 0);
    OGL_draw_string(on ? 35 : 36, x - 35, y - 4, label, 9999, 100);
    return acted;
}

int BTN_scroll_bar(float x, float bottom, float top, int min, int max, int* value) {
    BTN_frame0(6, x, (top + bottom) / 2, top - bottom);
    // With nothing to scroll, only the empty frame is drawn and *value is left as it is, not
    // clamped.
    if (min >= max) return 0;
    int dragging = 0;
    // Only x is limited here; the tests inside check the height for the two arrows and the track
    // separately.
    if (pointer_in(x - 11, x + 11, -1e30f, 1e30f)) {
        const float py = mouse_pos[1];
        if (mouse_clicked && py >= top && py <= top + 20) *value -= 1;
        if (mouse_clicked && py >= bottom - 20 && py <= bottom) *value += 1;
        // A bar of 22 units or less has no track to map the pointer onto.
        if (mouse_held && py >= bottom && py <= top && top - bottom > 22) {
            // The top of the track is min and the bottom is max. With top 200, bottom 0 and a
            // range of 0 to 10, the track runs from 189 to 11, and a pointer at 100 gives 5. The
            // cast drops any fraction.
            const float v = interpolate(py, top - 11, bottom + 11, static_cast<float>(min), static_cast<float>(max));
            *value = static_cast<int>(std::clamp(v, static_cast<float>(min), static_cast<float>(max)));
            dragging = 1;
        }
    }
    *value = std::clamp(*value, min, max);
    // On a bar shorter than 19 units the two thumb limits change places. They are sorted because
    // std::clamp needs its low bound not to exceed its high one.
    const float lo = std::min(top - 10, bottom + 9), hi = std::max(top - 10, bottom + 9);
    const float thumb = std::clamp(
        interpolate(static_cast<float>(*value), static_cast<float>(min), static_cast<float>(max), top - 10, bottom + 9),
        lo, hi);
    const int colour = dragging ? 40 : 0;
    BTN_sprite(x, top + 8, 92, 277, 9, 11, colour);
    BTN_sprite(x, thumb, 92, 252.5f, 9, 13, colour);
    BTN_sprite(x, bottom - 10, 92, 227, 9, 11, colour);
    // The result reports only a held pointer on the track; an arrow step by itself changes *value
    // without setting it.
    return dragging;
}

int BTN_slider(float x, float y, float width, int fill_colour, float low, float high, float* value,
               int interactive, const std::string& label, const std::string& value_text) {
    const SplitLabel parts = BTN_split_label(label);
    // These two lines keep the ends at least 0.01 apart, so that the interpolations below have a
    // range to divide by, and leave a reversed range reversed. Equal ends of 5 and 5 become 5.01
    // and 5.
    if (high > low && high < low + 0.01f) high = low + 0.01f;
    if (high <= low && low < high + 0.01f) low = high + 0.01f;
    BTN_frame1(7, x + width / 2, y, interactive ? width + 18 : width, 0);
    BTN_label(x - 9, y, 0, parts.name);
    BTN_label(x + width + 11, y, 2, parts.unit);
    if (pointer_in(x, x + width, y - 7, y + 7)) help_text = parts.help;
    if (!value_text.empty()) {
        // A number is aligned with the right end of the bar, while other text is centred on it
        // with a shift of 5.
        const float tx = is_number_string(value_text) ? x + width - text_width(value_text)
                                                              : x + width / 2 + 5 - text_width(value_text) / 2;
        OGL_draw_string(37, tx, y + 10, value_text, 9999, 100);
    }
    // The fill is measured from low towards high, so it is empty when *value equals low. The inner
    // maximum keeps the clamp bounds in order if width is negative.
    const float fill = std::clamp(interpolate(*value, low, high, 0, width), 0.0f, std::max(width, 0.0f));
    int acted = 0;
    if (interactive) {
        // The knob and the drag use the sorted ends, both for std::clamp and so that the smaller
        // value lies on the left.
        const float lo = std::min(low, high), hi = std::max(low, high);
        const float knob = std::clamp(interpolate(*value, lo, hi, x, x + width), x, x + width);
        BTN_sprite(knob, y + 2, 272, 278, 10, 11, 0);
        // Once a drag has begun the band doubles from 10 to 20 units above and below, so a slight
        // vertical drift does not drop the knob.
        const float grab = slider_grabbed ? 20 : 10;
        if (mouse_held) {
            if (pointer_in(x - 10, x + width + 10, y - grab, y + grab)) {
                *value = std::clamp(interpolate(mouse_pos[0], x, x + width, lo, hi), lo, hi);
                slider_grabbed = 1;
                // This is set in each frame the button is held inside the band, even if the value
                // stays the same.
                acted = 1;
            }
        } else {
            // Any interactive slider called while the button is up clears the shared flag;
            // display-only sliders never touch it.
            slider_grabbed = 0;
        }
    }
    if (fill_colour != 15 && fill > 0) {
        // The frame is placed by its centre, so the fill is rounded to an even width: 25 becomes 2
        // * 13 = 26.
        const float w = 2 * round_away(fill / 2);
        BTN_frame1(8, interactive ? x + w / 2 - 5 : x + w / 2 + 1, y + 5, interactive ? w + 10 : w, fill_colour);
    }
    return acted;
}

int BTN_file_chooser(float x, float y, std::string& name, std::string& path, int file_type, int dialog_window,
                     const std::string& label) {
    const SplitLabel parts = BTN_split_label(label);
    BTN_label(x - 28, y, 0, parts.name);
    BTN_sprite(x - 17, y + 3, 221, 146, 13, 13, 0);
    BTN_frame1(9, x + 142, y + 3, 300, 0);
    int chosen = 0;
    // Only the icon left of the name reacts; a click on the name field does nothing.
    if (pointer_in(x - 28, x - 6, y - 8, y + 12)) {
        help_text = parts.help;
        // The dialog's own outcome: Cancel leaves name and path as they were and reports nothing.
        if (mouse_clicked) chosen = opensave(dialog_window, file_type, name, path);
    }
    // The name is drawn after the dialog returns, so a new choice shows in the same frame.
    OGL_draw_string(38, x, y, name, 9999, 100);
    BTN_label(x + 300, y, 1, parts.unit);
    return chosen;
}

int BTN_file_chooser_c(float x, float y, char* name, char* path, int file_type, int dialog_window,
                       const std::string& label) {
    // The length limit stops the read after 500 characters if a buffer has no terminator.
    std::string n(name, strnlen(name, 500)), p(path, strnlen(path, 500));
    const int result = BTN_file_chooser(x, y, n, p, file_type, dialog_window, label);
    // The buffers hold 500 characters: the shared bounded-copy check stops an over-long result.
    if (!check_text_length(n) || !check_text_length(p)) return 0;
    // Both lengths are checked before either copy, so name and path change together or not at all.
    // The extra byte copies the terminator.
    std::memcpy(name, n.c_str(), n.size() + 1);
    std::memcpy(path, p.c_str(), p.size() + 1);
    return result;
}

int BTN_button(float x, float y, int lit, int flash, const std::string& label) {
    const SplitLabel parts = BTN_split_label(label);
    const float width = text_width(label) + 21;
    const float text_x = x - text_width(parts.name) / 2;
    BTN_frame1(2, x, y, width, 0);
    if (lit) BTN_frame1(3, x, y, width, 0);
    BTN_label(text_x, y - 4, 1, parts.name);
    if (menu_is_open()) return 0;
    if (!mouse_clicked || !pointer_in(x - width / 2, x + width / 2, y - 10, y + 10)) return 0;
    // A button that is already lit, or that asked for no flash, reports the click at once.
    if (lit || !flash) return 1;
    // The lit look is drawn and shown before returning, so the user sees the press while the
    // caller is still acting on it. The swap comes in mid-frame, so controls drawn later are not
    // yet in that picture.
    BTN_frame1(3, x, y, width, 0);
    BTN_label(text_x, y - 4, 1, parts.name);
    OGL_swap_buffers();
    return 1;
}

int BTN_icon_button(float x, float y, float sheet_x, float sheet_y, float sheet_x_on, float sheet_y_on,
                    float half_width, float half_height, int colour, int on, const std::string& label) {
    // The on argument only picks which sprite is drawn; the caller must change that state itself
    // when 1 comes back.
    BTN_sprite(x, y, on ? sheet_x_on : sheet_x, on ? sheet_y_on : sheet_y, half_width, half_height, colour);
    if (menu_is_open()) return 0;
    if (!pointer_in(x - half_width, x + half_width, y - half_height, y + half_height)) return 0;
    help_text = BTN_split_label(label).help;
    return mouse_clicked ? 1 : 0;
}

namespace {

// The box or circle, its mark, the labels, and the hit test shared by the three toggles.
// Returns 1 when clicked this frame.
int toggle_control(float x, float y, bool on, bool circle, const std::string& label) {
    // The bound value is never changed here, so each caller applies its own edit after a 1. As the
    // mark is drawn before that edit, it changes in the next frame.
    const SplitLabel parts = BTN_split_label(label);
    if (circle) {
        BTN_sprite(x, y + 4, 92, 132, 9, 9, 0);
        if (on) BTN_sprite(x, y + 4, 92, 151, 9, 9, 43);
    } else {
        BTN_sprite(x, y + 4, 148, 187, 9, 9, 0);
        if (on) BTN_sprite(x, y + 4, 148, 206, 9, 9, 43);
    }
    BTN_label(x - 12, y, 0, parts.name);
    BTN_label(x + 12, y, 2, parts.unit);
    if (menu_is_open() || !pointer_in(x - 8, x + 8, y - 4, y + 12)) return 0;
    help_text = parts.help;
    return mouse_clicked ? 1 : 0;
}

}  // namespace

// A non-zero radio only draws a circle instead of a box; a click still flips the value. Any
// non-zero value counts as on and flips to 0.
int BTN_check_box(float x, float y, int* value, const std::string& label, int radio) {
    if (!toggle_control(x, y, *value != 0, radio != 0, label)) return 0;
    *value = *value == 0 ? 1 : 0;
    return 1;
}

int BTN_check_box_c(float x, float y, char* flag, const std::string& label) {
    if (!toggle_control(x, y, *flag != 0, false, label)) return 0;
    *flag = *flag == 0 ? 1 : 0;
    return 1;
}

int BTN_radio_button(float x, float y, int* value, int own_value, const std::string& label) {
    // Clicking the option that is already chosen leaves the value alone but still returns 1.
    if (!toggle_control(x, y, *value == own_value, true, label)) return 0;
    *value = own_value;
    return 1;
}

int BTN_text_list(float x, float y, int* index, const std::string& choices, const std::string& label) {
    const SplitLabel parts = BTN_split_label(label);
    // Starting with one empty item makes back() valid for the first character and gives an empty
    // choices string one blank item. "Low-Mid-High" gives three items, and two dashes in a row
    // give a blank one between them.
    std::vector<std::string> items(1);
    for (char c : choices) {
        if (c == '|') {
            fatal("Found | char in text string!", choices, "", label, 573);
            return 0;
        }
        if (c == '-') {
            // The limit is tested before a new item is added, so a list may hold exactly
            // capacity::choice_items entries.
            if (items.size() == capacity::choice_items) {
                fatal("BTN_text_list overflow!", choices, "", label, 577);
                return 0;
            }
            items.emplace_back();
        } else {
            items.back() += c;
        }
    }
    // There is at least one item, so last is never negative and the clamp below can repair any
    // index the caller passes.
    const int last = static_cast<int>(items.size()) - 1;
    *index = std::clamp(*index, 0, last);
    float widest = 0;
    for (const std::string& s : items) widest = std::max(widest, text_width(s));
    const float w = widest;

    BTN_frame1(10, x + 10, y + 5, w + 28, 43);
    BTN_label(x - w / 2 - 5, y, 0, parts.name);
    BTN_label(x + w / 2 + 25, y, 2, parts.unit);

    // The list is known by its position: x = 100, y = 200 gives 204900. It must therefore stay put
    // while its pop-up is open, share its position with no other list, and not sit where the sum
    // is 0, the value for none.
    const int id = static_cast<int>(x + 1024 * y);
    const bool over_box = pointer_in(x + 10 - w / 2 - 15, x + 10 + w / 2 + 15, y - 2, y + 8);
    // A click on the list that is already open is left out, so it does not reset the scroll
    // offset.
    if (mouse_clicked && id != popup_list_id && over_box) {
        popup_list_id = id;
        popup_scroll = 0;
    }
    int result = 0;
    // A waiting choice is taken over before the pop-up is laid out and then cleared, so it is
    // reported in one frame only.
    if (popup_chosen_id == id) {
        *index = std::clamp(popup_chosen_item, 0, last);
        popup_chosen_id = 0;
        result = 1;
    }
    if (popup_list_id == id) {
        // The pop-up is menu 1519, rebuilt every frame around the current choice. Its own scroll
        // offset lets it creep onto the screen without touching the bound value.
        constexpr int popup = capacity::popup_menu_index;
        // Setting this also makes menu_is_open true, so buttons and toggles called afterwards
        // ignore clicks while the list is open.
        open_menu = popup;
        menu_parent[popup] = -1;
        // With no scroll the current item lies level with the control itself, and the other items
        // are placed above and below it.
        const int shown = *index + popup_scroll;
        const float left = x - w / 2 - 3;
        MenuRect& frame = menu_title_rect[popup];
        frame.left = left;
        frame.right = left + w + 8;
        // With y = 300, five items and shown = 1, the frame's bottom is 300 - 36 - 4 = 260. Item 1
        // then lies at 300, item 0 at 312 and item 4 at 264.
        frame.bottom = y - 12.0f * (last - shown) - 4;
        frame.top = frame.bottom + 12.0f * last + 14;
        float lowest = 384, highest = 384;
        for (int i = 0; i < capacity::menu_items; ++i) {
            // The rows of all menus lie in one flat table, with capacity::menu_items entries for
            // each menu.
            const int g = popup * capacity::menu_items + i;
            menu_item_checked[g] = 0;
            menu_item_big[g] = 0;
            // Rows past the last item are emptied, since a longer list may have left its text in
            // them.
            if (i > last) {
                menu_item_text[g].clear();
                continue;
            }
            menu_item_text[g] = items[i];
            MenuRect& r = menu_item_rect[g];
            r.left = left;
            r.right = left + w + 8;
            r.bottom = y - 12.0f * (i - shown);
            r.top = r.bottom + 12;
            lowest = std::min(lowest, r.bottom);
            highest = std::max(highest, r.top);
        }
        // Each step moves the rows by 12 units in the next frame, up if they pass the bottom edge
        // and down if they pass the top. For a list taller than the screen both tests hold and the
        // steps cancel, so it stays where it is.
        if (lowest < 0) popup_scroll += 1;
        if (highest > static_cast<float>(xwin_size[1])) popup_scroll -= 1;
    } else {
        // This uses the index after any new choice has been stored, so the closed box shows the
        // new item at once.
        const std::string& current = items[*index];
        OGL_draw_string(32, x - text_width(current) / 2, y, current, 9999, 100);
        if (over_box) help_text = parts.help;
    }
    return result;
}

int BTN_view_dial(float x, float y) {
    BTN_sprite(x, y, 206, 189, 28, 28, 0);
    BTN_sprite(x - 15, y - 45, 225, 115, 15, 9, 0);
    BTN_sprite(x + 15, y - 45, 256, 115, 15, 9, 0);
    if (!mouse_clicked) return 0;
    int asked = 0;
    // Both arrow areas include their shared edge at x; there the second test wins and zoom in is
    // returned.
    if (pointer_in(x - 30, x, y - 55, y - 35)) asked = VIEW_KEY_ZOOM_OUT;
    if (pointer_in(x, x + 30, y - 55, y - 35)) asked = VIEW_KEY_ZOOM_IN;
    if (pointer_in(x - 30, x + 30, y - 30, y + 30)) {
        const float dx = mouse_pos[0] - x, dy = mouse_pos[1] - y;
        const float span = 60, distance = std::sqrt(dx * dx + dy * dy);
        // A scale that is zero or negative is replaced by 1, so the division below always has a
        // positive divisor.
        const float scale = screen_setup[7] > 0 ? screen_setup[7] : 1.0f;
        // A click on the exact centre has no direction, and the test avoids dividing by zero.
        if (distance > 0) {
            // The distance cancels out, leaving 0.24 * dx / scale: a click 10 units right of the
            // centre at scale 2 adds 1.2.
            dial_pan[0] += 0.004f * span * distance / scale * (dx / distance);
            dial_pan[1] += 0.004f * span * distance / scale * (dy / distance);
        }
    }
    return asked;
}

void BTN_char_wheel(float x, float y, char* text, int length, const std::string& label) {
    const SplitLabel parts = BTN_split_label(label);
    BTN_digit_marks(x + 5.0f * length + 1, y + 3, 10.0f * length + 11, 0, length);
    BTN_label(x - 6, y, 0, parts.name);
    // Each position is handled on its own in a cell 10 units wide, so text must have at least
    // length characters; no terminator is looked for.
    for (int i = 0; i < length; ++i) {
        const float cx = x + 10.0f * i;
        OGL_draw_string(38, cx + 3, y, std::string(1, text[i]), 9999, 100);
        if (pointer_in(cx, cx + 10, y - 2, y + 8)) help_text = parts.help;
        if (mouse_clicked && pointer_in(cx, cx + 10, y - 18, y + 24)) {
            to_upper_char(&text[i]);
            // A click below the middle of the character goes to the next code, one above it to the
            // previous.
            int code = char_to_code(text[i]) + (mouse_pos[1] < y + 3 ? 1 : -1);
            // In C++ the remainder of a negative number is negative, so 38 is added before the
            // second remainder: -1 wraps to 37 and 38 wraps to 0.
            code = (code % 38 + 38) % 38;
            text[i] = code_to_char(static_cast<unsigned>(code));
        }
    }
}
