// Seeds and drawing follow-ups of the menu and UI text targets.
#pragma once

#include "fuzz/support/fuzz_env.h"

// Each language's shipped file under folder, prefixed with its language byte.
std::vector<fuzz_seed> language_seeds(const std::string& folder);
// The menu bar and each menu opened in turn, drawn (nothing without a GL context).
void draw_every_menu();
// Every UI text drawn, and filled as a float and an int template.
void draw_every_text();
