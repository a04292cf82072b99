// Menus: tables and layout, the click dispatcher, the hover switch along the bar, and the drawing
// of the bar, the open menu and the hover help panel.
#include "Common/GenC/hl_mnw_menu.h"

#include <algorithm>
#include <cmath>

#include "Common/GenC/hl_application.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/Graph/hl_btn.h"
#include "Common/Graph/hl_graph.h"

std::array<std::string, capacity::menus> menu_title;
// A value of -1 marks a menu that hangs on the bar; any other value is the index of the menu
// holding the item it opens from. The table is filled at initialisation because zeros would make
// every entry a child of menu 0.
std::array<int, capacity::menus> menu_parent = [] {
    std::array<int, capacity::menus> a{};
    a.fill(-1);
    return a;
}();
// For a bar menu this is its title's box on the bar; for a submenu it is a copy of the parent
// item's box, so one hit test on titles serves both kinds.
std::array<MenuRect, capacity::menus> menu_title_rect;
std::array<std::string, menu_table_items> menu_item_text;
std::array<int, menu_table_items> menu_item_command{};
std::array<int, menu_table_items> menu_item_big{};
std::array<int, menu_table_items> menu_item_checked{};
std::array<MenuRect, menu_table_items> menu_item_rect;
int open_menu = -1;
std::string help_text;
float menu_bar_next_x = 10;
void (*menu_command_hook)(int command) = APPLICATION_handlemenu;

