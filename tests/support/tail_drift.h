// The drifts of view a comet tail's image meets in flight, for the image tests and the timing
// tool's sweep: the ship moved from where it started along its nose or to its right, and the
// image to be drawn afresh from that start.
#pragma once

#include "Astrelle/camera.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/tail_impostor.h"
#include "Common/GenC/hl_mnw.h"

// Ship 0 `metres` from `start` along its nose (axis 2) or to its right (axis 0).
inline void move_ship_along(const ShipState& start, int axis, float metres) {
    const float* t = start.attitude_trig;
    const float nose[3] = {t[0] * t[3], t[2], -t[1] * t[3]};
    const float right[3] = {t[1], 0, t[0]};
    const float* d = axis == 0 ? right : nose;
    for (int k = 0; k < 3; ++k) ships[0].pos[k] = start.pos[k] + static_cast<long double>(metres * d[k]);
}

// Back to the start, the view straight, these limits, no image held and the counts cleared: the
// next frame draws the image.
inline void restart_tail_image(const ShipState& start, double start_time, const tail_impostor_limits& limits) {
    ships[0] = start;
    sim_time = start_time;
    view_offset = {0, 0, 0};
    tail_impostor_limit = limits;
    reset_tail_impostors();
    tail_impostor_stats = {};
}
