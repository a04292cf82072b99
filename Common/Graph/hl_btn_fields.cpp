// Digit-wheel number fields, the read-only number display, the scrolling name list of the file
// dialogs, and single-line text fields fed by the typed-text buffer.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

#include "Common/Files/io_opensave.h"
#include "Common/GenC/capacities.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_btn.h"
#include "Common/Graph/hl_graph.h"

using namespace btn_detail;

namespace {

constexpr int name_list_entries = capacity::folder_entries;  // size of the folder scan tables

// Record tables behind list types 993 and 994: a name and a second text per entry. This program
// never fills them; the list shows them when something does.
std::array<std::string, name_list_entries> record_names;
std::array<std::string, name_list_entries> record_texts;

// The text field that had the focus when last drawn: a click clears the focus before the
// screen runs, and a click on the focused field must not reload it.
int focus_seen = -1;

// The shared core of the number fields, in double so that an int above 2^24 survives.
// Returns 1 when a digit column was clicked.
int number_field(float x, float y, double& value, int digits, int decimals, double min, double max,
                 const SplitLabel& parts) {
    int clicked = 0;
    if (open_menu == -1 && pointer_in(x, x + 10.0f * digits, y - 18, y + 24)) {
        if (mouse_pos[1] >= y - 2 && mouse_pos[1] <= y + 8) help_text = parts.help;
        if (mouse_clicked) {
            // The place value of column 0, then divided by ten column after column, in single
            // precision as the digits are shown.
            float step = 1;
            for (int e = digits - 1 - decimals; e > 0; --e) step *= 10;
            for (int e = digits - 1 - decimals; e < 0; ++e) step /= 10;
            const bool up = mouse_pos[1] >= y + 3;
            for (int i = 0; i < digits; ++i, step /= 10) {
                if (mouse_pos[0] >= x + 10.0f * i && mouse_pos[0] <= x + 10.0f * (i + 1)) {
                    value += up ? step : -step;
                    clicked = 1;
                }
            }
        }
    }
    if (min > value) value = min;
    if (value > max) value = max;
    BTN_digit_marks(x + 5.0f * digits - 1, y + 3, 10.0f * digits + 15, 2, digits);
    BTN_label(x - 12, y, 0, parts.name);
    BTN_label(x + 10.0f * digits + 12, y, 2, parts.unit);
    OGL_draw_number(38, x + 4, y, static_cast<float>(value), digits, decimals, 102);
    return clicked;
}

// The largest value that a field of this many digits shows: all nines.
double all_nines(int digits, int decimals) { return (std::pow(10.0, digits) - 1) / std::pow(10.0, decimals); }

}  // namespace

int BTN_float_field(float x, float y, float* value, int digits, int decimals, float min, float max,
                    const std::string& label) {
    double v = *value;
    const int clicked = number_field(x, y, v, digits, decimals, min, max, BTN_split_label(label));
    *value = static_cast<float>(v);
    return clicked;
}

int BTN_float_field_digits(float x, float y, float* value, int digits, int decimals, int is_signed,
                           const std::string& label) {
    if (digits < 1 || digits > 10) {
        fatal("Bad BTN_float_field_digits call!", "The digit count must lie from 1 to 10.", "", label, 858);
        return 0;
    }
    const float max = static_cast<float>(all_nines(digits, decimals));
    return BTN_float_field(x, y, value, digits, decimals, is_signed ? -max : 0.0f, max, label);
}

int BTN_int_field(float x, float y, int* value, int digits, float min, float max, const std::string& label) {
    double v = *value;
    const int clicked = number_field(x, y, v, digits, 0, min, max, BTN_split_label(label));
    // Only an edit or the field's limits change the value: drawing alone never rounds it.
    if (clicked || v != static_cast<double>(*value)) {
        v = std::trunc(v);
        *value = v >= INT_MAX ? INT_MAX : v <= INT_MIN ? INT_MIN : static_cast<int>(v);
    }
    return clicked;
}

int BTN_int_field_digits(float x, float y, int* value, int digits, int is_signed, const std::string& label) {
    if (digits < 1 || digits > 10) {
        fatal("Bad BTN_int_field_digits call!", "The digit count must lie from 1 to 10.", "", label, 884);
        return 0;
    }
    const float max = static_cast<float>(all_nines(digits, 0));
    return BTN_int_field(x, y, value, digits, is_signed ? -max : 0.0f, max, label);
}

int BTN_float_field_grid(float column, float row, float* value, int digits, int decimals, int is_signed,
                         const std::string& label) {
    return BTN_float_field_digits(75 * column + 75 - 10.0f * digits, 50 * row + 25, value, digits, decimals,
                                  is_signed, label);
}

