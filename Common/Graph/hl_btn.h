// The widget library: immediate-mode controls drawn from the sprite sheet "interface.png"
// (texture slot 468). Every control is called once per frame with its position in panel units of
// the current window and a pointer to the value it edits; it draws, reads this frame's mouse
// state, edits the value in place and returns 1 when the user acted on it.
#pragma once

#include <string>

inline constexpr int sprite_sheet_slot = 468;

// ---- Frames, labels and sprites ----

struct SplitLabel {
    std::string name;  // drawn left of the control
    std::string unit;  // drawn right of the control
    std::string help;  // hover help
};

// "name|unit{ help": the '|' is looked for only before the '{'.
SplitLabel BTN_split_label(const std::string& label);
// kind 0 right-aligned ending at x, 1 left-aligned on one line, 2 left-aligned (may break in two).
void BTN_label(float x, float y, int kind, const std::string& text);
void BTN_sprite(float x, float y, float sheet_x, float sheet_y, float half_width, float half_height, int colour);
void BTN_frame0(int type, float x, float y, float height);
void BTN_frame1(int type, float x, float y, float width, int colour);
void BTN_frame2(int type, float left, float bottom, float width, float height, const std::string& title);
void BTN_window_frame(int active, int kind);
void BTN_panel(float top_gap, int type, float left, float bottom, float width, float height,
               const std::string& title, float* right, float* top);
void BTN_digit_marks(float x, float y, float box_width, float offset, int digits);
void BTN_close_boxes(int pressed);

// ---- Buttons, check boxes, tabs, sliders and lists ----

extern int popup_list_id;      // choice list whose pop-up is open, 0 none
extern int popup_chosen_id;    // choice list that has a choice waiting, 0 none
extern int popup_chosen_item;  // the item chosen in the pop-up
extern int popup_scroll;       // rows the open pop-up has crept to stay on the screen
extern int slider_grabbed;     // a slider is being dragged

int BTN_tab(int index, int row, int* chosen, const std::string& label);
int BTN_scroll_bar(float x, float bottom, float top, int min, int max, int* value);
int BTN_slider(float x, float y, float width, int fill_colour, float low, float high, float* value,
               int interactive, const std::string& label, const std::string& value_text);
int BTN_file_chooser(float x, float y, std::string& name, std::string& path, int file_type, int dialog_window,
                     const std::string& label);
int BTN_file_chooser_c(float x, float y, char* name, char* path, int file_type, int dialog_window,
                       const std::string& label);
int BTN_button(float x, float y, int lit, int flash, const std::string& label);
int BTN_icon_button(float x, float y, float sheet_x, float sheet_y, float sheet_x_on, float sheet_y_on,
                    float half_width, float half_height, int colour, int on, const std::string& label);
int BTN_check_box(float x, float y, int* value, const std::string& label, int radio);
int BTN_check_box_c(float x, float y, char* flag, const std::string& label);
int BTN_radio_button(float x, float y, int* value, int own_value, const std::string& label);
int BTN_text_list(float x, float y, int* index, const std::string& choices, const std::string& label);
// The view dial: a click on its left or right arrow asks for a zoom step, which it returns as
// VIEW_KEY_ZOOM_OUT or VIEW_KEY_ZOOM_IN for the caller to hand to its camera (0 when none); a click
// on the dial moves its own pan pair.
int BTN_view_dial(float x, float y);
void BTN_char_wheel(float x, float y, char* text, int length, const std::string& label);

// ---- Number fields, name lists and text fields ----

int BTN_float_field(float x, float y, float* value, int digits, int decimals, float min, float max,
                    const std::string& label);
int BTN_float_field_digits(float x, float y, float* value, int digits, int decimals, int is_signed,
                           const std::string& label);
int BTN_int_field(float x, float y, int* value, int digits, float min, float max, const std::string& label);
int BTN_int_field_digits(float x, float y, int* value, int digits, int is_signed, const std::string& label);
int BTN_float_field_grid(float column, float row, float* value, int digits, int decimals, int is_signed,
                         const std::string& label);
int BTN_float_field_grid_range(float column, float row, float* value, int digits, int decimals, float min,
                               float max, const std::string& label);
void BTN_number_display(float x, float y, float value, int digits, int decimals, const std::string& label);
int big_name_list(int type, float x, float y, int* chosen, int* hovered, int min, int max);
int BTN_text_field(float x, float y, std::string& text, int size, int id, const std::string& label);
int BTN_text_field_c(float x, float y, char* text, int size, int id, const std::string& label);

// Forget the focus a text field had when the window changes (called by the window switch).
void BTN_forget_text_focus();

// Helpers shared by the widget files.
namespace btn_detail {
inline constexpr const char* source_unit = "Common/Graph/hl_btn";
float round_away(float v);               // halves away from zero
float text_width(const std::string& s);  // sum of char_width
bool pointer_in(float x0, float x1, float y0, float y1);  // edges included
float interpolate(float v, float from0, float from1, float to0, float to1);
void fatal(const std::string& line1, const std::string& line2, const std::string& line3,
           const std::string& line4, int line);
}  // namespace btn_detail