namespace {

constexpr int items_per_menu = capacity::menu_items;
constexpr int popup = capacity::popup_menu_index;
constexpr const char* menu_unit = "Common/GenC/hl_mnw";
constexpr int max_title_length = 40;

// The item tables are flat, with items_per_menu slots for each menu. The parent item that
// set_menu_title takes is also such a flat index, and dividing it by items_per_menu gives the
// parent menu back.
int item_index(int menu, int item) { return menu * items_per_menu + item; }

// Separator ('-') and zero-height ('=') rows can be neither hovered nor chosen.
bool is_inert_row(const std::string& text) { return !text.empty() && (text[0] == '-' || text[0] == '='); }

float sum_width(const std::string& s) {
    float w = 0;
    for (const char& c : s) w += char_width(&c);
    return w;
}

void menu_fatal(const std::string& line1, const std::string& line4, int line) {
    MACIBM_alert(0, line1, "", "", line4, ALERT_FATAL, menu_unit, line);
}

// Label and right-aligned shortcut hint: the hint starts at the last '[' after the first character.
void split_shortcut(const std::string& text, std::string& label, std::string& hint) {
    // "Open [O]" splits into the label "Open " and the hint "[O]". A text whose only '[' is its
    // first character, such as "[x]", stays whole as a label.
    const size_t p = text.size() > 1 ? text.rfind('[') : std::string::npos;
    if (p == std::string::npos || p == 0) {
        label = text;
        hint.clear();
    } else {
        label = text.substr(0, p);
        hint = text.substr(p);
    }
}

// Unused entries also have parent -1, so the title must be non-empty before an entry counts as a
// bar menu.
bool is_bar_menu(int m) { return m >= 0 && m < popup && menu_parent[m] == -1 && !menu_title[m].empty(); }

// The item of the open menu under the pointer, its top row excluded; -1 when none.
int hovered_item(int menu) {
    int found = -1;
    for (int i = 0; i < items_per_menu; ++i) {
        const int g = item_index(menu, i);
        const std::string& t = menu_item_text[g];
        if (t.empty() || is_inert_row(t)) continue;
        const MenuRect& r = menu_item_rect[g];
        // Neighbouring rows share an edge, since one row's top is the bottom of the row above.
        // With the top excluded, a pointer exactly on that edge belongs to the upper row alone.
        if (mouse_pos[0] >= r.left && mouse_pos[0] <= r.right && mouse_pos[1] >= r.bottom && mouse_pos[1] < r.top)
            found = i;
    }
    return found;
}

void draw_open_menu(int menu) {
    // The extremes start inverted so that the first filled item sets all four sides. The frame
    // then covers every column of the menu, and a menu without items draws nothing.
    float left = 1e30f, bottom = 1e30f, right = -1e30f, top = -1e30f;
    bool any = false;
    for (int i = 0; i < items_per_menu; ++i) {
        const int g = item_index(menu, i);
        if (menu_item_text[g].empty()) continue;
        const MenuRect& r = menu_item_rect[g];
        left = std::min(left, r.left), bottom = std::min(bottom, r.bottom);
        right = std::max(right, r.right), top = std::max(top, r.top);
        any = true;
    }
    if (!any) return;
    BTN_frame2(17, left, bottom, right - left, top - bottom, "");
    // Only a bar menu has its title highlighted; a submenu's title box is its parent item's box,
    // which the submenu's own first row starts from.
    if (menu_parent[menu] == -1) {
        const MenuRect& t = menu_title_rect[menu];
        OGL_fill_rect(30, 0.25f, t.left, t.bottom, t.right - t.left, t.top - t.bottom);
    }
    const int hover = hovered_item(menu);
    if (hover >= 0) {
        const MenuRect& r = menu_item_rect[item_index(menu, hover)];
        OGL_fill_rect(30, 0.25f, r.left, r.bottom, r.right - r.left, r.top - r.bottom);
    }
    const bool is_popup = menu == popup;
    float previous_left = -1e30f;
    bool first = true;
    for (int i = 0; i < items_per_menu; ++i) {
        const int g = item_index(menu, i);
        const std::string& text = menu_item_text[g];
        if (text.empty()) continue;
        const MenuRect& r = menu_item_rect[g];
        // A change of left edge means append_menu has started a new column here, so a vertical
        // divider is drawn over the full height of the menu. The first row has no column before it
        // and is skipped.
        if (!first && r.left != previous_left) {
            OGL_line(29, 1, r.left - 1, bottom - 1, r.left - 1, top);
            OGL_line(31, 1, r.left, top, r.left, bottom - 1);
        }
        first = false;
        previous_left = r.left;
        if (text[0] == '-') {
            OGL_line(29, 1, r.left, r.bottom + 1, r.right - 1, r.bottom + 1);
            OGL_line(31, 1, r.left, r.bottom, r.right - 1, r.bottom);
            continue;
        }
        std::string label, hint;
        split_shortcut(text, label, hint);
        const int font = menu_item_big[g] ? 103 : 100;
        OGL_draw_string(32, (is_popup ? r.left + 3 : r.left + 18), r.bottom + 3, label, 9999, font);
        // Subtracting the hint's own width lines hints up on their right end, 10 units inside the
        // row, whatever their length.
        if (!hint.empty()) OGL_draw_string(32, r.right - sum_width(hint) - 10, r.bottom + 3, hint, 9999, 100);
        if (menu_item_checked[g] && !is_popup) BTN_sprite(r.left + 9, (r.bottom + r.top) / 2, 167, 187, 9, 9, 0);
    }
    // Arrows on the items that carry a submenu.
    for (int m = 0; m < popup; ++m) {
        // A submenu's title box is its parent item's box, so placing the sprite by that box puts
        // it at the right end of the item. The last test skips a menu recorded as its own parent.
        if (menu_parent[m] != menu || menu_title[m].empty() || m == menu) continue;
        const MenuRect& t = menu_title_rect[m];
        BTN_sprite(t.right - 8, t.bottom + 6, 167, 187, 4.5f, 4.5f, 0);
    }
}

void draw_hover_help() {
    if (help_text.empty() || real_time - mouse_active_time <= hover_help_delay) return;
    // The integer division counts full runs of 50 characters, 10 units each: 430 characters give 8
    // * 10 + 20 = 100. Short texts still get 60, and long ones stop at 200.
    const float h = std::clamp(static_cast<float>(help_text.size() / 50) * 10 + 20, 60.0f, 200.0f);
    const float wx = window_rect[0], wy = window_rect[1];
    // The drawing position is relative to the window, so the screen limits are shifted by the
    // window's origin. At the right limit the frame runs on screen from 614 - 10 = 604 to 604 +
    // 420 = 1024.
    const float x = std::clamp(mouse_pos[0] - 400, 10 - wx, 614 - wx);
    const float y = std::max(10 - wy, std::min(mouse_pos[1], 748 - wy - h));
    BTN_frame2(14, x - 10, y - 10, 420, h + 20, "");
    OGL_draw_string(40, x + 3, y + h - 10, help_text, 394, 100);
}

}  // namespace

void clear_menu_tables() {
    for (auto& t : menu_title) t.clear();
    menu_parent.fill(-1);
    menu_title_rect.fill(no_menu_box);
    for (auto& t : menu_item_text) t.clear();
    menu_item_command.fill(0);
    menu_item_big.fill(0);
    menu_item_checked.fill(0);
    menu_item_rect.fill(no_menu_box);
    open_menu = -1;
    menu_bar_next_x = 10;
}

