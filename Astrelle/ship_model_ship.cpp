// draw_ship: a whole design from its tanks, parts, engines and flames, plus the two things the
// model feeds back into the flight: the spoke-wheel radius and the pulses of Orion drives.
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "Astrelle/init_ships.h"
#include "Astrelle/init_world.h"
#include "Astrelle/render_cache.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/model_batch.h"
#include "Astrelle/ship_model.h"
#include "Astrelle/still_screens.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/Graph/hl_graph_state.h"

// Turns a design into a flat plan of drawable items, then either draws them one by one or hands
// the plan and draw_item to the render cache, and adds the flames last. Items flagged in the plan,
// the spoke wheels and Orion drives, change from frame to frame; a wheel therefore caches its own
// rigid pieces and applies the spin outside them. Drawing also writes back: wheels set the ship's
// spin_radius, and Orion drives compare their sine with the one stored here to release a pulse.
// The plan is one shared buffer, refilled at the start of every draw_ship.
float orion_last_sine[capacity::ships][capacity::engine_slots] = {};
int ship_detail_level = 0;

int ship_detail_level_for(float pixels_per_metre) {
    if (!(pixels_per_metre < 1)) return 0;
    if (pixels_per_metre >= 0.5f) return 1;
    return pixels_per_metre >= 0.25f ? 2 : 3;
}

