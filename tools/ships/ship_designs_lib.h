// The authored ship designs, built in code so that every file matches the program's own format.
#pragma once

#include "Astrelle/ship_design.h"

// Fill a zeroed record with the design (derived figures come from the design check).
void design_hornet(ShipDesign& d);
void design_agamemnon(ShipDesign& d);
void design_default(ShipDesign& d);
