// Textured 3D primitives (immediate mode, clockwise front faces).
#pragma once

using point3 = float[3];

// Inside the caller's glBegin(GL_QUADS): one face normal and four textured vertices.
void OGL_tex_quad3d(const point3 p0, const point3 p1, const point3 p2, const point3 p3);
void OGL_tex_quad3d_st(const point3 p0, const point3 p1, const point3 p2, const point3 p3, float s0, float t0,
                       float s1, float t1);
void OGL_tex_quad3d_planar(const point3 p0, const point3 p1, const point3 p2, const point3 p3, float x0, float z0,
                           float x_extent, float z_extent, float s0, float t0, float s1, float t1);
// Complete box standing on (x, y, z), turned by -angle about z.
void OGL_tex_box(float x, float y, float z, float width, float height, float depth, float s0, float s1, float t0,
                 float t1, float angle);
// Complete cylinder along x with tapered ends and caps.
void OGL_tex_cylinder(float x, float y, float z, float half_length, float middle_end, float end_radius,
                      float middle_radius, float heading, float pitch);
// The same texture coordinate on every enabled unit.
void OGL_multi_texcoord(float s, float t);
// The face normal of a quad: (p2 - p1) x (p1 - p0), normalised; (0, 1, 0) when degenerate.
void OGL_face_normal(const point3 p0, const point3 p1, const point3 p2, float out[3]);