namespace {

constexpr int ENGINE_ORION = 6;
// Upper bounds of pixels per metre of the three levels of detail.
constexpr float detail_bound[ship_detail_levels] = {std::numeric_limits<float>::infinity(), 1.0f, 0.5f, 0.25f};
constexpr int max_spokes = 99;

// The angle is a table index in whole degrees and is not wrapped. The loops here run from 0 to 360
// inclusive, so the tables need an entry for 360 too.
float sin_deg(int a) { return sin_table[static_cast<std::size_t>(a)]; }
float cos_deg(int a) { return cos_table[static_cast<std::size_t>(a)]; }

void opaque_state() { model_state(0, 1, 2, 4, 8, 10); }

// Exit radius of a nozzle: 0.92 m at 1 MN, growing with the fourth root of the thrust.
float nozzle_radius(float thrust) { return thrust > 0 ? 0.92f * std::pow(thrust * 1e-6f, 0.25f) : 0.0f; }

// Turns the nozzle (drawn along +z) to point against one component of the thrust.
void orient_engine(int axis, float component) {
    // Turning +z by -90 degrees about y gives -x, so thrust towards +x sends the exhaust towards
    // -x. Zero would count as negative; callers skip zero components first.
    if (axis == 0) model_rotate(component > 0 ? -90.0f : 90.0f, 0, 1, 0);
    else if (axis == 1) model_rotate(component > 0 ? -90.0f : 90.0f, -1, 0, 0);
    else if (component > 0) model_rotate(180, 0, 1, 0);
}

// Shifts back by hand instead of pushing the matrix, so each call measures z from the same engine
// origin.
void at_z(float z, float L, float r, float lon, float lat) {
    model_translate(0, 0, z);
    draw_taper_cylinder(L, r, lon, lat, 0, TEX_BODY_SIDE, TEX_BODY_SIDE, TEX_BODY_SIDE, TEX_BODY_SIDE);
    model_translate(0, 0, -z);
}

void draw_orion_drive(int slot, int e, int axis) {
    const ShipDesign& d = ship_designs[slot];
    ShipState& ship = ships[slot];
    const float thrust = d.engine_thrust[e];
    // A drive without thrust rests: no force fraction, no pulses.
    float f = thrust > 0 ? ship.thruster_force[e][axis] / thrust : 0.0f;
    // An overflowing ratio would otherwise spread through every position computed below.
    if (!std::isfinite(f)) f = 0;
    // The slot shifts the phase by one radian per ship, so ships do not pulse in step.
    const float s = static_cast<float>(std::sin(static_cast<double>(slot) + sim_time));
    // At full force the moving drum swings between z = 66 and 174, and at rest it stays at 120.
    // The plate is centred 80 further out with a semi-length of 20, so it starts at p + 60, just
    // where the moving drum ends.
    const float p = 54 * s * f + 120;
    const float q = p + 80;
    at_z(60, 60, 9, 0.85f, 1.5f);
    at_z(p, 60, 6, 0.85f, 1.5f);
    at_z(q, 20, 60, 0.15f, 0.2f);
    // Fires once per cycle, on the draw where the sine passes from positive to negative, which is
    // the plate moving inwards through its middle position. It compares with the previous draw, so
    // the drive has to be drawn every frame and never replayed from a recording.
    if (orion_last_sine[slot][e] > 0 && s < 0 && f > 0) {
        // The far face of the plate in ship axes. The sine is then just below zero, so at a small
        // step q is near 200 and the pulse starts about 220 m aft of the engine.
        const float B[3] = {d.engine_loc[e][0], d.engine_loc[e][1], d.engine_loc[e][2] + q + 20};
        const float* t = ship.attitude_trig;
        const float sh = t[0], ch = t[1], sp = t[2], cp = t[3], sr = t[4], cr = t[5];
        // Ship to world axes: the last trig pair turns about z, the middle pair about x, the first
        // pair about y, and then the ship's position is added. Turns do not commute, so this order
        // must be kept.
        const float u = B[0] * cr + B[1] * sr;
        const float v = B[1] * cr - B[0] * sr;
        const float w = B[2] * cp + v * sp;
        const float x = static_cast<float>(ship.pos[0]) + u * ch - w * sh;
        const float y = static_cast<float>(ship.pos[1]) + v * cp - B[2] * sp;
        const float z = static_cast<float>(ship.pos[2]) + w * ch + u * sh;
        add_effect(EFFECT_TORPEDO_BLAST, x, y, z, ship.vel[0], ship.vel[1], ship.vel[2]);
    }
    // Stored even without thrust, so a restarted drive compares with the latest phase and not with
    // an old one.
    orion_last_sine[slot][e] = s;
}

void draw_flames(int slot) {
    const ShipDesign& d = ship_designs[slot];
    const ShipState& ship = ships[slot];
    model_bind_tex(TEX_FLAME);
    model_state(1, 1, 3, 5, 8, 11);
    const float alpha = std::clamp(0.8f + 0.4f * flicker_random(), 0.0f, 1.0f);
    model_colour(1, 1, 1, alpha);
    model_cull_face(false);
    for (int e = 0; e < capacity::engine_slots; ++e) {
        if (d.engine_type[e] == 0 || d.engine_type[e] == ENGINE_ORION) continue;
        const float thrust = d.engine_thrust[e];
        if (!(thrust > 0)) continue;
        for (int k = 0; k < 3; ++k) {
            const float force = ship.thruster_force[e][k];
            if (d.engine_vector[e][k] == 0 || !(force > 0)) continue;
            model_push();
            model_translate(d.engine_loc[e][0], d.engine_loc[e][1], d.engine_loc[e][2]);
            orient_engine(k, d.engine_vector[e][k]);
            const float r = nozzle_radius(thrust);
            const float g = 2 * r * std::min(force / thrust, 1.0e3f);
            model_begin(GL_QUAD_STRIP);
            for (int a = 0; a <= 360; a += 30) {
                float t = a / 180.0f;
                if (t > 1) t = 2 - t;
                const float sa = sin_deg(a), ca = cos_deg(a);
                model_tex_coord(0, t);
                model_vertex(r * sa, r * ca, 2 * r);
                model_tex_coord(1, t);
                model_vertex(0.4f * r * sa, 0.4f * r * ca, 2 * r + 5 * g * (0.98f + 0.04f * flicker_random()));
            }
            model_end();
            model_pop();
        }
    }
    model_cull_face(true);
}

void draw_part(int slot, int i, int pass) {
    const ShipDesign& d = ship_designs[slot];
    const int type = d.part_type[i];
    const float L = d.part_semi_length[i];
    const float S = d.part_separation[i];
    const float r = d.part_radius[i];
    const float* size = d.part_size[i];
    // The outer pass draws every type. The inner pass returns only to full girders and biodomes,
    // whose last argument selects what is drawn.
    if (pass == 1) {
        switch (type) {
            case PART_SINGLE_GIRDER:
                model_bind_tex(TEX_GIRDER);
                draw_girder_beam(0, 0, L, 0, 0, -L, 4 * r, r);
                break;
            case PART_FULL_GIRDER: draw_full_girder(L, S, r, d.part_tunnel[i], 1); break;
            case PART_OCTO_BODY:
                draw_octo_body(size[0], size[1], size[2], d.part_lon_taper[i], d.part_lat_taper[i], d.part_dock[i],
                               TEX_BODY_SIDE);
                break;
            case PART_PLAIN_CYLINDER:
                draw_cylinder(L, r, d.part_endcap[i], TEX_BODY_SIDE, TEX_BODY_SIDE, TEX_BODY_SIDE);
                break;
            case PART_TAPER_CYLINDER:
                draw_taper_cylinder(L, r, d.part_lon_taper[i], d.part_lat_taper[i], d.part_clear[i], TEX_BODY_SIDE,
                                    TEX_BODY_SIDE, TEX_BODY_SIDE, TEX_BODY_SIDE);
                break;
            case PART_SEMI_SPHERE: draw_semi_sphere(r, TEX_BODY_SIDE); break;
            case PART_BRIDGE:
                // A bridge is a tapered cylinder with the clear flag fixed at 1, whatever the
                // design's own flag says.
                draw_taper_cylinder(L, r, d.part_lon_taper[i], d.part_lat_taper[i], 1, TEX_BRIDGE, TEX_TUNNEL,
                                    TEX_BODY_END, TEX_BODY_END);
                break;
            case PART_WING: draw_wing(size[0], size[1], size[2], TEX_BODY_SIDE); break;
            case PART_BIODOME: draw_biodome(r, 1); break;
            case PART_SPOKES: draw_spoke_wheel(slot, i); break;
            default: break;
        }
    } else {
        if (type == PART_FULL_GIRDER) draw_full_girder(L, S, r, d.part_tunnel[i], 0);
        if (type == PART_BIODOME) draw_biodome(r, 0);
    }
}

void place_part(const ShipDesign& d, int i) {
    // Changes the current matrix without saving it, so the caller must push and pop. Vertices
    // undergo these calls in reverse: roll, pitch, heading, and last the move to the part's
    // location.
    model_translate(d.part_loc[i][0], d.part_loc[i][1], d.part_loc[i][2]);
    model_rotate(d.part_heading[i], 0, 1, 0);
    model_rotate(d.part_pitch[i], 1, 0, 0);
    model_rotate(d.part_roll[i], 0, 0, -1);
}

}  // namespace

