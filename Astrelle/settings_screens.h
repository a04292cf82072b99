// The joystick (window 4), rendering (5) and sound (6) settings screens.
#pragma once

void joystick_window();
void rendering_window();
void sound_window();
