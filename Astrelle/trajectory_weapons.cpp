// Physics step, last stages: laser beams with their hits, guided torpedoes with their blasts,
// and the damage they do.
#include <algorithm>
#include <cmath>

#include "Astrelle/app_state.h"
#include "Astrelle/init_world.h"
#include "Astrelle/trajectory.h"
#include "Astrelle/trajectory_internal.h"
#include "Common/GenC/hl_mnw.h"

// Aims and fires the weapons, finds what they strike and applies the damage. Lasers rebuild their
// beam each step and test it against world objects and then ships through one shared box test,
// which shortens the beam at a hit. Torpedoes are set up by launch_torpedo in the ship's own
// slots, then steered, armed, detonated or expired by the per-step stage. Both wear down ship
// hulls, which the destruction stage reads later, and free the objects they hit. World objects are
// found through the world index when it is in use, otherwise by scanning all slots.
void weapon_direction(int ship, int slot, float* x, float* y, float* z, float length) {
    if (ship < 0 || ship >= capacity::ships || slot < 0 || slot >= capacity::weapons) {
        *x = *y = *z = 0;
        return;
    }
    const ShipDesign& d = ship_designs[ship];
    // Pitch 0 and heading 0 point along negative z, the nose. A pitch of 30 with a length of 100
    // gives y = 50 and z = -86.6.
    const float p = d.weapon_pitch[slot] * rad_per_deg, h = d.weapon_heading[slot] * rad_per_deg;
    *x = length * std::cos(p) * std::sin(h);
    *y = length * std::sin(p);
    *z = -length * std::cos(p) * std::cos(h);
}

void launch_torpedo(int ship, int slot) {
    if (ship < 0 || ship >= capacity::ships || slot < 0 || slot >= capacity::weapons) return;
    ShipState& s = ships[ship];
    if (s.torpedoes_left < 1 || s.destroyed) return;
    const ShipDesign& d = ship_designs[ship];
    // The count doubles as the slot index, running downwards: with 4 left the shot uses slot 3 and
    // leaves 3. A count above the capacity drops to the last slot, which keeps the index in range.
    const int n = std::min(s.torpedoes_left - 1, capacity::torpedoes - 1);
    s.torpedoes_left = n;
    s.torp_state[n] = TORP_LAUNCHED;
    // The target is copied at launch, so choosing another one later does not divert a torpedo in
    // flight.
    s.torp_target_kind[n] = s.target_kind;
    s.torp_target_index[n] = s.target_index;
    s.torp_life[n] = 5.0f;
    float muzzle[3];
    body_to_world(s.attitude_trig, d.weapon_loc[slot], muzzle);
    float axis_body[3], axis[3];
    weapon_direction(ship, slot, &axis_body[0], &axis_body[1], &axis_body[2], tube_muzzle_speed(d.tube_length[slot]));
    body_to_world(s.attitude_trig, axis_body, axis);
    for (int k = 0; k < 3; ++k) {
        s.torp_pos[n][k] = static_cast<float>(s.pos[k] + muzzle[k]);
        // The torpedo keeps the ship's velocity and gains the tube's muzzle velocity along the
        // weapon axis.
        s.torp_vel[n][k] = s.vel[k] + axis[k];
    }
    s.torp_spin_rate[n] = static_cast<float>(1440.0 * sim_random() - 720.0);
    s.torp_spin_angle[n] = static_cast<float>(360.0 * sim_random());
}

