// The flight screen's drawing: camera, scene, head-up display, key help and the last overlays.
#pragma once

inline constexpr float scene_near = 10.0f;
inline constexpr float scene_far = 11000000.0f;
inline constexpr float cockpit_near = 1.0f;
inline constexpr float cockpit_far = 10000.0f;
inline constexpr float star_fog_start = 1000000.0f;
inline constexpr float star_fog_end = 9000000.0f;
// Asteroid and comet bodies are drawn when the eye is closer than this many radii.
inline constexpr float body_draw_radii = 200.0f;

// Texture slots of the scene.
inline constexpr int TEX_ASTEROID = 409, TEX_COMET_TAIL = 410, TEX_PLANET = 386, TEX_FIRE_ATLAS = 416;

// One complete frame of the flight screen.
void draw_world();
// The scene's perspective for the current camera, between the given planes.
void scene_projection(float near_plane, float far_plane);
// Moves the model-view to an object's position and turns it by its attitude (degrees).
void place_object(const float pos[3], float pitch, float heading, float roll);
// The body of world object `object` (an asteroid or comet) from its stored mesh.
void draw_object_mesh(int object);
// A textured quad at `position` turned to face the camera by the eye angles.
void draw_billboard_quad(float hx, float hy, float hz, float s0, float t0, float s1, float t1,
                         const float position[3], float spin);

// Steps of draw_world, exposed for tests and the timing tool.
// Half-size of a torpedo sprite seen from `distance` metres.
float torpedo_half_size(float distance);
// Birth time of puff j of n for an effect of life T.
float puff_birth(int j, int n, float life);
// Draws the comet tail of a comet of radius r in the tail's own frame: its segments (rings
// 0.025 of its length apart, from the head) first_segment to end_segment - 1.
inline constexpr int comet_tail_segments = 41;  // enough: the loop ends once a segment starts at 1
void draw_comet_tail(float r, int first_segment = 0, int end_segment = comet_tail_segments);
