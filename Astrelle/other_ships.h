// The other-ships screen (window 3): count, designs and enemy flags of the ships beside the player's.
#pragma once

// One frame of the screen, called by the application frame while window 3 is current.
void other_ships_screen();
// What a change of the ship count from before to after does: a raise flags the new slots for
// loading, a drop restarts the flight with the designs as they are.
void apply_ship_count_change(int before, int after);
