// OpenGL state switch, texture-bind cache, projections, scissor and buffer swap.
#define GL_GLEXT_PROTOTYPES 1
#include "Common/Graph/hl_graph_state.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <algorithm>

#include "Common/GenC/hl_mnw_alert.h"
#include "Common/Graph/hl_graph_colour.h"
#include "Common/Graph/hl_graph_platform.h"

// Switches OpenGL state, binds textures and sets up projections while skipping redundant calls.
// On/off states are read back from OpenGL, but the unit count and the bound slots are remembered
// here and have to match the context. The state switch sets the unit count, which the bind
// function then uses to choose its target. Both leave unit 0 active and rely on finding it so.
int tex_units_in_use = 1;
int num_tex_units = 0;
std::array<int, 4> bound_texture = {-1, -1, -1, -1};

namespace {

void enable_if(GLenum cap, bool on) {
    if (on) glEnable(cap);
    else glDisable(cap);
}

void select_unit(int k) {
    glActiveTextureARB(GL_TEXTURE0_ARB + k);
}

}  // namespace

void OGL_reset_state_cache() {
    tex_units_in_use = 1;
    bound_texture = {-1, -1, -1, -1};
}

void set_gl_state(int fog, int texture_units, int lighting, int alpha_mode, int depth_test, int depth_write) {
    // The current states are put into the caller's codes, so that each compares directly with its
    // request: fog on gives 0, lighting on gives 2.
    const int cur_fog = glIsEnabled(GL_FOG) ? 0 : 1;
    const int cur_units = glIsEnabled(GL_TEXTURE_2D) ? tex_units_in_use : 0;
    const int cur_light = glIsEnabled(GL_LIGHTING) ? 2 : 3;
    const int cur_depth = glIsEnabled(GL_DEPTH_TEST) ? 8 : 9;
    const bool cur_blend = glIsEnabled(GL_BLEND);
    const bool cur_alpha = glIsEnabled(GL_ALPHA_TEST);

    if (fog != cur_fog) enable_if(GL_FOG, fog == 0);
    if (texture_units != cur_units) enable_if(GL_TEXTURE_2D, texture_units > 0);
    if (lighting != cur_light) {
        enable_if(GL_LIGHTING, lighting == 2);
        enable_if(GL_LIGHT0, lighting == 2);
    }
    if (depth_test != cur_depth) enable_if(GL_DEPTH_TEST, depth_test == 8);
    glDepthMask(depth_write == 10 ? GL_TRUE : GL_FALSE);
    if (alpha_mode >= 4 && alpha_mode <= 7) {
        const bool blend = alpha_mode == 5 || alpha_mode == 7;
        const bool alpha = alpha_mode == 6 || alpha_mode == 7;
        if (blend != cur_blend) enable_if(GL_BLEND, blend);
        if (alpha != cur_alpha) enable_if(GL_ALPHA_TEST, alpha);
    }
    // Between 0 and 1 unit the single switch above is enough, as unit 0 is active. With more, each
    // unit has its own GL_TEXTURE_2D switch: going from 2 to 1 enables unit 0 again and disables
    // unit 1.
    if (texture_units != cur_units) {
        tex_units_in_use = std::clamp(texture_units, 0, std::max(num_tex_units, 0));
        if (texture_units > 1 || cur_units > 1) {
            for (int k = 0; k < 4; ++k) {
                if (texture_units > k && num_tex_units > k) {
                    select_unit(k);
                    glEnable(GL_TEXTURE_2D);
                } else if (cur_units > k && texture_units <= k && num_tex_units > k) {
                    select_unit(k);
                    glDisable(GL_TEXTURE_2D);
                }
            }
            select_unit(0);
        }
    }
    glColor3fv(colour_table[43]);
}

