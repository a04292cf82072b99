// The head-up display of the forward cockpit view: outlines of hoops and targets, the frame, the
// flight-path and target markers, the targeting block with its braking cue, the radar and the
// thruster diagram, fuel gauges, weapon and failure lists, G meter and flight figures.
#pragma once

#include <array>
#include <string>

#include "Astrelle/init_ships.h"
#include "Astrelle/ship_design.h"

// Translucency of the gauges.
inline constexpr float hud_alpha = 0.25f;
// Half-width and half-depth of the radar plane (m).
inline constexpr float radar_range = 10000.0f;

// Texts of the failure flags: 0-9 the thrusters (engine slots 0-9), 10-19 the engines (slots
// 10-19), then the ship systems.
extern const std::array<std::string, failure_flags> failure_texts;

// Draws the display for the player's ship; called by draw_world in view 900 only. Also writes the
// frame into design 0, the thruster-diagram extent into the saved settings, and turns hull damage
// into failures.
void HUD_draw();

// Screen offset, in pixels, of a direction `angle` degrees off the view axis (clamped to +-89), at
// the current field of view and zoom: where the scene's projection puts that direction.
float HUD_angle_to_pix(float angle);

// ---- Layout -------------------------------------------------------------------------------------
// Two kinds of place share the display: items that span the whole X window (the frame, the
// markers, the side columns) are given in window pixels, the centred instruments in the logical
// 1024-wide screen (x 512 the middle). Both go through these to the current window's coordinates,
// in which every 2D primitive draws (through centred_on_window, the program's one placement rule);
// on the flight screen window pixels need no change at any width.
float HUD_from_window_x(float window_px);
float HUD_from_window_y(float window_py);
float HUD_from_centred_x(float logical_x);

// The frame and its centre in the current window's coordinates.
struct hud_layout {
    float W, H;            // X window size
    float L, R, B, T;      // frame sides
    float cx, cy;          // frame centre
    float axis_x, axis_y;  // where the view axis lands (the centre, moved by the frustum shift)
};
// From the X window size, the panel geometry, the current window and the frustum shift.
hud_layout HUD_layout();
// The turn that places a world object's own axes in the world (row-major 3 x 3), as the scene
// places the object.
struct WorldObject;
void HUD_object_turn(const WorldObject& o, float m[9]);
// hud_frame and hud_centre of a design for a W x H window, as the display stores them.
void HUD_store_frame(ShipDesign& d, float W, float H);

// ---- Markers and targeting ------------------------------------------------------------------------
struct hud_marker {
    float x, y;
    bool in_view;  // false when it was clamped to the frame's border
};
// A marker for a horizontal and a vertical angle (degrees, positive left and down).
hud_marker HUD_marker(const hud_layout& f, float horizontal, float vertical);
// The ship's target exists: an object slot in use or a present ship, its index in range.
bool HUD_target_valid(const ShipState& s);
// The four markers, the speed tag and the targeting block of the player's ship.
void HUD_draw_targeting(const hud_layout& f);

// The braking cue: the share of the forward and the reverse thrust that stops the ship at the
// target at its present longitudinal speed.
struct braking_cue {
    float reverse_ratio;
    float forward_ratio;
};
braking_cue HUD_braking_cue(const ShipState& s, const ShipDesign& d);
// One line of the cue: its text and whether the ratio follows it.
struct cue_line {
    const std::string& text;
    bool shows_ratio;
};
cue_line HUD_reverse_line(const braking_cue& c);
cue_line HUD_forward_line(const braking_cue& c);

// ---- Gauges and failures -----------------------------------------------------------------------
// Height of a fuel gauge (35 when full, 0 for an empty tank or one without capacity).
float HUD_fuel_gauge_height(float fuel, float capacity);
// Number of failures the hull damage calls for (0 to 31).
int HUD_failures_due(float hull, float max_hull);
// One frame of the failure rule: when fewer flags are set than the damage calls for, sets flag
// (random_integer mod 31). Returns the flag set, or -1 when none changed.
int HUD_failure_step(ShipState& s, float max_hull, int random_integer);

// ---- Radar ----------------------------------------------------------------------------------------
// The radar's projection of a point (lateral v, height h, depth e, metres) to logical-screen x and
// to y above the frame bottom B.
float panel_x(float v, float e);
float panel_y(float h, float e);
struct radar_blip {
    float v, h, e;
};
// Ship i relative to the player in the player's body axes, held to radar_range. False when the
// ship is not present or not in flight.
bool HUD_radar_blip(int ship, radar_blip& out);
// A 4 x 4 box and a line of the radar at body-axis points.
void HUD_radar_box(int colour, float alpha, float v, float h, float e);
void HUD_radar_line(int colour, float alpha, float v1, float h1, float e1, float v2, float h2, float e2);
void HUD_draw_radar();

// ---- Thruster diagram -------------------------------------------------------------------------------
// Writes thrust_diagram_mid and thrust_diagram_scale from the thrusters' z extent.
void HUD_thrust_extent(const ShipDesign& d);
struct thrust_arrow {
    int kind;  // 10 up, 11 down, 12 left, 13 right, 14 forwards, 15 aft
    int slot;
    float fraction;  // share of the slot's full thrust, 0 to 1
};
inline constexpr int thrust_arrows_max = capacity::engine_slots * 3;
// The arrows of the player's thrusters; returns their number.
int HUD_thrust_arrows(const ShipDesign& d, const ShipState& s, std::array<thrust_arrow, thrust_arrows_max>& out);
// Colour and drawn fraction of an arrow: a failed slot shows full length in the failure colour.
struct arrow_look {
    int colour;
    float fraction;
};
arrow_look HUD_arrow_look(const ShipState& s, int slot, float fraction);
// Turn of an arrow about (0, 0, -1), in degrees, for its kind and its x place on the diagram.
float HUD_arrow_turn(int kind, float X);
void HUD_thrust_arrow(int kind, int slot, float fraction);
void HUD_draw_thrust_diagram();