int spoke_count_drawn(int count) {
    // Zero, one and negative counts become 2, and 150 becomes 99. The lower limit also keeps the
    // angle step from dividing by zero.
    const int n = std::clamp(count, 0, max_spokes);
    return n < 2 ? 2 : n;
}

namespace {

// General part fields as a wheel uses them: R is the distance from the axis to the rim, S scales
// the hub and rim drums, r is the girder thickness and D the dome radius.
struct wheel_sizes {
    float R, S, r, D;
};
wheel_sizes wheel_of(int slot, int part) {
    const ShipDesign& d = ship_designs[slot];
    return {d.part_semi_length[part], d.part_separation[part], d.part_radius[part], d.part_sphere_radius[part]};
}

// The hub: two tapered drums, turning with the wheel.
void wheel_hub(int slot, int part) {
    const wheel_sizes w = wheel_of(slot, part);
    draw_taper_cylinder(2 * w.S, 4 * w.S, 0.85f, 0.95f, 0, TEX_BODY_SIDE, TEX_BODY_SIDE, TEX_BODY_SIDE, TEX_BODY_SIDE);
    model_push();
    // The second drum ends at z = -R, where the braces meet the axis. With R = 50 and S = 4 it is
    // centred at -42 and reaches from -34 to -50.
    model_translate(0, 0, 2 * w.S - w.R);
    draw_taper_cylinder(2 * w.S, 4 * w.S, 0.85f, 0.95f, 0, TEX_BODY_SIDE, TEX_BODY_SIDE, TEX_BODY_SIDE, TEX_BODY_SIDE);
    model_pop();
}

// One spoke in the wheel's turning frame: its girder, the brace and the cross drum at the rim.
void wheel_spoke(int slot, int part) {
    const wheel_sizes w = wheel_of(slot, part);
    // Half the length of the brace, which is the diagonal from the rim at (0, R, 0) to the axis at
    // (0, 0, -R). It is centred midway and tilted 45 degrees.
    const float brace = w.R / std::sqrt(2.0f);
    model_push();
    model_translate(0, w.R / 2, 0);
    // Lays the girder's z axis along the spoke, so with semi-length R / 2 it runs from the axis to
    // the rim.
    model_rotate(90, 1, 0, 0);
    draw_full_girder(w.R / 2, w.S, w.r, 1, 1);
    model_pop();

    model_push();
    model_translate(0, w.R / 2, -w.R / 2);
    model_rotate(-45, 1, 0, 0);
    model_bind_tex(TEX_GIRDER);
    draw_girder_beam(0, 0, brace, 0, 0, -brace, 4 * w.r, w.r);
    model_pop();

    model_push();
    model_translate(0, w.R, 0);
    // Turns the drum's axis along the rim, across the spoke.
    model_rotate(90, 0, 1, 0);
    draw_taper_cylinder(1.5f * w.S, 1.5f * w.S, 0.85f, 0.85f, 0, TEX_BODY_SIDE, TEX_BODY_SIDE, TEX_BODY_SIDE,
                        TEX_BODY_SIDE);
    model_pop();
}

// The dome at the end of a spoke, in the rim's tilted frame.
void wheel_dome(int slot, int part) {
    const wheel_sizes w = wheel_of(slot, part);
    // Half the length of the connecting girder. Two shifts by F put the dome's centre 1.15 D from
    // the rim.
    const float F = 1.15f * w.D / 2;
    model_push();
    model_translate(0, 0, F);
    draw_full_girder(F, 0.75f * w.S, 0.75f * w.r, 1, 1);
    model_translate(0, 0, F);
    draw_biodome(w.D, 1);
    model_pop();
}

// Angles of the spokes round the wheel, in whole degrees as the wheel has always placed them.
template <typename F>
void for_each_spoke(int n, F&& f) {
    // The fraction is dropped at every step, so the last gap is wider: 7 spokes stand at 0, 51,
    // 102, 153, 204, 255 and 306, leaving 54 degrees. Spokes and domes both take their angles from
    // here and so stay aligned.
    const float step = 360.0f / static_cast<float>(n);
    int angle = 0;
    for (int k = 0; k < n; ++k) {
        f(angle);
        angle = static_cast<int>(static_cast<float>(angle) + step);
    }
}

// The hub and every spoke: all of it turns with the wheel as one.
void wheel_frame(int slot, int part) {
    wheel_hub(slot, part);
    for_each_spoke(spoke_count_drawn(ship_designs[slot].part_spoke_count[part]), [&](int angle) {
        model_push();
        model_rotate(static_cast<float>(angle), 0, 0, 1);
        wheel_spoke(slot, part);
        model_pop();
    });
}

enum wheel_section { SECTION_FRAME = 0, SECTION_DOME = 1 };

void draw_wheel_section(int slot, int part, int section, section_fn draw) {
    if (render_cache_enabled && !model_recording()) draw_section_cached(slot, ship_detail_level, part, section, draw);
    else draw(slot, part);
}

}  // namespace

