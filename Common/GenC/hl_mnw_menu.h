// The program's own menus: the auto-hiding bar along the top of the logical screen, drop-down
// menus with submenus, check marks, separators and shortcut hints, the choice-list pop-up
// (menu 1519), the hover help panel, and the click dispatcher.
#pragma once

#include <array>
#include <string>

#include "Common/GenC/capacities.h"

inline constexpr int menu_table_items = capacity::menus * capacity::menu_items;

// A box in panel units of the current window. Zero by default, so that the item table (some
// 450,000 boxes) takes no room in the program's initialised data: the tables are filled with
// no_menu_box when the menus are set up (read_menu_file, clear_menu_tables).
struct MenuRect {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool contains(float x, float y) const { return x >= left && x <= right && y >= bottom && y <= top; }
};
// The box of a menu or an item that is not laid out: far off every screen.
inline constexpr MenuRect no_menu_box{-9999, -9999, -9999, -9999};

extern std::array<std::string, capacity::menus> menu_title;
extern std::array<int, capacity::menus> menu_parent;  // -1 a bar menu, else the owning menu
extern std::array<MenuRect, capacity::menus> menu_title_rect;
// Items by global index menu * 300 + item.
extern std::array<std::string, menu_table_items> menu_item_text;
extern std::array<int, menu_table_items> menu_item_command;
extern std::array<int, menu_table_items> menu_item_big;
extern std::array<int, menu_table_items> menu_item_checked;
extern std::array<MenuRect, menu_table_items> menu_item_rect;
extern int open_menu;  // -1 none, 1519 the choice-list pop-up
// Hover help of the widget under the pointer: emptied at the start of every frame, filled by the
// widgets while they are drawn, shown once the pointer has rested for a second.
extern std::string help_text;
// Seconds the pointer rests before the hover help shows.
inline constexpr double hover_help_delay = 1.0;
extern float menu_bar_next_x;

// Stores a title (cut to 40 characters) and lays out its box: in the bar when parent_item < 1,
// else on the item (menu * 300 + item) the submenu hangs on.
void set_menu_title(int menu, int parent_item, std::string& title);
// Stores an item and lays out the whole menu again.
void append_menu(int menu, int item, int command, const std::string& text, int not_big);
// A check mark in front of an item (views, switches).
void set_menu_check(int menu, int item, int checked);
// Clears every title and item and sets every box to no_menu_box (before a menu file is read, and in tests).
void clear_menu_tables();

// Where a chosen item's command goes: APPLICATION_handlemenu; tests point it elsewhere.
extern void (*menu_command_hook)(int command);

// The click dispatcher: 0 for a mouse button press, 1 for Return.
void MACIBM_handleclick(int return_key);
// Each frame before the application frame: moving along the bar switches the open menu.
void MACIBM_menu_hover();
// Each frame after the application frame: the bar, the open menu and the hover help.
void MACIBM_draw_menus();
