// Writes the flight screen's key table (Markdown) to standard output.
#include <cstdio>

#include "Astrelle/space_keys.h"

int main() {
    std::fputs(flight_key_table_markdown().c_str(), stdout);
    return 0;
}
