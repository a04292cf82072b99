// Writes the authored ship files through the program's own ship-file writer.
// Usage: make_ships <spaceships folder>
#include <cstdio>
#include <cstring>
#include <string>

#include "Astrelle/app_state.h"
#include "Astrelle/ship_design.h"
#include "Common/GenH/hl_string.h"
#include "tools/ships/ship_designs_lib.h"

// Builds, checks and saves one ship at a time in slot 0 of the global design array, stopping with
// status 1 at the first failed save, so later ships are not written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ships <spaceships folder>\n");
        return 2;
    }
    struct Entry {
        const char* file;
        void (*build)(ShipDesign&);
    };
    const Entry entries[] = {{"hornet.spa", design_hornet}, {"agamemnon.spa", design_agamemnon},
                             {"default.spa", design_default}};
    for (const Entry& e : entries) {
        ShipDesign& d = ship_designs[0];
        // The builders take the first part slot whose type is 0, so without this the hornet's 15
        // parts would stay and push the agamemnon's hull to index 15.
        std::memset(&d, 0, sizeof d);
        e.build(d);
        check_ship_design(0);
        const std::string path = std::string(argv[1]) + "/" + e.file;
        // The save call gets only a slot number, so the path must be set first.
        strcpy_checked(path, ship_file_paths[0]);
        if (ship_file_io(SHIP_FILE_SAVE, 0) != 1) {
            std::fprintf(stderr, "make_ships: could not write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
