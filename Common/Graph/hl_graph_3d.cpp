// Textured 3D primitives: quads with face normals, a box on the ground plane, a tapered cylinder.
#define GL_GLEXT_PROTOTYPES 1
#include "Common/Graph/hl_graph_3d.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>

#include "Common/GenC/constants.h"
#include "Common/Graph/hl_graph_state.h"

// The order of the corners sets the side: (0, 0, 0), (0, 1, 0), (1, 1, 0) run clockwise seen from
// +z and give (0, 0, 1), towards that viewer. The fourth corner of a quad plays no part.
void OGL_face_normal(const point3 p0, const point3 p1, const point3 p2, float out[3]) {
    const float a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const float b[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len == 0) {
        out[0] = 0;
        out[1] = 1;
        out[2] = 0;
        return;
    }
    for (int k = 0; k < 3; ++k) out[k] = n[k] / len;
}

namespace {

// The normal goes first because glVertex takes the current normal and texture coordinate; set
// later, they would reach the next vertex instead.
void emit_quad(const point3 p[4], const float st[4][2]) {
    float n[3];
    OGL_face_normal(p[0], p[1], p[2], n);
    glNormal3fv(n);
    for (int k = 0; k < 4; ++k) {
        OGL_multi_texcoord(st[k][0], st[k][1]);
        glVertex3fv(p[k]);
    }
}

}  // namespace

