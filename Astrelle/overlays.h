// The last 2D overlays of the flight screen.
#pragma once

// Called by draw_world last, in the 2D projection.
void draw_overlays();