int BTN_float_field_grid_range(float column, float row, float* value, int digits, int decimals, float min,
                               float max, const std::string& label) {
    return BTN_float_field(75 * column + 75 - 10.0f * digits, 50 * row + 25, value, digits, decimals, min, max,
                           label);
}

void BTN_number_display(float x, float y, float value, int digits, int decimals, const std::string& label) {
    const SplitLabel parts = BTN_split_label(label);
    BTN_digit_marks(x + 5.0f * digits - 1, y + 3, 10.0f * digits + 15, 0, 0);
    BTN_label(x - 12, y, 0, parts.name);
    BTN_label(x + 10.0f * digits + 12, y, 2, parts.unit);
    OGL_draw_number(38, x + 4, y, value, digits, decimals, 101);
}

int big_name_list(int type, float x, float y, int* chosen, int* hovered, int min, int max) {
    const float X = round_away(x), Y = round_away(y);
    BTN_frame2(16, X, Y - 110, 280, 220, "");
    if (max < min) return 0;
    if (min < max) BTN_scroll_bar(X + 296, Y - 110, Y + 110, min, max, chosen);
    int result = 0;
    if (pointer_in(X, X + 280, Y - 110, Y + 110)) {
        const int k = static_cast<int>(round_away((mouse_pos[1] - Y) / 10));
        *hovered = *chosen - k;
        if (mouse_clicked) {
            *chosen -= k;
            result = 1;
        }
    }
    const bool records = type == 993 || type == 994;
    if (!records && type != 995 && type != 998 && type != 999) {
        fatal("Bad big_name_list type!", "", "", "", 986);
        return 0;
    }
    for (int r = -10; r <= 10; ++r) {
        const int e = *chosen + r;
        // Entries past the scan tables are never read, whatever the caller's limits say.
        if (e < min || e > max || e < 0 || e >= name_list_entries) continue;
        const float line = Y - 10.0f * r;
        OGL_draw_string(38, X + 20, line - 3, records ? record_names[e] : file_names[e], 9999, 100);
        if (records) {
            OGL_draw_string(38, X + 242, line - 3, record_texts[e], 9999, 100);
        } else {
            float column = -1;
            switch (file_types[e]) {
                case 1: column = 40; break;
                case 4: column = 54; break;
                case 2: column = 68; break;
                case 17: column = 82; break;
                case 3: column = 96; break;
                case 6: column = 110; break;
                case 7: column = 124; break;
                case 9: column = 138; break;
                case 5: column = 152; break;
                default: break;
            }
            if (column > 0) BTN_sprite(X + 10, line, column, 63, 6, 6, 43);
        }
        if (e == *hovered) OGL_fill_rect(15, 0.25f, X + 18, Y - 5 - 10.0f * r, 258, 10);
    }
    OGL_frame_rect(38, 1, X + 18, Y - 5, 258, 11);
    *chosen = std::clamp(*chosen, min, max);
    *hovered = std::clamp(*hovered, min, max);
    return result;
}

int BTN_text_field(float x, float y, std::string& text, int size, int id, const std::string& label) {
    const bool had_focus = focus_seen == id;
    BTN_frame1(9, x + 3.0f * size - 2, y + 3, 6.0f * size + 10, 0);
    BTN_label(x + 6.0f * size + 6, y, 2, label);
    OGL_draw_string(38, x, y, text, 9999, 100);
    if (mouse_clicked && pointer_in(x, x + 6.0f * size, y, y + 8)) {
        if (had_focus) {
            // A click on the field being typed into keeps its focus and its typed text.
            active_text_field = id;
        } else if (active_text_field != id) {
            active_text_field = id;
            focus_seen = id;
            strcpy_checked(text, typed_text);  // the program's bounded copy: fatal at 500
            return 1;
        }
    }
    if (active_text_field != id) {
        if (focus_seen == id) focus_seen = -1;
        return 0;
    }
    focus_seen = id;
    const float w = text_width(text);
    OGL_line(38, pulse_level, x + 1 + w, y + 6, x + 1 + w, y - 1);
    if (size >= 1 && static_cast<int>(std::strlen(typed_text)) > size - 1) typed_text[size - 1] = 0;
    text = typed_text;
    return 0;
}

int BTN_text_field_c(float x, float y, char* text, int size, int id, const std::string& label) {
    if (size < 1) return 0;
    std::string s(text, strnlen(text, static_cast<size_t>(size)));
    const int result = BTN_text_field(x, y, s, size, id, label);
    if (!check_text_length(s)) return 0;
    const size_t n = std::min(s.size(), static_cast<size_t>(size - 1));
    std::memcpy(text, s.data(), n);
    text[n] = 0;
    return result;
}

void BTN_forget_text_focus() { focus_seen = -1; }