void draw_spoke_wheel(int slot, int part) {
    ShipState& ship = ships[slot];
    const wheel_sizes w = wheel_of(slot, part);
    const int n = spoke_count_drawn(ship_designs[slot].part_spoke_count[part]);
    ship.spin_radius = 1.15f * w.D + w.R;

    model_push();
    model_rotate(ship.spin_angle, 0, 0, 1);
    draw_wheel_section(slot, part, SECTION_FRAME, wheel_frame);
    model_pop();

    // The domes lean with the wheel's tilt, which follows the ship's acceleration.
    auto at_dome = [&](int angle, auto&& draw) {
        model_push();
        model_rotate(static_cast<float>(angle) + ship.spin_angle, 0, 0, 1);
        model_translate(0, w.R, 0);
        model_rotate(-ship.spin_tilt, 1, 0, 0);
        draw();
        model_pop();
    };
    const model_section* dome = render_cache_enabled && !model_recording()
                                  ? cached_section(slot, ship_detail_level, part, SECTION_DOME, wheel_dome, true)
                                  : nullptr;
    if (dome && dome->order_free) {
        // Every dome's batch of one state in one draw, placed on the processor: a draw costs the
        // renderer more than the batch.
        std::array<model_placement, max_spokes> placed;
        int count = 0;
        for_each_spoke(n, [&](int angle) {
            model_placement& p = placed[static_cast<std::size_t>(count++)];
            p.rotate(static_cast<float>(angle) + ship.spin_angle, 0, 0, 1);
            p.translate(0, w.R, 0);
            p.rotate(-ship.spin_tilt, 1, 0, 0);
        });
        for (std::size_t b = 0; b < dome->batches.size(); ++b) model_section_draw_batch_placed(*dome, b, placed.data(), count);
        model_section_end(*dome);
        return;
    }
    for_each_spoke(n, [&](int angle) {
        at_dome(angle, [&] {
            if (dome) model_section_draw(*dome);
            else draw_wheel_section(slot, part, SECTION_DOME, wheel_dome);
        });
    });
}

