// Explosion puffs drawn into a buffer of half the view's resolution and laid over the scene. An
// explosion close up piles nearly full-screen translucent puffs on every pixel, and a software
// renderer pays for each layer in full; the puffs are soft, so a quarter of the pixels gives
// nearly the same picture. The puffs of an effect lie in one plane facing the eye: the image of
// the effects at one depth is laid over on that plane, depth-tested at full resolution. Drawn one
// by one as always: effects at more than four depths, a pile of identical explosions, and the
// puffs over torpedoes.
#pragma once

// Off: the effects are drawn at full resolution (to compare pictures and timings). On by default;
// used only on the cached path (render_cache_enabled) and where the driver has off-screen images.
extern bool half_res_effects_enabled;
// Layers of puffs (their summed area over the view's) from which the buffer pays for itself.
inline constexpr float half_res_min_layers = 3;

// Estimated layers of puffs the effects put on the view this frame: the area of every visible
// puff seen from the eye, over the view's area. Needs the scene's projection loaded.
float effect_layers();

// Draws the effects of this frame into half-resolution images when that is on, pays, keeps the
// picture within 8/255 of the puffs blended one by one and the driver can, and returns true; the images are laid over by lay_over_half_res_effects. Call it
// early in the frame (switching to an image waits for what the renderer has queued), with the
// scene's projection loaded and `scene_matrix` current. `draw_effect` draws the puffs of one slot
// of the effect ring at the current projection.
bool prepare_half_res_effects(const float scene_matrix[16], void (*draw_effect)(int slot));
// Where the effects are drawn: lays the prepared images over the scene and returns true; false
// when none were prepared this frame (the caller draws the effects itself). Leaves the effects'
// state and `scene_matrix` loaded.
bool lay_over_half_res_effects(const float scene_matrix[16]);

// Counts of frames whose effects went through the buffer / were drawn at full resolution.
struct half_res_counts {
    long buffered = 0;
    long direct = 0;
};
extern half_res_counts half_res_stats;
