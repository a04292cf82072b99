// A GLX context on an override-redirect X window for drawing tests.
#include "support/gl_context.h"

#include <X11/Xlib.h>
#include <GL/gl.h>
#include <GL/glx.h>

#include <algorithm>
#include <cstdlib>

#include "Common/GenC/hl_mnw.h"
#include "Common/Graph/hl_graph.h"
#include "Common/Graph/hl_bitmap.h"

// Each handle is stored as soon as it exists, so a constructor that gives up at any return leaves
// the destructor exactly what it has to free. The context is the last of them, which is why ok()
// tests that one alone.
GlContext::GlContext(int width, int height) : width_(width), height_(height) {
    Display* dpy = XOpenDisplay(nullptr);
    display_ = dpy;
    if (dpy == nullptr) return;
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                        GLX_DEPTH_SIZE, 16, None};
    XVisualInfo* visual = glXChooseVisual(dpy, DefaultScreen(dpy), attributes);
    if (visual == nullptr) return;
    const Window root = RootWindow(dpy, visual->screen);
    colormap_ = XCreateColormap(dpy, root, visual->visual, AllocNone);
    XSetWindowAttributes wa{};
    wa.colormap = colormap_;
    // The visual found may differ in depth from the root window's. X then refuses to create the
    // window unless it gets a border pixel and a colormap of its own instead of the parent's.
    wa.border_pixel = 0;
    wa.override_redirect = True;
    window_ = XCreateWindow(dpy, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                            visual->depth, InputOutput, visual->visual, CWBorderPixel | CWColormap | CWOverrideRedirect,
                            &wa);
    GLXContext ctx = glXCreateContext(dpy, visual, nullptr, True);
    context_ = ctx;
    XFree(visual);
    if (ctx == nullptr) return;
    XMapWindow(dpy, window_);
    XSync(dpy, False);
    glXMakeCurrent(dpy, window_, ctx);
    OGL_reset_state_cache();
}

GlContext::~GlContext() {
    auto* dpy = static_cast<Display*>(display_);
    if (dpy == nullptr) return;
    if (context_ != nullptr) {
        // A context that is still current is only marked for deletion, so it is let go first. The
        // connection closes last because the calls before it need it.
        glXMakeCurrent(dpy, None, nullptr);
        glXDestroyContext(dpy, static_cast<GLXContext>(context_));
    }
    if (window_ != 0) XDestroyWindow(dpy, window_);
    if (colormap_ != 0) XFreeColormap(dpy, colormap_);
    XCloseDisplay(dpy);
}

void GlContext::reset_frame(float r, float g, float b) {
    xwin_size[0] = width_;
    xwin_size[1] = height_;
    // Half the width beyond the 1024 logical units, so the logical screen is centred sideways and
    // sits on the bottom edge. A 1280 x 1024 window gives xo = 128, 256 spare units above, and a
    // visible range of -128 to 1152 across and 0 to 1024 up.
    const float xo = (width_ - 1024) / 2.0f;
    screen_setup[5] = xo;
    screen_setup[6] = static_cast<float>(height_ - 768);
    screen_setup[7] = 1.0f;
    screen_setup[8] = -xo;
    screen_setup[9] = 0;
    screen_setup[10] = 1024 + xo;
    screen_setup[11] = static_cast<float>(height_);
    window_rect[0] = window_rect[1] = 0;
    window_rect[2] = 1024;
    window_rect[3] = 768;

    // Preset to 1 because a failed query leaves the variable untouched.
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    num_tex_units = units;
    has_edge_clamp = 1;
    const GLfloat black[4] = {0, 0, 0, 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glAlphaFunc(GL_GREATER, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_SCISSOR_TEST);
    // Nothing here swaps buffers, so the pixel readers must take the back buffer, where the frame
    // is drawn.
    glReadBuffer(GL_BACK);
    OGL_fill_colour_table();
    OGL_projection(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Adding 0.5 rounds to the nearest byte, so 0.5 becomes 128. The components must lie in 0 to 1
    // to fit. count_ink compares against this copy.
    clear_ = {static_cast<std::uint8_t>(r * 255 + 0.5f), static_cast<std::uint8_t>(g * 255 + 0.5f),
              static_cast<std::uint8_t>(b * 255 + 0.5f)};
}

std::vector<std::uint8_t> GlContext::read_rgb(int x, int y, int w, int h) const {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 3);
    glFinish();
    // Set again in case the drawing under test changed it. With the default of 4, a 1 x 2 read
    // would write 7 bytes into a 6-byte buffer, as the first row is padded to 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, out.data());
    return out;
}

std::array<std::uint8_t, 3> GlContext::pixel(int x, int y) const {
    const auto v = read_rgb(x, y, 1, 1);
    return {v[0], v[1], v[2]};
}

int GlContext::count(int x, int y, int w, int h,
                     const std::function<bool(std::uint8_t, std::uint8_t, std::uint8_t)>& test) const {
    const auto v = read_rgb(x, y, w, h);
    int n = 0;
    for (std::size_t i = 0; i + 2 < v.size(); i += 3)
        if (test(v[i], v[i + 1], v[i + 2])) ++n;
    return n;
}

int GlContext::count_ink(int x, int y, int w, int h) const {
    const auto c = clear_;
    return count(x, y, w, h, [c](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        // A margin of 8 per channel absorbs rounding and faint blending. On a black frame a
        // channel value of 8 still counts as background and 9 as ink.
        return std::abs(r - c[0]) > 8 || std::abs(g - c[1]) > 8 || std::abs(b - c[2]) > 8;
    });
}

int pixels_differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int tolerance) {
    int n = 0;
    // Pictures of unequal length are compared only over the shorter one, so a caller that cares
    // about size must check it separately.
    for (std::size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
        bool differs = false;
        for (std::size_t k = 0; k < 3; ++k) differs = differs || std::abs(int(a[i + k]) - int(b[i + k])) > tolerance;
        n += differs ? 1 : 0;
    }
    return n;
}

std::unique_ptr<GlContext> GlTest::context_;

void GlTest::SetUpTestSuite() {
    if (std::getenv("DISPLAY") == nullptr) return;
    context_ = std::make_unique<GlContext>();
    // A half-built context is dropped, so a null pointer is the single sign that SetUp has to
    // skip.
    if (!context_->ok()) context_.reset();
}

void GlTest::TearDownTestSuite() {
    context_.reset();
}

void GlTest::SetUp() {
    // The skip returns from this function only. A derived SetUp carries on afterwards and must ask
    // IsSkipped() before it touches gl().
    if (!context_) GTEST_SKIP() << "no X display / GLX context (run under xvfb-run)";
    context_->reset_frame();
}
