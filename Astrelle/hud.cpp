// The head-up display of the forward cockpit view.
#include "Astrelle/hud.h"

#include "Common/World/0_plot_utils.h"

// pending: the hoop and target outlines, then the frame, markers, targeting block, radar, thruster
// diagram, gauges, weapon and failure lists and flight figures; until then only the space dust of
// its 3D layer is drawn.
void HUD_draw() { draw_space_dust(); }
