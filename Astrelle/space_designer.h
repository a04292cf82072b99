// The spaceship designer (window 1): eight tabs that edit the player's design ship_designs[0] in
// place, checked every frame.
#pragma once

// Tabs, in the order of the tab row.
inline constexpr int DESIGNER_VIEW = 0, DESIGNER_THRUSTERS = 1, DESIGNER_ENGINES = 2, DESIGNER_TANKS = 3,
                     DESIGNER_PARTS = 4, DESIGNER_STAB_AUG = 5, DESIGNER_MASS = 6, DESIGNER_WEAPONS = 7;
inline constexpr int designer_tab_count = 8;

extern int designer_tab;        // the tab shown, kept while the window is closed
extern int last_engine_kind;    // engine or fuel kind picked last: chooses the help text
extern int current_part;        // the part slot being edited on the Parts tab
extern int selected_part_kind;  // the part kind being edited, 1..10

// One frame of the designer.
void spaceship_designer();
