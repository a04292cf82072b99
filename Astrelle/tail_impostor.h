// Comet tails drawn once into an off-screen image and laid over later frames. A tail lies tens of
// kilometres away: its picture changes by a pixel only after tens of metres of eye travel, and a
// pure turn of the view shows the same image seen from the same point, so the image is anchored
// in the world (on a plane through the tail, facing the eye it was drawn from) and covers more than
// the view. It is drawn again when it would no longer match drawing the tail afresh: when eye
// travel, a turn and the tail's own flow are together expected to put too many pixels off, a
// turn past what it covers, another projection (zoom, window size), the light's direction or the
// texture.
#pragma once

// Off: tails are drawn afresh every frame (to compare pictures and timings). On by default; used
// only on the cached path (render_cache_enabled) and where the driver has off-screen images.
extern bool tail_impostors_enabled;

// How many off-screen texture names the tails' images take, from OGL_first_offscreen_texture on
// (the other off-screen images take theirs after these).
inline constexpr int tail_image_textures = 8;

// Frames of each kind since the counts were last cleared, over every comet drawn.
struct tail_impostor_counts {
    long built = 0;   // drawn into the image and laid over
    long reused = 0;  // the image laid over again
    long direct = 0;  // drawn afresh (no image, one that would not match, or a pass that needs it)
    long head_laid_over = 0;  // of those laid over, its first segments from their own image too
};
extern tail_impostor_counts tail_impostor_stats;

// How far this frame's view has drifted from the one a comet's image was drawn from, and what
// that is expected to cost the picture. Laid over by a shifted view, the image's texels fall
// between the pixels, while the tail drawn afresh lands its thin, fine-textured bands anew: some
// pixels differ by more than 2/255 however little the view moved. Measured on the default region
// (the timing tool's "tail-sweep"), that share of the view grows with the tail's share of it, with
// how far its picture moved and with the square of its flow.
struct tail_image_drift {
    float shift_pixels = 0;     // how far the image's picture moved on the screen, on average
    float parallax_pixels = 0;  // how far the tail's points stand now from where the image shows them, on average
    double flow = 0;            // the tail's flow since, in tail lengths
    float coverage = 0;         // the share of the view the tail's outline covers
    float expected_percent = 0;  // the share of the view's pixels expected more than 2/255 off
};
// For comet `object`'s image, as this frame's plan measured it (zero when it holds none).
tail_image_drift tail_image_drift_of(int object);

// How far the picture may drift from the tail drawn afresh before the image is drawn again: the
// share of the view's pixels (per cent) expected more than 2/255 off, against the 0.5 % allowed
// (the measurements round the expectation up, and it leaves a margin for the largest difference,
// which stays within 8/255 below it).
struct tail_impostor_limits {
    float expected_percent = 0.35f;
};
extern tail_impostor_limits tail_impostor_limit;
// The expectation for a drift: per cent of the view's pixels more than 2/255 off.
float tail_image_expected_percent(const tail_image_drift& d);

// Decides, for every comet tail in view, whether it is laid over from its image this frame, and
// draws the images that need drawing. Call it early in the frame (switching to an image waits for
// what the renderer has queued), with the scene's projection loaded, `scene_matrix` (the model-view
// after the eye translation) current and the view volume captured. `draw_tail` draws segments
// first..end-1 of the tail of `object` at the current model-view, in world axes.
void prepare_tail_images(const float scene_matrix[16], void (*draw_tail)(int object, int first, int end));
// Where the tails are drawn, with the tail's state set: draws the tail of comet `object` from its
// image and returns true when this frame's plan says so; false when the caller must draw it
// afresh. The first segments, where the tail starts from a point at full strength, are drawn
// afresh, or from an image of their own while the view and the tail hold still; the image holds
// the rest. Leaves the tail's state, texture and blending.
bool draw_tail_from_image(int object, void (*draw_tail)(int object, int first, int end));

// Forgets every image (a new context, or tests that want the next frame to build).
void reset_tail_impostors();
