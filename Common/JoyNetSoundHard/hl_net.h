// UDP network layer: labelled packets to and from the data-output peers on port 49000.
#pragma once

void net_close();
