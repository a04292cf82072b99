// The spaceship designer (window 1).
#pragma once

void spaceship_designer();
