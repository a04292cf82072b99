/*
 * Computes click positions by loading the program's menu file into this process's own menu tables.
 * The constructor fills those global tables and find searches them, so the last MenuLayout built
 * decides what every find returns. choose_menu turns the result into pointer events.
 */
#include "e2e_menus.h"

#include <chrono>
#include <string>
#include <thread>

#include "Astrelle/app_state.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "e2e_program.h"

namespace e2e {

MenuLayout::MenuLayout(const std::filesystem::path& resources, int menu_language, int window_height) {
    const std::string saved_menus = menus_folder;
    const int saved_language = language;
    const float saved_offset = screen_setup[6];
    menus_folder = resources.string() + ":menus:";
    language = menu_language;
    // A 768 high window gives 0, a 900 high one 132. It has to be set before the menu file is
    // read.
    screen_setup[6] = static_cast<float>(window_height - 768);  // the height above the logical screen
    clear_menu_tables();
    read_menu_file("Astrelle.txt");
    menus_folder = saved_menus;
    language = saved_language;
    screen_setup[6] = saved_offset;
}

bool MenuLayout::find(int command, float& tx, float& ty, float& ix, float& iy) const {
    for (int m = 0; m < capacity::popup_menu_index; ++m) {
        // Only menus on the bar count: a submenu has a parent and no title to click there.
        if (menu_title[m].empty() || menu_parent[m] != -1) continue;
        for (int k = 0; k < capacity::menu_items; ++k) {
            // Items of all menus share flat tables, with capacity::menu_items slots for each menu.
            const int g = m * capacity::menu_items + k;
            if (menu_item_text[g].empty() || menu_item_command[g] != command) continue;
            const MenuRect& t = menu_title_rect[m];
            const MenuRect& i = menu_item_rect[g];
            tx = (t.left + t.right) / 2;
            ty = (t.bottom + t.top) / 2;
            ix = (i.left + i.right) / 2;
            iy = (i.bottom + i.top) / 2;
            return true;
        }
    }
    return false;
}

// The pauses give the program time to react to each event. True means the clicks were sent, not
// that the command has run.
bool choose_menu(Program& program, const MenuLayout& menus, int command) {
    float tx = 0, ty = 0, ix = 0, iy = 0;
    if (!menus.find(command, tx, ty, ix, iy)) return false;
    auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    program.move_to_panel(tx, ty);
    pause(300);
    program.click_panel(tx, ty);
    pause(400);
    program.click_panel(ix, iy);
    pause(400);
    return true;
}

}  // namespace e2e
