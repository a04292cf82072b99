// Data output.
#include "Common/GenC/hl_dataout.h"

// pending: clear the graph history and write the header line of the chosen rows to "Data.out".
void init_out_dat() {}
// pending: the row table with its screen, disk, graph and network switches and its network pages.
void dataout_window() {}
