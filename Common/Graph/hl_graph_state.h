// OpenGL state switch, texture-bind cache, projections, scissor and buffer swap.
#pragma once

#include <array>

// Number of texture units enabled as far as the state switch knows (1 at start).
extern int tex_units_in_use;
// GL_MAX_TEXTURE_UNITS_ARB as queried at start-up; the cap for tex_units_in_use.
extern int num_tex_units;
// Texture slot last bound on each of the units 0..3 (-1 = nothing yet).
extern std::array<int, 4> bound_texture;

// Codes, one per facility: fog 0 on / else off; texture units 0..4; lighting 2 on / else off;
// alpha mode 4 none, 5 blend, 6 alpha test, 7 both, else unchanged; depth test 8 on / else off;
// depth write 10 on / else off. Leaves the current colour at colour table entry 43.
void set_gl_state(int fog, int texture_units, int lighting, int alpha_mode, int depth_test, int depth_write);

// Binds a slot (an OpenGL texture name) on a unit 0..3 unless it is bound there already.
// A unit outside 0..3 is a fatal alert.
void OGL_bind_tex(int slot, int unit);

// Mode 2: 2D panel (orthographic over the visible rectangle, whole window); mode 3: perspective
// through (left, bottom, right, top) at the near plane, viewport (vx1, vy1)-(vx2, vy2) in panel units.
// Leaves GL_MODELVIEW current and identity.
void OGL_projection(int mode, float left, float bottom, float right, float top, float vx1, float vy1, float vx2,
                    float vy2, float near_plane, float far_plane, float zoom);

// Scissor to a rectangle in panel units of the current window / switch scissoring off.
void OGL_clip_rect(float x, float y, float w, float h);
void OGL_clip_off();
// 0 switches polygon offset off; any other n sets factor -5n, units 0.
void OGL_poly_offset(int n);
// Sets the colour to opaque white and presents the frame of the current GLX drawable.
void OGL_swap_buffers();

// Forgets the bind cache and the unit count (a new GL context starts from OpenGL's defaults).
void OGL_reset_state_cache();