void draw_nozzle(float thrust) {
    const float r = nozzle_radius(thrust);
    const int step = circle_step(r);
    model_begin(GL_QUAD_STRIP);
    for (int a = 0; a <= 360; a += step) {
        const float s = sin_deg(a), c = cos_deg(a);
        model_normal(s, c, 0);
        model_tex_coord(0, a / 90.0f);
        model_vertex(r * s, r * c, 2 * r);
        model_tex_coord(0.5f, a / 90.0f);
        model_vertex(0.5f * r * s, 0.5f * r * c, 0);
    }
    model_end();
    model_begin(GL_TRIANGLE_FAN);
    model_tex_coord(0.75f, 0.5f);
    model_normal(0, 0, 1);
    model_vertex(0, 0, 0.5f * r);
    for (int a = 0; a <= 360; a += step) {
        const float s = sin_deg(a), c = cos_deg(a);
        model_tex_coord(0.25f * s + 0.75f, 0.5f * c + 0.5f);
        model_normal(-0.707f * s, -0.707f * c, 0.707f);
        model_vertex(r * s, r * c, 2 * r);
    }
    model_end();
}

namespace {

void draw_tank(const ShipDesign& d, int t) {
    const float len = d.tank_length[t];
    const float rad = d.tank_radius[t];
    model_push();
    model_translate(d.tank_loc[t][0], d.tank_loc[t][1], d.tank_loc[t][2]);
    // The tank length covers only the cylinder. The end domes add a radius each, so length 20 and
    // radius 5 measure 30 m overall.
    draw_cylinder(len / 2, rad, 0, TEX_FUEL_TANK, TEX_FUEL_TANK, TEX_FUEL_TANK);
    model_translate(0, 0, len / 2);
    draw_semi_sphere(rad, TEX_FUEL_TANK);
    model_translate(0, 0, -len);
    // Turns the second dome to bulge towards -z. The matrix is already at the other end of the
    // cylinder, one full length back.
    model_rotate(180, 0, -1, 0);
    draw_semi_sphere(rad, TEX_FUEL_TANK);
    model_pop();
}

// Called once for each nonzero component of the engine's vector, so an engine with several of them
// shows several nozzles at one location.
void draw_engine(int slot, int e, int k) {
    const ShipDesign& d = ship_designs[slot];
    model_push();
    model_translate(d.engine_loc[e][0], d.engine_loc[e][1], d.engine_loc[e][2]);
    orient_engine(k, d.engine_vector[e][k]);
    // Every nozzle binds its own texture: an Orion drive before it binds another.
    model_bind_tex(TEX_NOZZLE);
    if (d.engine_type[e] == ENGINE_ORION) draw_orion_drive(slot, e, k);
    else draw_nozzle(d.engine_thrust[e]);
    model_pop();
}

enum item_kind { ITEM_TANK = 0, ITEM_PART_OUTER = 1, ITEM_PART_INNER = 2, ITEM_ENGINE = 3 };

// Also the callback given to the render cache. Each kind restores the matrix it found, so items
// can be drawn singly. The axis matters only to engines.
void draw_item(int slot, int kind, int index, int axis) {
    const ShipDesign& d = ship_designs[slot];
    switch (kind) {
        case ITEM_TANK: draw_tank(d, index); break;
        case ITEM_PART_OUTER:
        case ITEM_PART_INNER:
            model_push();
            place_part(d, index);
            draw_part(slot, index, kind == ITEM_PART_OUTER ? 1 : 0);
            model_pop();
            break;
        case ITEM_ENGINE: draw_engine(slot, index, axis); break;
        default: break;
    }
}

// The drawing order of a design: tanks, the outer pass of every part, the inner pass of girders
// and domes, then the nozzles. Spinning wheels and Orion drives move every frame.
constexpr int plan_capacity = capacity::tanks + 2 * capacity::parts + 3 * capacity::engine_slots;
// Contents last only until the next make_plan, so a plan must be used up before another ship is
// drawn.
std::array<ship_draw_plan_item, plan_capacity> plan;

int make_plan(const ShipDesign& d) {
    int n = 0;
    for (int t = 0; t < capacity::tanks; ++t)
        if (d.tank_fuel_type[t] != 0) plan[static_cast<std::size_t>(n++)] = {ITEM_TANK, t, 0, false, false};
    for (int pass = 1; pass >= 0; --pass) {
        for (int i = 0; i < capacity::parts; ++i) {
            const int type = d.part_type[i];
            if (type == 0) continue;
            if (pass == 0 && type != PART_FULL_GIRDER && type != PART_BIODOME) continue;
            // A wheel is opaque (its domes have no glass): it may stand among the static parts.
            const bool wheel = pass == 1 && type == PART_SPOKES;
            plan[static_cast<std::size_t>(n++)] = {pass == 1 ? ITEM_PART_OUTER : ITEM_PART_INNER, i, 0, wheel, wheel};
        }
    }
    for (int e = 0; e < capacity::engine_slots; ++e) {
        if (d.engine_type[e] == 0) continue;
        for (int k = 0; k < 3; ++k)
            if (d.engine_vector[e][k] != 0)
                // An Orion drive moves, and is opaque like every nozzle.
                plan[static_cast<std::size_t>(n++)] = {ITEM_ENGINE, e, k, d.engine_type[e] == ENGINE_ORION,
                                                       d.engine_type[e] == ENGINE_ORION};
    }
    return n;
}

}  // namespace

