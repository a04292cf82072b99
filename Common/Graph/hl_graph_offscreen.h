// Off-screen images: framebuffer objects whose colour lands in a texture, for drawing part of a
// scene once and showing it again on later frames, or at another resolution. Where the driver
// offers no framebuffer objects (checked at start-up and for each new context) every call here
// reports failure, and callers draw as they always have.
#pragma once

// The texture names of off-screen images lie past the texture slots (0..9141 are used directly as
// names, and never generated), so that no slot can ever overwrite one.
inline constexpr int OGL_first_offscreen_texture = 9142;

// What the driver of the current context offers, probed on first use in each context.
struct OGL_offscreen_caps {
    bool framebuffers = false;    // framebuffer objects (OpenGL 3.0, ARB or EXT extension)
    bool blend_separate = false;  // glBlendFuncSeparate (OpenGL 1.4 or the EXT extension)
    int max_size = 0;             // largest side of an image
};
// Probes the current context (start-up calls it once the window's context is current).
void OGL_probe_offscreen();
// Off-screen images can be drawn and composited: framebuffer objects and separate blending.
bool OGL_offscreen_available();
// Which capabilities a driver of this version and these extensions has (no context needed).
OGL_offscreen_caps OGL_offscreen_caps_for(const char* version, const char* extensions);

// One image: a colour texture (RGBA, 8 bits a channel, linear filtering, clamped) of width x
// height, without depth. Made in the current context, and made again when used in another.
struct OGL_offscreen {
    int texture = 0;  // its texture name (from OGL_first_offscreen_texture on)
    unsigned framebuffer = 0;
    int width = 0, height = 0;
    const void* context = nullptr;
};
// Makes `image` ready at this size (a no-op when it already is). False when the driver cannot.
// The texture is bound through OGL_bind_tex on unit 0 while it is made.
bool OGL_offscreen_prepare(OGL_offscreen& image, int texture_name, int width, int height);
// Draws into the image from now on, viewport (0, 0, width, height) / into the window again.
void OGL_offscreen_begin(const OGL_offscreen& image);
void OGL_offscreen_end();
// Frees the image's framebuffer (the texture name stays reserved).
void OGL_offscreen_release(OGL_offscreen& image);
// Bytes of the images made and not released.
long OGL_offscreen_bytes();

// Blending for drawing translucent layers into an empty image so that the image can be laid over
// any background later: colour as usual (source alpha, one minus source alpha), alpha accumulating
// coverage (one, one minus source alpha). Then the image is laid over with
// OGL_blend_premultiplied; OGL_blend_default restores start-up's blending.
void OGL_blend_accumulate();
void OGL_blend_premultiplied();
void OGL_blend_default();
