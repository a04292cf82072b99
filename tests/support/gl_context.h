// A GLX context on an X window for drawing tests (run them under xvfb-run). The window is
// override-redirect at the screen's top-left corner, like the program's own, and the context is
// set up the way start-up leaves it (clockwise fronts, back faces culled, blend and alpha functions,
// byte-packed rows), with xwin_size / screen_setup / window_rect describing a W x H window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

class GlContext {
public:
    GlContext(int width = 1024, int height = 768);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool ok() const { return context_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The X display (Display*) and window (Window), kept opaque so that Xlib's macros stay out of tests.
    void* display() const { return display_; }
    unsigned long window() const { return window_; }

    // Start-up's OpenGL state, the platform globals for this size, the 2D projection, a cleared frame.
    void reset_frame(float r = 0, float g = 0, float b = 0);
    // RGB of one window pixel (x from the left, y from the bottom) of the frame being drawn.
    std::array<std::uint8_t, 3> pixel(int x, int y) const;
    // Reads a rectangle of the frame being drawn (RGB rows, bottom row first).
    std::vector<std::uint8_t> read_rgb(int x, int y, int w, int h) const;
    // Counts the pixels of a rectangle for which the test holds.
    int count(int x, int y, int w, int h, const std::function<bool(std::uint8_t, std::uint8_t, std::uint8_t)>& test) const;
    // Counts pixels of a rectangle that differ from the clear colour used by reset_frame.
    int count_ink(int x, int y, int w, int h) const;

private:
    int width_;
    int height_;
    void* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long colormap_ = 0;
    void* context_ = nullptr;
    std::array<std::uint8_t, 3> clear_{};
};

// Pixels of two RGB pictures of one size that differ by more than `tolerance` in some channel.
int pixels_differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int tolerance);

// A test suite sharing one context; tests are skipped when no display is available.
class GlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    static GlContext& gl() { return *context_; }

private:
    static std::unique_ptr<GlContext> context_;
};
