// The other-ships screen (window 3): count, designs and enemy flags of the ships beside the player's.
#pragma once

void other_ships_screen();