void OGL_tex_quad3d(const point3 p0, const point3 p1, const point3 p2, const point3 p3) {
    const point3 p[4] = {{p0[0], p0[1], p0[2]}, {p1[0], p1[1], p1[2]}, {p2[0], p2[1], p2[2]}, {p3[0], p3[1], p3[2]}};
    const float st[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    emit_quad(p, st);
}

void OGL_tex_quad3d_st(const point3 p0, const point3 p1, const point3 p2, const point3 p3, float s0, float t0,
                       float s1, float t1) {
    const point3 p[4] = {{p0[0], p0[1], p0[2]}, {p1[0], p1[1], p1[2]}, {p2[0], p2[1], p2[2]}, {p3[0], p3[1], p3[2]}};
    const float st[4][2] = {{s0, t0}, {s0, t1}, {s1, t1}, {s1, t0}};
    emit_quad(p, st);
}

// Texture coordinates follow each corner's x and z and ignore y, so neighbouring quads given the
// same mapping join without a seam. With s 0..1, x0 = 0 and x_extent = 200, x = 50 gives s = 0.25.
// Neither extent may be zero.
void OGL_tex_quad3d_planar(const point3 p0, const point3 p1, const point3 p2, const point3 p3, float x0, float z0,
                           float x_extent, float z_extent, float s0, float t0, float s1, float t1) {
    const point3 p[4] = {{p0[0], p0[1], p0[2]}, {p1[0], p1[1], p1[2]}, {p2[0], p2[1], p2[2]}, {p3[0], p3[1], p3[2]}};
    float st[4][2];
    for (int k = 0; k < 4; ++k) {
        st[k][0] = s0 + ((p[k][0] - x0) / x_extent) * (s1 - s0);
        st[k][1] = t0 + ((p[k][2] - z0) / z_extent) * (t1 - t0);
    }
    emit_quad(p, st);
}

void OGL_tex_box(float x, float y, float z, float width, float height, float depth, float s0, float s1, float t0,
                 float t1, float angle) {
    const float a = width / 2, b = depth / 2;
    glPushMatrix();
    glTranslatef(x, y, z);
    glRotatef(-angle, 0, 0, 1);
    // Five vertex pairs make four sides, the last pair repeating the first to close the strip. s
    // alternates between s0 and s1, so every second side shows the texture mirrored.
    glBegin(GL_QUAD_STRIP);
    auto pair = [&](float px, float pz, float s) {
        OGL_multi_texcoord(s, t1);
        glVertex3f(px, height, pz);
        OGL_multi_texcoord(s, t0);
        glVertex3f(px, 0, pz);
    };
    glNormal3f(0, 0, -1);
    pair(-a, -b, s0);
    pair(a, -b, s1);
    glNormal3f(1, 0, 0);
    pair(a, b, s0);
    glNormal3f(0, 0, 1);
    pair(-a, b, s1);
    glNormal3f(-1, 0, 0);
    pair(-a, -b, s0);
    glEnd();
    glBegin(GL_QUADS);
    glNormal3f(0, 1, 0);
    // The top stays at t1 and the bottom at t0, so each of these faces stretches one line of the
    // texture over its depth.
    OGL_multi_texcoord(s0, t1);
    glVertex3f(-a, height, -b);
    OGL_multi_texcoord(s1, t1);
    glVertex3f(a, height, -b);
    OGL_multi_texcoord(s1, t1);
    glVertex3f(a, height, b);
    OGL_multi_texcoord(s0, t1);
    glVertex3f(-a, height, b);
    glNormal3f(0, -1, 0);
    OGL_multi_texcoord(s0, t0);
    glVertex3f(-a, 0, b);
    OGL_multi_texcoord(s1, t0);
    glVertex3f(a, 0, b);
    OGL_multi_texcoord(s1, t0);
    glVertex3f(a, 0, -b);
    OGL_multi_texcoord(s0, t0);
    glVertex3f(-a, 0, -b);
    glEnd();
    glPopMatrix();
}

namespace {

constexpr float cyl_s = 0.029296875f;

// Alternates at 30-degree steps, so neighbouring facets mirror each other; 0 and 360 both give 0,
// which closes the ring without a jump.
float ring_s(int d) {
    return d % 60 != 0 ? cyl_s : 0.0f;
}

}  // namespace

// Needs cos_table and sin_table to hold an entry per whole degree, up to and including 360.
void OGL_tex_cylinder(float x, float y, float z, float half_length, float middle_end, float end_radius,
                      float middle_radius, float heading, float pitch) {
    glPushMatrix();
    glTranslatef(x, y, z);
    glRotatef(heading, 0, -1, 0);
    glRotatef(pitch, -1, 0, 0);
    auto ring_vertex = [](float rx, float radius, int d) {
        glVertex3f(rx, radius * cos_table[d], -radius * sin_table[d]);
    };
    glNormal3f(-1, 0, 0);
    glBegin(GL_TRIANGLE_FAN);
    OGL_multi_texcoord(0, 0);
    glVertex3f(-half_length, 0, 0);
    // The left cap runs from 360 down and the right cap from 0 up, so each winds clockwise as seen
    // from outside.
    for (int d = 360; d >= 0; d -= 30) {
        OGL_multi_texcoord(ring_s(d), cyl_s);
        ring_vertex(-half_length, end_radius, d);
    }
    glEnd();
    glNormal3f(1, 0, 0);
    glBegin(GL_TRIANGLE_FAN);
    OGL_multi_texcoord(0, 0.126953125f);
    glVertex3f(half_length, 0, 0);
    for (int d = 0; d <= 360; d += 30) {
        OGL_multi_texcoord(ring_s(d), 0.09765625f);
        ring_vertex(half_length, end_radius, d);
    }
    glEnd();
    // One strip between two rings: position, radius and t at both ends, then the axial part of the
    // normal and the scale of its radial part.
    struct Section {
        float x1, r1, t1, x2, r2, t2, nx, nscale;
    };
    // t continues from section to section and meets the values at the cap rims. The tapers tilt
    // the normal outwards, (0.85, 0.5) having length about 0.99; the middle points straight out.
    const Section sections[3] = {
        {-half_length, end_radius, cyl_s, -middle_end, middle_radius, 0.048828125f, -0.85f, 0.5f},
        {-middle_end, middle_radius, 0.048828125f, middle_end, middle_radius, 0.078125f, 0.0f, 1.0f},
        {middle_end, middle_radius, 0.078125f, half_length, end_radius, 0.09765625f, 0.85f, 0.5f},
    };
    for (const Section& s : sections) {
        glBegin(GL_QUAD_STRIP);
        for (int d = 360; d >= 0; d -= 30) {
            glNormal3f(s.nx, cos_table[d] * s.nscale, -sin_table[d] * s.nscale);
            OGL_multi_texcoord(ring_s(d), s.t1);
            ring_vertex(s.x1, s.r1, d);
            OGL_multi_texcoord(ring_s(d), s.t2);
            ring_vertex(s.x2, s.r2, d);
        }
        glEnd();
    }
    glPopMatrix();
}

// One unit takes the plain call; two to four each get the same pair on consecutive unit numbers.
// Any other count sends nothing, and vertices keep the coordinates set before.
void OGL_multi_texcoord(float s, float t) {
    if (tex_units_in_use == 1) {
        glTexCoord2f(s, t);
    } else if (tex_units_in_use >= 2 && tex_units_in_use <= 4) {
        for (int k = 0; k < tex_units_in_use; ++k) glMultiTexCoord2fARB(GL_TEXTURE0_ARB + k, s, t);
    }
}
