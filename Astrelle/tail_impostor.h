// Comet tails drawn once into an off-screen image and laid over later frames. A tail lies tens of
// kilometres away: its picture changes by a pixel only after tens of metres of eye travel, and a
// pure turn of the view shows the same image seen from the same point, so the image is anchored
// in the world (on a plane through the tail, facing the eye it was drawn from) and covers more than
// the view. It is drawn again when it would no longer match drawing the tail afresh: eye travel
// past a fraction of a pixel of parallax, a turn past what it covers, another projection (zoom,
// window size), the tail's own flow, the light's direction or the texture.
#pragma once

// Off: tails are drawn afresh every frame (to compare pictures and timings). On by default; used
// only on the cached path (render_cache_enabled) and where the driver has off-screen images.
extern bool tail_impostors_enabled;

// Frames of each kind since the counts were last cleared, over every comet drawn.
struct tail_impostor_counts {
    long built = 0;   // drawn into the image and laid over
    long reused = 0;  // the image laid over again
    long direct = 0;  // drawn afresh (no image, one that would not match, or a pass that needs it)
};
extern tail_impostor_counts tail_impostor_stats;

// How far the picture may drift from the tail drawn afresh before the image is drawn again.
struct tail_impostor_limits {
    // Parallax of eye travel (relative to the comet) in pixels at the tail's nearest and farthest
    // points, against the image's plane between them.
    float parallax_pixels = 0.03f;
    // The tail's flow since the image was drawn, in tail lengths (it flows one length in 2 r s).
    double flow = 0.0002;
    // Turn of the view axis from the one the image was drawn along.
    float turn_degrees = 0.002f;
};
extern tail_impostor_limits tail_impostor_limit;
// Eye travel (metres, relative to the comet) that the image held for comet `object` allows; 0
// when it holds none.
float tail_image_travel_limit(int object);

// Decides, for every comet tail in view, whether it is laid over from its image this frame, and
// draws the images that need drawing. Call it early in the frame (switching to an image waits for
// what the renderer has queued), with the scene's projection loaded, `scene_matrix` (the model-view
// after the eye translation) current and the view volume captured. `draw_tail` draws segments
// first..end-1 of the tail of `object` at the current model-view, in world axes.
void prepare_tail_images(const float scene_matrix[16], void (*draw_tail)(int object, int first, int end));
// Where the tails are drawn, with the tail's state set: draws the tail of comet `object` from its
// image and returns true when this frame's plan says so; false when the caller must draw it
// afresh. The first segments, where the tail starts from a point at full strength, are drawn
// afresh every frame; the image holds the rest. Leaves the tail's state, texture and blending.
bool draw_tail_from_image(int object, void (*draw_tail)(int object, int first, int end));

// Forgets every image (a new context, or tests that want the next frame to build).
void reset_tail_impostors();
