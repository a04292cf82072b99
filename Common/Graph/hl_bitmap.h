// Textures in fixed slots (slot = OpenGL texture name), the shared image buffer, PNG and BMP
// reading, BMP writing and screenshots.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Common/GenC/capacities.h"

// Load types: what a load does with the decoded image.
inline constexpr int TEX_LOAD_UPLOAD = -100;        // power-of-two texture, uploaded (+ mipmaps)
inline constexpr int TEX_LOAD_PLAN_ONLY = -101;     // power-of-two planning, no upload
inline constexpr int TEX_LOAD_CANVAS = -102;        // image into the 1024-wide canvas, no upload
inline constexpr int TEX_LOAD_COMPOSITE = -103;     // PNG blended over the canvas
inline constexpr int TEX_LOAD_COMPOSITE_2 = -104;   // same as -103

// Filters: sampling, texel format and where a BMP's alpha comes from.
inline constexpr int TEX_FILTER_LINEAR = -107;            // RGB, linear
inline constexpr int TEX_FILTER_MIPMAP = -108;            // RGB, mipmapped
inline constexpr int TEX_FILTER_KEY_LINEAR = -109;        // RGBA, magenta colour key, linear
inline constexpr int TEX_FILTER_LUMA_LINEAR = -110;       // RGBA, alpha = grey level, linear
inline constexpr int TEX_FILTER_KEY_MIPMAP = -111;        // RGBA, colour key, mipmapped
inline constexpr int TEX_FILTER_LUMA_MIPMAP = -112;       // RGBA, alpha = grey level, mipmapped
inline constexpr int TEX_FILTER_ALPHA_MIPMAP = -113;      // alpha only, mipmapped

inline constexpr int TEX_SLOT_SPRITE_SHEET = 468;
inline constexpr int TEX_SLOT_KOREAN_FONT = 469;
inline constexpr int TEX_SLOT_BLANK = 478;
inline constexpr int TEX_SLOT_BACKGROUND = 480;

inline constexpr std::size_t image_buffer_bytes = 1024 * 1024 * 4 + 16;
inline constexpr std::size_t png_buffer_bytes = 1024 * 1024 * 4 + 15;

// Per-slot size tables.
extern float tex_width[capacity::texture_slots];
extern float tex_height[capacity::texture_slots];
extern float image_width[capacity::texture_slots];
extern float image_height[capacity::texture_slots];
extern int tex_bytes[capacity::texture_slots];

// The one working image (rows bottom first) and the PNG compositing target. image_buffer is the
// pointer every caller passes; it points into the static storage from program start.
extern std::uint8_t* image_buffer;
extern std::uint8_t* png_buffer;

// OpenGL capabilities queried at start-up and read by the loader.
extern int has_edge_clamp;
extern float max_iso_filtering;

// Range checks: each failing one is a fatal alert naming the texture.
void OGL_check_width(int value, const std::string& name);
void OGL_check_height(int value, const std::string& name);
void OGL_check_load_type(int value, const std::string& name);
void OGL_check_tex_index(int value, const std::string& name);
void OGL_check_reduction(int value, const std::string& name);
void OGL_check_filter(int value, const std::string& name);
void OGL_check_bytes(int value, const std::string& name);
void OGL_check_gl_format(int value, const std::string& name);

// 1 when a PNG or BMP image was read (and, for load type -100, uploaded); 0 when neither exists.
int OGL_load_texture_file(int load_type, int slot, int filter, const std::string& name);
// Uploads one level of a slot at tex_width x tex_height from `pixels` (always image_buffer).
void OGL_load_tex(const std::string& name, int slot, int level, int filter, int gl_format, std::uint8_t* pixels);
// Levels 1, 2, ... down to 1 x 1 from the level-0 image at `pixels`.
void OGL_build_mipmaps(const std::string& name, int slot, int filter, int gl_format, std::uint8_t* pixels);
// Fills the size tables of a slot and returns the row stride (texels) a reader must use.
int OGL_plan_texture(const std::string& name, int slot, int load_type, int width, int height);
// Bytes per texel and GL format of a load.
int OGL_texel_bytes(int load_type, int filter);
int OGL_texel_format(int load_type, int filter);

// Image readers (the path gets ".png" / ".bmp" in place of its last four characters).
int OGL_read_png(std::string path, int slot, int load_type, int bytes_per_texel, int& stride);
int OGL_read_bmp(std::string path, int slot, int load_type, int bytes_per_texel, int filter, int& stride);
// Writes the first width x height RGB texels of image_buffer as a 24-bit BMP (rows padded to 4).
// Returns true when the whole file was written.
bool OGL_write_bmp(const std::string& path, int width, int height);
// Menu command: saves the centre 1024 columns of the frame as "screenshot_N.bmp" in the base folder.
void OGL_screenshot();
// The screenshot command: the picture is taken at the end of the frame drawn next, before its
// swap, so that the menu that chose the command has closed. take_requested_screenshot runs in the
// frame loop and does nothing when none is asked for.
void OGL_request_screenshot();
void take_requested_screenshot();
// Number of the last screenshot (-1 before the first; the first one scans the folder).
extern int screenshot_count;

// Start-up: the sprite sheet "interface.png" into slot 468 (must be 512 x 512), then the sheet's
// colour swatches into the colour table; "blank.bmp" into slot 478.
void OGL_load_sprite_sheet();
void OGL_load_blank_texture();
