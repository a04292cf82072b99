// UDP network layer.
#include "Common/JoyNetSoundHard/hl_net.h"

// pending: when the socket is open, shut it down (waking the receive thread), join the thread and
// close the socket; nothing is opened yet, so there is nothing to close.
void net_close() {}
