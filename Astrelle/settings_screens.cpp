// The settings screens.
#include "Astrelle/settings_screens.h"

// pending: axis and button assignments with live calibration.
void joystick_window() {}
// pending: frame-rate bound, texture option, asteroid ratios and monitor set-up.
void rendering_window() {}
