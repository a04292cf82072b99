// The last 2D overlays of the flight screen.
#include "Astrelle/overlays.h"

// pending: the mouse-yoke box or centre cross and the data-output rows chosen for the screen.
void draw_overlays() {}