void OGL_bind_tex(int slot, int unit) {
    if (unit < 0 || unit > 3) {
        MACIBM_alert(current_window_id(), "OGL_bind_tex: texture unit out of range!", "", "", "", ALERT_FATAL,
                     "Common/Graph/hl_graph", __LINE__);
        return;
    }
    // With one unit enabled every bind lands on the active unit 0, so record it there: the cache
    // must describe what OpenGL really holds.
    const int target = tex_units_in_use == 1 ? 0 : unit;
    // This return trusts the cache: after a glBindTexture made elsewhere, a request for the cached
    // slot would do nothing.
    if (bound_texture[target] == slot) return;
    bound_texture[target] = slot;
    if (tex_units_in_use == 1 || target == 0) {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(slot));
        return;
    }
    select_unit(target);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(slot));
    select_unit(0);
}

void OGL_projection(int mode, float left, float bottom, float right, float top, float vx1, float vy1, float vx2,
                    float vy2, float near_plane, float far_plane, float zoom) {
    const PanelGeometry g = panel_geometry();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    float vx = 0, vy = 0, vw = 0, vh = 0;
    if (mode == 2) {
        left = g.visible[0];
        bottom = g.visible[1];
        right = g.visible[2];
        top = g.visible[3];
        vw = static_cast<float>(xwin_width());
        vh = static_cast<float>(xwin_height());
        glOrtho(left / zoom, right / zoom, bottom / zoom, top / zoom, -1, 1);
    } else if (mode == 3) {
        // The bounds come in as extents at distance 1 and become extents at the near plane: left
        // -1 with near_plane 0.5 gives -0.5.
        left *= near_plane;
        right *= near_plane;
        bottom *= near_plane;
        top *= near_plane;
        vx = (vx1 + g.x_offset) * g.scale;
        vy = vy1 * g.scale;
        vw = (vx2 + g.x_offset) * g.scale - vx;
        vh = vy2 * g.scale - vy;
        // Bottom and top are given as for a square viewport. One of 800 by 600 pixels has aspect
        // 0.75, so a top of 1 becomes 0.75; a zero width falls back to 1 to avoid the division.
        const float aspect = vw != 0 ? vh / vw : 1.0f;
        glFrustum(left / zoom, right / zoom, bottom * aspect / zoom, top * aspect / zoom, near_plane, far_plane);
    } else {
        // Any other mode keeps the identity projection and takes the viewport corners in window
        // pixels, without panel offset or scale.
        vx = vx1;
        vy = vy1;
        vw = vx2 - vx1;
        vh = vy2 - vy1;
    }
    glViewport(static_cast<GLint>(vx), static_cast<GLint>(vy), static_cast<GLsizei>(vw), static_cast<GLsizei>(vh));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void OGL_clip_rect(float x, float y, float w, float h) {
    const PanelGeometry g = panel_geometry();
    glEnable(GL_SCISSOR_TEST);
    // glScissor counts window pixels, so the offsets are added before scaling. The scissor also
    // limits glClear, until OGL_clip_off().
    const float X = window_x_offset() + g.x_offset + x;
    const float Y = window_y_offset() + y;
    const float x0 = X * g.scale, y0 = Y * g.scale, x1 = (X + w) * g.scale, y1 = (Y + h) * g.scale;
    glScissor(static_cast<GLint>(x0), static_cast<GLint>(y0), static_cast<GLsizei>(x1 - x0),
              static_cast<GLsizei>(y1 - y0));
}

void OGL_clip_off() {
    glDisable(GL_SCISSOR_TEST);
}

void OGL_poly_offset(int n) {
    if (n == 0) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        return;
    }
    glEnable(GL_POLYGON_OFFSET_FILL);
    // With units 0 the shift follows the polygon's depth slope alone: one facing the viewer is not
    // moved, and a positive n pulls sloped ones nearer.
    glPolygonOffset(-5.0f * static_cast<float>(n), 0.0f);
}

void OGL_swap_buffers() {
    glColor4f(1, 1, 1, 1);
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (display != nullptr && drawable != 0) glXSwapBuffers(display, drawable);
}
