// The texture targets: the input is written over a shipped picture and loaded through the game's
// own texture load with each of the load types and filters the game uses for that kind of file.
#pragma once

#include "fuzz/support/fuzz_env.h"

void texture_target_start(const std::string& extension);
void texture_target_run(const std::string& extension, const std::uint8_t* data, std::size_t size);
