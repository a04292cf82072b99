// Data output: numbered rows of live flight values shown on screen, written to "Data.out" and
// sent to UDP peers, and the window (2) that chooses them.
#pragma once

// Restarts the data-output history and the header of "Data.out".
void init_out_dat();
// The data-output window.
void dataout_window();
