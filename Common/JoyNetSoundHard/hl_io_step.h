// The per-frame input/output step: texture reload check, time of day, sound, joystick, replay
// index and data output, in that order, at the start of every application frame.
#pragma once

void io_step();