// The title is cut in the caller's string too. A submenu copies its parent item's box as it is
// now, and append_menu moves and widens the boxes of a menu while it fills, so the parent menu
// must be complete before its submenus are titled.
void set_menu_title(int menu, int parent_item, std::string& title) {
    if (menu < 0 || menu >= capacity::menus) return menu_fatal("Menu index out of range in set_menu_title!", title, 539);
    if (parent_item >= menu_table_items)
        return menu_fatal("Parent item out of range in set_menu_title!", title, 540);
    if (title.size() > max_title_length) title.resize(max_title_length);
    menu_title[menu] = title;
    MenuRect& box = menu_title_rect[menu];
    // Values below 1 mean a bar menu, so flat item 0, the first item of menu 0, cannot carry a
    // submenu.
    if (parent_item < 1) {
        menu_parent[menu] = -1;
        // Bar titles are laid left to right in the order of the calls, each starting where the
        // last one ended; menu 0 starts the row again at 10.
        if (menu == 0) menu_bar_next_x = 10;
        // Korean titles hold two bytes per glyph, and each glyph takes 16 units: 6 bytes are 3
        // glyphs, 48 units, and the box becomes 68 wide with its margins.
        const float width = language == 5 ? static_cast<float>(title.size() / 2) * 16 : sum_width(title);
        box.left = menu_bar_next_x;
        box.bottom = screen_setup[6] + 750;
        box.top = screen_setup[6] + 768;
        box.right = box.left + width + 20;
        menu_bar_next_x = box.right;
    } else {
        menu_parent[menu] = parent_item / items_per_menu;
        box = menu_item_rect[parent_item];
    }
}

// Each call stores one item and then lays out the whole menu again from its title box, so the
// title must be set first. The item may overwrite an earlier one in the same slot, and its size,
// big or not, decides the width and row height used for all rows in this pass.
void append_menu(int menu, int item, int command, const std::string& text, int not_big) {
    if (menu < 0 || menu > capacity::menus - 1) return menu_fatal("Menu index out of range in append_menu!", text, 541);
    if (item < 0 || item > items_per_menu - 1) return menu_fatal("Item index out of range in append_menu!", text, 542);
    if (text.size() >= max_title_length) return menu_fatal("Menu name too long in append_menu!", text, 543);
    const int g = item_index(menu, item);
    menu_item_text[g] = text;
    menu_item_command[g] = command;
    const bool big = language == 5 && not_big == 0;
    menu_item_big[g] = big ? 1 : 0;

    const float char_w = big ? 14 : 7;
    float menu_width = 0;
    for (int i = 0; i < items_per_menu; ++i) {
        const std::string& t = menu_item_text[item_index(menu, i)];
        // The longest text sets the width of every column: 12 characters at 7 units give 84 + 25 =
        // 109.
        if (!t.empty()) menu_width = std::max(menu_width, static_cast<float>(t.size()) * char_w + 25);
    }
    const MenuRect& title = menu_title_rect[menu];
    int first = -1, previous = -1;
    float min_bottom = 1e30f, max_right = -1e30f;
    for (int i = 0; i < items_per_menu; ++i) {
        const int gi = item_index(menu, i);
        const std::string& t = menu_item_text[gi];
        if (t.empty()) continue;
        const float row = t[0] == '-' ? 2 : t[0] == '=' ? 0 : big ? 14 : 12;
        MenuRect& r = menu_item_rect[gi];
        if (first < 0) {
            first = i;
            // A bar menu drops down from the lower edge of its title, while a submenu's first row
            // lies exactly over the parent item and takes its height.
            if (menu_parent[menu] == -1) {
                r.top = title.bottom;
                r.bottom = r.top - row;
            } else {
                r.top = title.top;
                r.bottom = title.bottom;
            }
            r.left = title.left;
            r.right = r.left + menu_width;
        } else {
            const MenuRect& p = menu_item_rect[item_index(menu, previous)];
            const MenuRect& f = menu_item_rect[item_index(menu, first)];
            // Each slot number divisible by 60 starts a new column, level with the first row and
            // one menu width to the right. Slots count here, not filled rows, so an empty slot 60
            // means no new column there.
            if (i % 60 == 0) {
                r.top = f.top;
                r.bottom = f.bottom;
                r.left = p.left + menu_width;
                r.right = p.right + menu_width;
            } else {
                r.left = p.left;
                r.right = p.right;
                r.top = p.bottom;
                r.bottom = r.top - row;
            }
        }
        previous = i;
        min_bottom = std::min(min_bottom, r.bottom);
        max_right = std::max(max_right, r.right);
    }
    // Keep the whole menu on the screen.
    const float dx = max_right + 5 > 1024 ? max_right + 5 - 1024 : 0;
    // A lowest edge of -19 lifts the menu by 24, leaving it at 5; on the right, an edge at 1100
    // moves it left by 81, to 1019. Positions are computed afresh from the title in each call, so
    // these shifts do not add up.
    const float dy = min_bottom < 5 ? 5 - min_bottom : 0;
    if (dx > 0 || dy > 0) {
        for (int i = 0; i < items_per_menu; ++i) {
            const int gi = item_index(menu, i);
            if (menu_item_text[gi].empty()) continue;
            MenuRect& r = menu_item_rect[gi];
            r.left -= dx, r.right -= dx, r.bottom += dy, r.top += dy;
        }
    }
}

