// Off-screen images on framebuffer objects, found through the driver's version and extensions.
#include "Common/Graph/hl_graph_offscreen.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Common/Graph/hl_graph_state.h"

namespace {

// Makes textures that can be drawn into, and sets the blending that lets them be laid over a
// background later. A probe of the current GLX context fills one shared set of driver functions
// and capabilities, and OGL_offscreen_prepare repeats it when the context has changed. A caller
// prepares an image, draws between OGL_offscreen_begin and OGL_offscreen_end, then uses its
// texture. Begin and end do not probe, so a successful prepare in the current context has to come
// first.
struct entry_points {
    PFNGLGENFRAMEBUFFERSPROC gen_framebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind_framebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebuffer_texture = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC check_status = nullptr;
    PFNGLBLENDFUNCSEPARATEPROC blend_func_separate = nullptr;
};

entry_points gl;
OGL_offscreen_caps caps;
const void* probed_context = nullptr;
bool probed = false;
long image_bytes = 0;

template <typename F>
F entry(const char* name) {
    // glXGetProcAddress may return a non-null pointer for a function the driver lacks, so
    // probe_current checks the version or extensions before it looks a name up.
    return reinterpret_cast<F>(glXGetProcAddress(reinterpret_cast<const GLubyte*>(name)));
}

bool has_extension(const char* extensions, const char* name) {
    if (!extensions) return false;
    const std::size_t n = std::strlen(name);
    // A name can be the start of a longer one: GL_EXT_texture is found inside GL_EXT_texture3D,
    // but the next character is '3', so the search goes on.
    for (const char* p = std::strstr(extensions, name); p; p = std::strstr(p + 1, name)) {
        const bool starts = p == extensions || p[-1] == ' ';
        const bool ends = p[n] == ' ' || p[n] == 0;
        if (starts && ends) return true;
    }
    return false;
}

bool at_least(const char* version, int major, int minor) {
    int a = 0, b = 0;
    if (!version || std::sscanf(version, "%d.%d", &a, &b) != 2) return false;
    return a > major || (a == major && b >= minor);
}

void probe_current() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    caps = OGL_offscreen_caps_for(version, extensions);
    gl = entry_points{};
    // Core and ARB framebuffer objects share their names; the older EXT ones carry a suffix.
    const bool core = at_least(version, 3, 0) || has_extension(extensions, "GL_ARB_framebuffer_object");
    const char* suffix = core ? "" : "EXT";
    auto named = [&](const char* base) {
        // The next call reuses this buffer, so each name must be looked up before another is
        // built.
        static char name[64];
        std::snprintf(name, sizeof name, "%s%s", base, suffix);
        return name;
    };
    if (caps.framebuffers) {
        gl.gen_framebuffers = entry<PFNGLGENFRAMEBUFFERSPROC>(named("glGenFramebuffers"));
        gl.delete_framebuffers = entry<PFNGLDELETEFRAMEBUFFERSPROC>(named("glDeleteFramebuffers"));
        gl.bind_framebuffer = entry<PFNGLBINDFRAMEBUFFERPROC>(named("glBindFramebuffer"));
        gl.framebuffer_texture = entry<PFNGLFRAMEBUFFERTEXTURE2DPROC>(named("glFramebufferTexture2D"));
        gl.check_status = entry<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(named("glCheckFramebufferStatus"));
        caps.framebuffers = gl.gen_framebuffers && gl.delete_framebuffers && gl.bind_framebuffer &&
                            gl.framebuffer_texture && gl.check_status;
    }
    if (caps.blend_separate) {
        gl.blend_func_separate = entry<PFNGLBLENDFUNCSEPARATEPROC>(
            at_least(version, 1, 4) ? "glBlendFuncSeparate" : "glBlendFuncSeparateEXT");
        caps.blend_separate = gl.blend_func_separate != nullptr;
    }
    if (caps.framebuffers) {
        GLint texture_size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture_size);
        caps.max_size = texture_size;
        if (caps.max_size <= 0) caps.framebuffers = false;
    }
    probed_context = glXGetCurrentContext();
    probed = true;
}

void ensure_probed() {
    // The flag is needed beside the pointer: glXGetCurrentContext returns null when no context is
    // current, which equals the pointer's initial value.
    if (!probed || probed_context != glXGetCurrentContext()) probe_current();
}