// Returns 1 when the beam enters the box and moves beam_end to the point of entry. Later tests in
// the same step therefore reach no further than the nearest hit so far.
int beam_hits_box(int ship, int slot, const float centre[3], const float half[3], const float t[6],
                  float coarse_radius) {
    ShipState& s = ships[ship];
    float* start = s.beam_start[slot];
    float* end = s.beam_end[slot];
    // The slab test below would let a NaN through (min and max drop it): such a beam hits nothing.
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(start[k]) || !std::isfinite(end[k]) || !std::isfinite(centre[k])) return 0;
    float S[3], E[3];
    for (int k = 0; k < 3; ++k) {
        S[k] = start[k] - centre[k];
        E[k] = end[k] - centre[k];
    }
    const float rho = coarse_radius;
    // Cheap rejection: when both ends lie beyond the same side of the enclosing cube, no part of
    // the beam can cross the box.
    for (int k = 0; k < 3; ++k)
        if ((S[k] < -rho && E[k] < -rho) || (S[k] > rho && E[k] > rho)) return 0;
    // Turns a point into the box's own axes by heading, then pitch, then roll, so that the box
    // becomes three axis-aligned slabs.
    auto turn = [t](const float v[3], float out[3]) {
        const float K = t[0] * v[0] + t[1] * v[2];
        const float L = t[1] * v[0] - t[0] * v[2];
        out[2] = t[2] * v[1] + t[3] * K;
        const float K2 = t[3] * v[1] - t[2] * K;
        out[0] = t[5] * L + t[4] * K2;
        out[1] = t[5] * K2 - t[4] * L;
    };
    float s3[3], e3[3];
    turn(S, s3);
    turn(E, e3);
    // Parameters along the beam; the beam never reaches behind its muzzle.
    float entry = 0.0f, exit = 1.0f;
    for (int k = 0; k < 3; ++k) {
        const float h = half[k];
        if (s3[k] == e3[k]) {
            // Parallel to this slab: inside it the axis leaves the beam free, outside it misses.
            if (std::fabs(s3[k]) > h) return 0;
            continue;
        }
        // Fractions of the beam at which it crosses the two faces. From -10 to 30 with a half size
        // of 5 they are 5 / 40 = 0.125 and 15 / 40 = 0.375. A beam running the other way yields
        // them reversed, hence the swap.
        float t0 = (-h - s3[k]) / (e3[k] - s3[k]);
        float t1 = (h - s3[k]) / (e3[k] - s3[k]);
        if (t0 > t1) std::swap(t0, t1);
        entry = std::max(entry, t0);
        exit = std::min(exit, t1);
    }
    // The beam must be inside all three slabs at once. A muzzle already inside the box keeps entry
    // at 0, so the beam shrinks to its start.
    if (!(entry < exit && exit > 0 && entry < 1)) return 0;
    for (int k = 0; k < 3; ++k) end[k] = start[k] + entry * (end[k] - start[k]);
    return 1;
}

