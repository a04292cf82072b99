// The head-up display of the forward cockpit view.
#pragma once

// Draws the display for the player's ship; called by draw_world in view 900 only.
void HUD_draw();
