// Ship flight state and the restart of a flight.
#include <algorithm>
#include <cmath>

#include "Astrelle/app_state.h"
#include "Astrelle/init.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_main.h"
#include "Common/GenC/hl_dataout.h"
#include "Common/GenC/hl_mnw.h"

// Puts the ships back to their starting state for a new flight. restart_flight walks the ships in
// flight, zeroes their motion and controls, and refills hull, tanks, payload and torpedoes from
// the same slot of ship_designs, so the designs have to be in place before the call. It then frees
// the effects, marks the first frame and sets up output and view; it does not rebuild the world
// objects.
ShipState ships[capacity::ships];

int ships_in_flight() { return std::clamp(ship_count, 1, capacity::ships_in_flight_max); }

void restart_flight() {
    const int count = ships_in_flight();
    for (int i = 0; i < count; ++i) {
        ShipState& s = ships[i];
        ShipDesign& d = ship_designs[i];
        for (int k = 0; k < 3; ++k) {
            s.pos[k] = 0;
            s.vel[k] = 0;
            s.euler[k] = 0;
            s.rate[k] = 0;
            // A ship starts at rest: no speed left over from the last flight for the controller.
            s.body_vel[k] = 0;
        }
        for (int k = 0; k < control_words; ++k) s.input[k] = s.augment[k] = s.command[k] = 0;
        s.speed = 0;
        s.light_ratio = 0;
        s.mass_ratio = 1;
        d.payload = d.max_payload;
        d.max_hull = d.bounding_radius;
        s.hull = d.bounding_radius;
        s.stab_aug_on = 0;
        s.reverse_mode = 0;
        s.destroyed = 0;
        s.present = 1;
        s.torpedoes_left = std::clamp(d.torpedo_count, 0, capacity::torpedoes);
        for (int& t : s.torp_state) t = TORP_NONE;
        for (int k = 0; k < capacity::tanks; ++k) d.tank_fuel[k] = d.tank_max_fuel[k];
        for (int& f : s.firing_latch) f = 0;
        for (int& f : s.failure) f = 0;
        // Ship 0 stays at the origin; the others land within scatter_distance of it on each axis.
        if (i > 0) {
            const double spread = scatter_distance;
            for (int k = 0; k < 3; ++k) s.pos[k] += -spread + sim_random() * 2.0 * spread;
        }
        for (int p = 0; p < capacity::parts; ++p)
            if (d.part_type[p] == PART_SPOKES) s.spin_radius = 1.15f * d.part_sphere_radius[p] + d.part_semi_length[p];
        // Makes spin_rate squared times spin_radius equal 9.7982788 for a radius above 100; the
        // floor of 100 gives about 0.313 and keeps a zero radius from dividing.
        s.spin_rate = std::sqrt(9.7982788f / std::max(s.spin_radius, 100.0f));
        s.spin_tilt = 90;
        s.spin_angle = 0;
        // The unit quaternion for no rotation, matching the zeroed euler angles.
        s.attitude[0] = 1;
        s.attitude[1] = s.attitude[2] = s.attitude[3] = 0;
        // The axes of the zeroed angles, so the first step turns vectors the way the ship faces.
        s.attitude_trig[0] = 0, s.attitude_trig[1] = 1, s.attitude_trig[2] = 0;
        s.attitude_trig[3] = 1, s.attitude_trig[4] = 0, s.attitude_trig[5] = 1;
    }
    for (VisualEffect& e : effects) e.kind = 0;
    first_frame = 1;
    init_out_dat();
    APPLICATION_handlemenu(900);
}
