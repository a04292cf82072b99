// The other-ships screen.
#include "Astrelle/other_ships.h"

// pending: choose the ship count, each ship's file and whether it is an enemy.
void other_ships_screen() {}
