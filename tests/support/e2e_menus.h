// Where the program lays out its menus: the tests read the same menu file through the program's
// own reader, so every click lands where the program drew the title or item.
#pragma once

#include <filesystem>

namespace e2e {

// Lower-left corners of the in-screen windows, in panel units: the designer (1000 x 750) and the
// open and save dialogs (341 x 484).
inline constexpr float designer_x = 12, designer_y = 9;
inline constexpr float dialog_x = 342, dialog_y = 142;
// The start's and the alerts' boxes (400 x 220), centred in the logical screen.
inline constexpr float box_left = 312, box_bottom = 274, box_right = 712, box_top = 494;

struct MenuLayout {
    // The menus of a language (English by default) for an X window of this height.
    explicit MenuLayout(const std::filesystem::path& resources, int language = 0, int window_height = 768);
    // The bar menu holding the command, and the centre of its title and of the item, in panel units.
    bool find(int command, float& tx, float& ty, float& ix, float& iy) const;
};

class Program;
// Opens the bar menu that holds the command and chooses its item, as a player would with the
// mouse; false when no item carries the command.
bool choose_menu(Program& program, const MenuLayout& menus, int command);

}  // namespace e2e