namespace {

// How far what is drawn of each item reaches from its own place. For culling it is generous and
// holds the flames too; for the level of detail it holds the model's own geometry, just.
float tank_reach(const ShipDesign& d, int t) { return std::fabs(d.tank_length[t]) + std::fabs(d.tank_radius[t]); }

float part_reach(const ShipDesign& d, int i, bool with_flames) {
    // A dome's trees are 14 m cards whatever its size.
    constexpr float tree_height = 14;
    const float slack = with_flames ? 1.5f : 1.0f;
    const float* z = d.part_size[i];
    // Every size field of the part together: more than any part reaches.
    float extent = std::fabs(z[0]) + std::fabs(z[1]) + std::fabs(z[2]) + std::fabs(d.part_semi_length[i]) +
                   std::fabs(d.part_separation[i]) + std::fabs(d.part_radius[i]) + std::fabs(d.part_sphere_radius[i]);
    // A wheel reaches its domes beyond the rim, and its hub is four separations wide.
    if (d.part_type[i] == PART_SPOKES)
        extent = 2 * std::fabs(d.part_semi_length[i]) + 3.5f * std::fabs(d.part_sphere_radius[i]) +
                 8 * std::fabs(d.part_separation[i]) + 2 * std::fabs(d.part_radius[i]);
    if (d.part_type[i] == PART_SPOKES || d.part_type[i] == PART_BIODOME) extent += tree_height;
    return slack * extent;
}

// An Orion drive's pusher plate (60 m wide, 20 m deep) swings out to 254 m along the drive.
constexpr float orion_plate_radius = 60;
float orion_reach(bool with_flames) { return with_flames ? 420.0f : 340.0f; }

// A nozzle and its flames, about the engine's place.
float nozzle_reach(const ShipDesign& d, const ShipState& ship, int e, bool with_flames) {
    const float thrust = d.engine_thrust[e];
    const float nozzle = nozzle_radius(thrust);
    float reach = 3 * nozzle;
    if (with_flames && thrust > 0)
        for (int k = 0; k < 3; ++k) {
            const float f = std::min(std::fabs(ship.thruster_force[e][k]) / thrust, 1.0e3f);
            if (std::isfinite(f)) reach = std::max(reach, 2 * nozzle + 10.5f * nozzle * f + nozzle);
        }
    return reach;
}

float length3(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Radius about point c that holds the hull: the tanks and the parts.
float hull_radius_about(const ShipDesign& d, const float c[3], bool with_flames) {
    float r = 0;
    auto reach = [&](const float p[3], float extent) {
        const float v[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
        r = std::max(r, length3(v) + extent);
    };
    for (int t = 0; t < capacity::tanks; ++t)
        if (d.tank_fuel_type[t] != 0) reach(d.tank_loc[t], tank_reach(d, t));
    for (int i = 0; i < capacity::parts; ++i)
        if (d.part_type[i] != 0) reach(d.part_loc[i], part_reach(d, i, with_flames));
    return r;
}

constexpr float origin[3] = {0, 0, 0};

// Radius about the ship's origin that holds what is drawn of it.
float ship_radius(int slot, bool with_flames) {
    if (slot < 0 || slot >= capacity::ships) return 0;
    const ShipDesign& d = ship_designs[slot];
    const ShipState& ship = ships[slot];
    float r = hull_radius_about(d, origin, with_flames);
    for (int e = 0; e < capacity::engine_slots; ++e) {
        if (d.engine_type[e] == 0) continue;
        const float reach = d.engine_type[e] == ENGINE_ORION ? orion_reach(with_flames) : nozzle_reach(d, ship, e, with_flames);
        r = std::max(r, length3(d.engine_loc[e]) + reach);
    }
    return std::isfinite(r) ? r : 1e30f;
}

}  // namespace

float ship_draw_radius(int slot) { return ship_radius(slot, true); }

float ship_model_radius(int slot) { return ship_radius(slot, false); }

int ship_bound_spheres(int slot, bool with_flames, std::array<ship_bound_sphere, max_ship_bounds>& out) {
    if (slot < 0 || slot >= capacity::ships) return 0;
    const ShipDesign& d = ship_designs[slot];
    const ShipState& ship = ships[slot];
    int n = 0;
    auto whole_ship = [&] {
        out[0] = {{0, 0, 0}, ship_radius(slot, with_flames)};
        return 1;
    };
    // The hull: the tanks and the parts.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    bool any = false;
    auto take = [&](const float p[3]) {
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
        any = true;
    };
    for (int t = 0; t < capacity::tanks; ++t)
        if (d.tank_fuel_type[t] != 0) take(d.tank_loc[t]);
    for (int i = 0; i < capacity::parts; ++i)
        if (d.part_type[i] != 0) take(d.part_loc[i]);
    if (any) {
        // About the middle of their places, or about the origin where a lopsided hull sits tighter.
        const float middle[3] = {0.5f * (lo[0] + hi[0]), 0.5f * (lo[1] + hi[1]), 0.5f * (lo[2] + hi[2])};
        const float r_middle = hull_radius_about(d, middle, with_flames);
        const float r_origin = hull_radius_about(d, origin, with_flames);
        out[static_cast<std::size_t>(n++)] = r_middle < r_origin
                                                 ? ship_bound_sphere{{middle[0], middle[1], middle[2]}, r_middle}
                                                 : ship_bound_sphere{{0, 0, 0}, r_origin};
    }
    for (int e = 0; e < capacity::engine_slots; ++e) {
        if (d.engine_type[e] == 0) continue;
        const float* at = d.engine_loc[e];
        if (d.engine_type[e] != ENGINE_ORION) {
            out[static_cast<std::size_t>(n++)] = {{at[0], at[1], at[2]}, nozzle_reach(d, ship, e, with_flames)};
            continue;
        }
        // A drive reaches along each axis it pushes on, against the push (as orient_engine turns
        // it): a sphere round that reach.
        const float half = 0.5f * orion_reach(with_flames);
        for (int k = 0; k < 3; ++k) {
            const float component = d.engine_vector[e][k];
            if (component == 0) continue;
            ship_bound_sphere& b = out[static_cast<std::size_t>(n++)];
            for (int j = 0; j < 3; ++j) b.centre[j] = at[j];
            b.centre[k] += component > 0 ? -half : half;
            b.radius = std::sqrt(half * half + orion_plate_radius * orion_plate_radius);
        }
    }
    for (int i = 0; i < n; ++i) {
        const ship_bound_sphere& b = out[static_cast<std::size_t>(i)];
        if (!std::isfinite(b.radius) || !std::isfinite(b.centre[0]) || !std::isfinite(b.centre[1]) ||
            !std::isfinite(b.centre[2]))
            return whole_ship();
    }
    return n;
}

void draw_ship(int slot) {
    if (slot < 0 || slot >= capacity::ships) return;
    const ShipDesign& d = ship_designs[slot];
    opaque_state();
    const int n = make_plan(d);
    model_detail_pixels_per_metre = detail_bound[std::clamp(ship_detail_level, 0, ship_detail_levels - 1)];
    if (render_cache_enabled) {
        draw_ship_cached(slot, ship_detail_level, plan.data(), n, draw_item);
    } else {
        for (int i = 0; i < n; ++i) draw_item(slot, plan[static_cast<std::size_t>(i)].kind,
                                              plan[static_cast<std::size_t>(i)].index, plan[static_cast<std::size_t>(i)].axis);
    }
    draw_flames(slot);
}