void clear_errors() {
    // OpenGL can hold several error flags at once. Emptying them first lets the later glGetError
    // in prepare judge its own calls alone.
    while (glGetError() != GL_NO_ERROR) {
    }
}

}  // namespace

OGL_offscreen_caps OGL_offscreen_caps_for(const char* version, const char* extensions) {
    OGL_offscreen_caps c;
    const bool core = at_least(version, 3, 0);
    c.framebuffers = core || has_extension(extensions, "GL_ARB_framebuffer_object") ||
                     has_extension(extensions, "GL_EXT_framebuffer_object");
    c.blend_separate = at_least(version, 1, 4) || has_extension(extensions, "GL_EXT_blend_func_separate");
    return c;
}

void OGL_probe_offscreen() { probe_current(); }

bool OGL_offscreen_available() {
    ensure_probed();
    return caps.framebuffers && caps.blend_separate;
}

bool OGL_offscreen_prepare(OGL_offscreen& image, int texture_name, int width, int height) {
    if (!OGL_offscreen_available() || width < 1 || height < 1 || width > caps.max_size || height > caps.max_size)
        return false;
    const void* context = glXGetCurrentContext();
    if (image.framebuffer && image.context == context && image.texture == texture_name && image.width == width &&
        image.height == height)
        return true;
    // Must run before the fields are overwritten, since it needs the old framebuffer, context and
    // size.
    OGL_offscreen_release(image);  // an image of an old context went with it: only its bytes count
    clear_errors();

    image.texture = texture_name;
    image.width = width;
    image.height = height;
    image.context = context;
    OGL_bind_tex(texture_name, 0);
    // Null allocates storage without filling it, so the contents are undefined until the image is
    // cleared or drawn over.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    GLuint fb = 0;
    gl.gen_framebuffers(1, &fb);
    image.framebuffer = fb;
    // Counted before the completeness check so that the release on failure subtracts the same
    // amount. A 1024 x 768 image adds 3145728 bytes.
    image_bytes += 4L * width * height;
    gl.bind_framebuffer(GL_FRAMEBUFFER, fb);
    gl.framebuffer_texture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<GLuint>(texture_name), 0);
    const bool complete = gl.check_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.bind_framebuffer(GL_FRAMEBUFFER, 0);
    if (!complete || glGetError() != GL_NO_ERROR) {
        OGL_offscreen_release(image);
        clear_errors();
        return false;
    }
    return true;
}

void OGL_offscreen_begin(const OGL_offscreen& image) {
    if (!image.framebuffer || !gl.bind_framebuffer) return;
    gl.bind_framebuffer(GL_FRAMEBUFFER, image.framebuffer);
    glViewport(0, 0, image.width, image.height);
}

void OGL_offscreen_end() {
    // Only the framebuffer binding goes back to the window; the viewport keeps the image's size
    // until something sets it again.
    if (gl.bind_framebuffer) gl.bind_framebuffer(GL_FRAMEBUFFER, 0);
}

void OGL_offscreen_release(OGL_offscreen& image) {
    // Framebuffer names belong to their context: in another one the same number could name a
    // different object.
    if (image.context == glXGetCurrentContext() && gl.delete_framebuffers) {
        if (image.framebuffer) {
            const GLuint fb = image.framebuffer;
            gl.delete_framebuffers(1, &fb);
        }
    }
    if (image.framebuffer) image_bytes -= 4L * image.width * image.height;
    // Zero marks the image as released, so a second release subtracts nothing and the next prepare
    // builds it afresh.
    image.framebuffer = 0;
    image.width = image.height = 0;
}

long OGL_offscreen_bytes() { return image_bytes; }

void OGL_blend_accumulate() {
    // Two layers of alpha 0.5 over an empty image leave alpha 0.5, then 0.5 + 0.5 * 0.5 = 0.75.
    // With source alpha as the first factor the first layer would store only 0.25.
    if (gl.blend_func_separate)
        gl.blend_func_separate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Accumulating has already multiplied the image's colour by its alpha, so the source factor is
// one; source alpha would darken translucent parts a second time.
void OGL_blend_premultiplied() { glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); }

void OGL_blend_default() { glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }
