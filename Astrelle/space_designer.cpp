// The spaceship designer.
#include "Astrelle/space_designer.h"

// pending: the eight-tab designer that edits, checks and draws the player's design.
void spaceship_designer() {}
