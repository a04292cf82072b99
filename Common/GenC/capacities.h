// Every fixed capacity of the program's static tables, in one place, with the reason for each.
#pragma once

namespace capacity {

// Ship slots: slot 0 is the player's, the rest fly on their own; up to nine are present at once.
inline constexpr int ships = 10;
inline constexpr int ships_in_flight_max = 9;
// Structural parts per design: enough for large stations, small enough to check every frame.
inline constexpr int parts = 500;
// Engine slots: ten main engines and ten manoeuvring thrusters.
inline constexpr int engine_slots = 20;
inline constexpr int main_engines = 10;
inline constexpr int thrusters = 10;
inline constexpr int tanks = 10;
inline constexpr int weapons = 10;
// Torpedoes in flight per ship (the tube count is limited to this too).
inline constexpr int torpedoes = 99;
// World objects: hoops, targets, asteroids (field members included), comets and the planet.
inline constexpr int world_objects = 10000;
// Effect ring: explosions and puffs; the oldest is overwritten.
inline constexpr int effects = 100;
inline constexpr int stars = 20000;
// Menu table: 1,519 menus from the menu file plus the choice-list pop-up at index 1519.
inline constexpr int menus = 1520;
inline constexpr int menu_items = 300;
inline constexpr int popup_menu_index = 1519;
inline constexpr int texts = 1200;
// Every fixed text buffer (file names, paths, typed text) holds 499 characters and a terminator.
inline constexpr int text_buffer = 500;
// Entries of the open/save dialog's folder scan: 999 entries and the empty row 0.
inline constexpr int folder_entries = 1000;
// Items of a choice list and of its pop-up.
inline constexpr int choice_items = 100;
inline constexpr int net_peers = 40;
// Sound slots: the avionics loop, the thruster loop and the interface click.
inline constexpr int sound_slots = 3;
// Texture slots double as OpenGL texture names.
inline constexpr int texture_slots = 9142;
inline constexpr int random_numbers = 10000;
inline constexpr int folder_slots = 30;
inline constexpr int unit_constant_words = 62;
inline constexpr int joystick_axes = 24;

static_assert(main_engines + thrusters == engine_slots, "engines and thrusters share the engine slots");
static_assert(ships_in_flight_max < ships, "the in-flight count must fit the ship table");
static_assert(popup_menu_index == menus - 1, "the choice-list pop-up is the last menu");

}  // namespace capacity