namespace traj {

namespace {

// blast_objects uses this test too, so beams and blasts remove the same kinds of object.
bool laser_can_hit(int kind) { return kind == OBJ_TARGET || kind == OBJ_ASTEROID; }

void laser_test_object(int i, int k, int slot) {
    WorldObject& o = world_objects[slot];
    if (!laser_can_hit(o.kind)) return;
    if (!beam_hits_box(i, k, o.pos, o.half_size, o.angle_trig, o.radius)) return;
    if (o.kind == OBJ_ASTEROID) {
        const float* e = ships[i].beam_end[k];
        add_effect(EFFECT_ASTEROID_BURST, e[0], e[1], e[2], o.vel[0], o.vel[1], o.vel[2]);
    }
    // A freed kind fails the later beam, blast and asteroid tests, so the object cannot be hit
    // twice.
    o.kind = OBJ_FREE;
}

}  // namespace

void laser_hits_objects(int i, int k) {
    if (use_world_index) {
        for (int slot : world_segment_candidates(ships[i].beam_start[k], ships[i].beam_end[k]))
            laser_test_object(i, k, slot);
        return;
    }
    const int count = std::clamp(world_object_count, 0, capacity::world_objects);
    for (int slot = 0; slot < count; ++slot) laser_test_object(i, k, slot);
}

bool inside_any_asteroid(const float p[3]) {
    auto inside = [p](const WorldObject& o) {
        // The test is a cube with the radius as half side, not a sphere: a point 0.9 radii off on
        // all three axes counts as inside although it is about 1.56 radii away.
        return o.kind == OBJ_ASTEROID && std::fabs(p[0] - o.pos[0]) < o.radius &&
               std::fabs(p[1] - o.pos[1]) < o.radius && std::fabs(p[2] - o.pos[2]) < o.radius;
    };
    if (use_world_index) {
        for (int slot : world_point_candidates(p))
            if (inside(world_objects[slot])) return true;
        return false;
    }
    const int count = std::clamp(world_object_count, 0, capacity::world_objects);
    for (int slot = 0; slot < count; ++slot)
        if (inside(world_objects[slot])) return true;
    return false;
}

void blast_objects(const float p[3]) {
    auto blast = [p](WorldObject& o) {
        if (!laser_can_hit(o.kind)) return;
        const float dx = o.pos[0] - p[0], dy = o.pos[1] - p[1], dz = o.pos[2] - p[2];
        // Measured to the object's centre, so its size does not count. The index offers candidates
        // from a box, and this distance test cuts off the corners.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < 2000.0f) o.kind = OBJ_FREE;
    };
    if (use_world_index) {
        for (int slot : world_box_candidates(p, 2000.0f)) blast(world_objects[slot]);
        return;
    }
    const int count = std::clamp(world_object_count, 0, capacity::world_objects);
    for (int slot = 0; slot < count; ++slot) blast(world_objects[slot]);
}

void lasers(int i) {
    ShipState& s = ships[i];
    const ShipDesign& d = ship_designs[i];
    for (int k = 0; k < capacity::weapons; ++k) {
        if (d.weapon_type[k] != WEAPON_LASER || !s.laser_on[k]) continue;
        float muzzle[3], tip_body[3], tip[3];
        body_to_world(s.attitude_trig, d.weapon_loc[k], muzzle);
        const float range = d.laser_range[k] > 0 ? d.laser_range[k] : 0.0f;  // no range, no beam
        weapon_direction(i, k, &tip_body[0], &tip_body[1], &tip_body[2], range);
        // The muzzle offset is added in body axes, before the turn into world axes, so that the
        // range counts from the muzzle and not from the ship's centre.
        for (int a = 0; a < 3; ++a) tip_body[a] += d.weapon_loc[k][a];
        body_to_world(s.attitude_trig, tip_body, tip);
        for (int a = 0; a < 3; ++a) {
            s.beam_start[k][a] = static_cast<float>(s.pos[a] + muzzle[a]);
            s.beam_end[k][a] = static_cast<float>(s.pos[a] + tip[a]);
        }
        // Beams are placed in every step, but hits and damage wait for the tenth timer. Skipping a
        // zero range also keeps the damage formula from dividing by zero.
        if (!timer_flags[TIMER_TENTH] || range <= 0) continue;
        // Objects go first: an asteroid shortens the beam and so shields a ship behind it.
        laser_hits_objects(i, k);
        const int count = ship_slots_in_flight();
        for (int j = 0; j < count; ++j) {
            if (j == i) continue;
            ShipState& t = ships[j];
            const ShipDesign& td = ship_designs[j];
            const float centre[3] = {static_cast<float>(t.pos[0]), static_cast<float>(t.pos[1]),
                                     static_cast<float>(t.pos[2])};
            // The target's own axes: the sines and cosines of its negated angles.
            const float* a = t.attitude_trig;
            const float trig[6] = {-a[TRIG_SIN_HEADING], a[TRIG_COS_HEADING], -a[TRIG_SIN_PITCH],
                                   a[TRIG_COS_PITCH],    -a[TRIG_SIN_ROLL],   a[TRIG_COS_ROLL]};
            if (!beam_hits_box(i, k, centre, td.semi_extent, trig, td.bounding_radius)) continue;
            const float dist = static_cast<float>(std::sqrt(
                (t.pos[0] - s.pos[0]) * (t.pos[0] - s.pos[0]) + (t.pos[1] - s.pos[1]) * (t.pos[1] - s.pos[1]) +
                (t.pos[2] - s.pos[2]) * (t.pos[2] - s.pos[2])));
            // Damage grows with range and fades linearly with the distance between ship centres: a
            // range of 10000 at 4000 away takes 1.0 * 0.6 = 0.6 off the hull per hit.
            t.hull -= 0.0001f * range * std::clamp(1.0f - dist / range, 0.0f, 1.0f);
            const float* e = s.beam_end[k];
            add_effect(EFFECT_SHIP_HIT, e[0], e[1], e[2], t.vel[0], t.vel[1], t.vel[2]);
        }
    }
}

namespace {

void blast(int i, int j) {
    ShipState& s = ships[i];
    const float* p = s.torp_pos[j];
    s.torp_state[j] = TORP_SPENT;
    add_effect(EFFECT_TORPEDO_BLAST, p[0], p[1], p[2], s.torp_vel[j][0], s.torp_vel[j][1], s.torp_vel[j][2]);
    blast_objects(p);
    const int count = ship_slots_in_flight();
    // The launching ship is not skipped, so it is hurt by its own torpedo when within 2000.
    for (int k = 0; k < count; ++k) {
        ShipState& t = ships[k];
        if (t.destroyed) continue;
        const double dx = t.pos[0] - p[0], dy = t.pos[1] - p[1], dz = t.pos[2] - p[2];
        const double d2 = dx * dx + dy * dy + dz * dz;
        if (!(d2 < 2000.0 * 2000.0)) continue;
        // Falls with the square of the distance: 25 at the centre, 25 - 6.25 = 18.75 at 1000 and 0
        // at 2000, so there is no jump at the edge.
        t.hull -= static_cast<float>(std::clamp(25.0 - 0.00000625 * d2, 0.0, 25.0));
        add_effect(EFFECT_SHIP_HIT, static_cast<float>(t.pos[0]), static_cast<float>(t.pos[1]),
                   static_cast<float>(t.pos[2]), t.vel[0], t.vel[1], t.vel[2]);
    }
}

float length3(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

void torpedoes(int i) {
    ShipState& s = ships[i];
    const float dt = time_step;
    for (int j = 0; j < capacity::torpedoes; ++j) {
        if (s.torp_state[j] != TORP_LAUNCHED && s.torp_state[j] != TORP_ARMED) continue;
        float* rp = s.torp_rel_pos[j];
        float* rv = s.torp_rel_vel[j];
        float* pos = s.torp_pos[j];
        float* vel = s.torp_vel[j];
        target_vector(s.torp_target_kind[j], s.torp_target_index[j], rp, rv, &s.torp_distance[j], pos[0], pos[1],
                      pos[2], vel);
        // The floor of 1 keeps the divisions below finite when the torpedo sits on its target; V
        // gets the same floor.
        const float D = std::max(length3(rp), 1.0f);
        const float V = std::max(length3(rv), 1.0f);
        // Where the target will be, relative to the torpedo, one step ahead at the present
        // relative velocity. Comparing P with D tells closing from receding.
        const float ahead[3] = {rp[0] + dt * rv[0], rp[1] + dt * rv[1], rp[2] + dt * rv[2]};
        const float P = length3(ahead);
        float u[3], w[3], dir[3];
        for (int k = 0; k < 3; ++k) {
            u[k] = rp[k] / D;
            w[k] = u[k] + rv[k] / V;
        }
        const float wl = std::max(length3(w), 1.0f);
        // Leads the target by mixing its direction with its relative motion. With the target along
        // x and drifting along y, w is (1, 1, 0) and dir about (1.71, 0.71, 0), some 22.5 degrees
        // to the side it drifts to.
        for (int k = 0; k < 3; ++k) dir[k] = w[k] / wl + u[k];
        const float dl = length3(dir);
        // No direction to steer in: the torpedo coasts.
        if (dl > 0 && std::isfinite(dl))
            for (int k = 0; k < 3; ++k) vel[k] += dt * 200.0f * dir[k] / dl;
        for (int k = 0; k < 3; ++k) pos[k] += dt * vel[k];
        s.torp_spin_angle[j] = wrap_into_range(s.torp_spin_angle[j] + dt * s.torp_spin_rate[j], 0.0f, 360.0f);
        // Life starts at exactly 5 and is lowered further down, so the first step after launch can
        // neither arm nor detonate.
        if (s.torp_life[j] < 5.0f) {
            // Arming needs one step of approach, so a torpedo launched while the target recedes
            // does not go off at once. Once armed, the first step in which the distance would grow
            // marks the closest pass and sets it off; an asteroid does so unarmed.
            if (s.torp_state[j] == TORP_LAUNCHED && D > P) s.torp_state[j] = TORP_ARMED;
            if (inside_any_asteroid(pos) || (s.torp_state[j] == TORP_ARMED && P > D)) blast(i, j);
        }
        s.torp_life[j] -= dt;
        // A torpedo that runs out of life is spent without a blast.
        if (s.torp_life[j] < 0) s.torp_state[j] = TORP_SPENT;
    }
}

}  // namespace traj
