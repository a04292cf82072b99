// The flight screen's keys as one table: the key handler acts through it, and the player's key
// list is printed from it, so the two cannot disagree.
#pragma once

#include <span>
#include <string>

struct flight_key_binding {
    char first, last;    // the character or range of characters it answers
    const char* keys;    // as the player reads the key
    const char* action;  // what it does
    void (*act)(char c);  // nullptr: a key the special-key handler takes (Tab, arrows)
};

std::span<const flight_key_binding> flight_key_bindings();
// The table as Markdown, one row a binding.
std::string flight_key_table_markdown();
