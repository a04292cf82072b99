// Caches and culling behind the flight-view drawing routines: geometry that does not change from
// frame to frame is compiled once into OpenGL display lists, and what the camera cannot see is
// skipped before any vertex is sent. The routines that draw keep their names and order; this unit
// only decides how much of their work is repeated.
#pragma once

// Off: every routine draws on the plain immediate path with no culling (for comparing pictures
// and timings). On by default.
extern bool render_cache_enabled;

// True in a pass that makes pixels; false in the feedback and selection passes, which must draw
// everything afresh.
bool rendering_to_pixels();

// --- View volume of the current scene pass ------------------------------------------------------
// Takes the frustum planes and the pixel scale from the current projection, viewport and model-view
// matrices. Call it once the scene's camera transform is loaded.
void capture_view_volume();
// Forgets the view volume (the cockpit pass and other passes draw without culling).
void clear_view_volume();
// True when a sphere at world point c with radius r can show at least part of a pixel.
bool sphere_visible(const float c[3], float r);
// Radius in pixels that a sphere of radius r at world point c projects to (large when no view
// volume is known).
float projected_radius_pixels(const float c[3], float r);
// Pixels per metre at the nearest point of a sphere at world point c with radius r (large when no
// view volume is known or the eye is inside).
float nearest_pixels_per_metre(const float c[3], float r);

// --- Ship models --------------------------------------------------------------------------------
// One item of a design's drawing order; the caller's draw_item draws it immediately.
struct ship_draw_plan_item {
    int kind;
    int index;
    int axis;
    bool dynamic;     // moves every frame: drawn each time, never compiled
    bool order_free;  // (when dynamic) wholly opaque or alpha-tested and depth-tested: it may be
                      // drawn anywhere among the other order-free draws beside it
};
using ship_item_fn = void (*)(int slot, int kind, int index, int axis);
// Runs the items of ship slot `slot` at detail level `level` in order: each run of static items is
// compiled into a display list on first use and replayed afterwards, dynamic items are drawn
// between them. The lists are rebuilt, in the same frame, whenever the design's geometry fields
// differ from those they were built from.
void draw_ship_cached(int slot, int level, const ship_draw_plan_item* items, int count, ship_item_fn draw_item);
// A static section of a moving part (a wheel's hub, spoke or dome): compiled once per design, level
// and (part, section), then replayed at whatever transform is current. Only between the runs of
// draw_ship_cached (never while a run compiles).
using section_fn = void (*)(int slot, int part);
void draw_section_cached(int slot, int level, int part, int section, section_fn draw);
// The compiled section itself (compiled now if need be, drawing nothing), for drawing it at several
// places a batch at a time; null where it cannot be cached (the caller then draws directly). With
// `keep_corners` its batches keep their triangles, to be placed on the processor.
struct model_section;
const model_section* cached_section(int slot, int level, int part, int section, section_fn draw, bool keep_corners = false);
// Drops every cached ship list.
void invalidate_ship_cache();

// --- Planet -------------------------------------------------------------------------------------
// Draws the planet mesh through a display list rebuilt when the world changes.
void draw_planet_cached(void (*draw_mesh)());

// --- Asteroid and comet meshes ------------------------------------------------------------------
// Draws the mesh of object `object` from its own arrays, at a level of detail fitting `pixels`,
// its projected radius.
void draw_object_mesh_arrays(int object, float pixels);

// The software renderer allocates and frees a buffer the size of each batch on every draw; kept
// in the heap (not mapped afresh and faulted in each time) they cost nothing. Call once at start.
void keep_draw_buffers_in_heap();

// Drops every list (a new OpenGL context was made current).
void reset_render_cache();