// Unlike the functions that build the menus, this one ignores an index out of range without an
// alert.
void set_menu_check(int menu, int item, int checked) {
    if (menu < 0 || menu >= capacity::menus || item < 0 || item >= items_per_menu) return;
    menu_item_checked[item_index(menu, item)] = checked ? 1 : 0;
}

// Handles a mouse click as well as Return, which arrives through return_click_hook with return_key
// set to 1. Return closes an ordinary window wherever the pointer is; elsewhere it acts like a
// click at the pointer.
void MACIBM_handleclick(int return_key) {
    const float x = mouse_pos[0], y = mouse_pos[1];
    const float w = window_rect[2], h = window_rect[3];
    if (current_window != WINDOW_FLIGHT && !is_modal_window_id(current_window)) {
        const bool in_close_box = y >= h - 20 && y <= h && ((x >= 0 && x <= 25) || (x >= w - 25 && x <= w));
        if (return_key || (mouse_clicked && in_close_box)) {
            // The close boxes are drawn and the buffers swapped before the window changes, so that
            // this state is seen on the screen.
            BTN_close_boxes(1);
            OGL_swap_buffers();
            MACIBM_open_window(WINDOW_FLIGHT);
            return;
        }
    } else if (current_window == WINDOW_FLIGHT) {
        // Titles are tested before items: a submenu's title box lies on its parent item, so a
        // click there opens the submenu and the item's own command does not run. Submenus count
        // only while their parent menu is open. A click on the title of the open menu closes it.
        for (int m = 0; m < popup; ++m) {
            if (menu_title[m].empty()) continue;
            const bool candidate = menu_parent[m] == -1 || (open_menu >= 0 && menu_parent[m] == open_menu);
            if (!candidate || !menu_title_rect[m].contains(x, y)) continue;
            if (open_menu == popup) popup_list_id = 0;  // the choice list gives way to the bar
            open_menu = open_menu == m ? -1 : m;
            mouse_clicked = 0;
            return;
        }
    }
    if (open_menu == -1) return;
    const int menu = open_menu;
    for (int i = 0; i < items_per_menu; ++i) {
        const int g = item_index(menu, i);
        const std::string& t = menu_item_text[g];
        if (t.empty() || is_inert_row(t) || !menu_item_rect[g].contains(x, y)) continue;
        // Close the menu before the command runs: a command may open a window or a modal loop.
        open_menu = -1;
        mouse_clicked = 0;
        if (menu == popup) {
            // The list's id is copied before it is cleared, so the chosen item can still be
            // matched to the list it came from.
            popup_chosen_item = i;
            popup_chosen_id = popup_list_id;
            popup_list_id = 0;
        } else {
            menu_command_hook(menu_item_command[g]);
        }
        return;
    }
    // A click beside the menu only closes it (a choice list keeps its value) and reaches the screen.
    open_menu = -1;
    if (menu == popup) popup_list_id = 0;
}

void MACIBM_menu_hover() {
    // Only among the bar's own menus on the flight screen, and by switching directly: a synthetic
    // click could land on something else.
    if (current_window != WINDOW_FLIGHT || open_menu < 0 || open_menu >= popup) return;
    // An open submenu gives way to a bar menu here as well, but submenus themselves are passed
    // over and open only by a click.
    for (int m = 0; m < popup; ++m) {
        if (!is_bar_menu(m) || m == open_menu) continue;
        if (menu_title_rect[m].contains(mouse_pos[0], mouse_pos[1])) {
            open_menu = m;
            return;
        }
    }
}

void MACIBM_draw_menus() {
    // An open submenu also keeps the bar visible, but the choice list does not. With no menu open,
    // the bar shows only on the flight screen while the pointer is in the strip at the top.
    const bool bar_menu_open = open_menu >= 0 && open_menu != popup;
    if ((current_window == WINDOW_FLIGHT && mouse_pos[1] > screen_setup[6] + 750) || bar_menu_open) {
        BTN_frame1(0, xwin_size[0] / 2.0f, screen_setup[6] + 768 - 9, static_cast<float>(xwin_size[0]), 0);
        const int font = language == 5 ? 103 : 100;
        for (int m = 0; m < popup; ++m) {
            if (!is_bar_menu(m)) continue;
            const MenuRect& t = menu_title_rect[m];
            OGL_draw_string(32, t.left + 10, t.bottom + 6, menu_title[m], 9999, font);
        }
    }
    if (open_menu >= 0 && open_menu < capacity::menus) draw_open_menu(open_menu);
    draw_hover_help();
}
