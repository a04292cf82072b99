/*
 * Defines the one settings block, zeroed at start, that the header's short names refer to.
 */
#include "Astrelle/app_state.h"

SavedStateBlock saved_state_block{};
