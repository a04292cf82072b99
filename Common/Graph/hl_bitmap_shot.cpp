// Screenshots, and the start-up loads of the sprite sheet and the blank texture.
#include "Common/Graph/hl_bitmap.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/Graph/hl_graph_colour.h"
#include "Common/Graph/hl_graph_platform.h"
#include "Common/Graph/hl_graph_text.h"

// Saves frames as numbered BMP files and loads the two start-up textures. OGL_request_screenshot
// sets a flag, and take_requested_screenshot clears it and calls OGL_screenshot, which picks the
// number, reads the frame into image_buffer and has OGL_write_bmp store it. That overwrites
// whatever image was in the shared buffer. The counter is kept for the whole run, so the folder is
// scanned at the first picture and later ones just count on.
int screenshot_count = -1;

namespace {
bool screenshot_requested = false;

constexpr const char* unit_name = "Common/Graph/hl_bitmap";

// The highest N of the "screenshot_N.bmp" files in a folder, -1 when there is none, so that a new
// run continues the numbering instead of writing over an earlier run's pictures.
int highest_screenshot_number(const std::string& folder) {
    int highest = -1;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        constexpr std::string_view prefix = "screenshot_", suffix = ".bmp";
        // Prefix and suffix take 15 characters, so a name must be longer to hold a digit;
        // "screenshot_.bmp" is passed over.
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        // Nine digits, at most 999999999, fit an int, so neither atoi nor the next increment
        // overflows.
        if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        highest = std::max(highest, std::atoi(digits.c_str()));
    }
    return highest;
}

}  // namespace

void OGL_screenshot() {
    // With pictures 0 and 7 in the folder the scan gives 7 and this one becomes 8; a folder
    // without pictures gives -1 and then 0.
    if (screenshot_count < 0) screenshot_count = highest_screenshot_number(base_folder);
    ++screenshot_count;
    char number[12];
    int_to_text(screenshot_count, number, 1);
    const std::string path = base_folder + "screenshot_" + number + ".bmp";

    const int W = xwin_width(), H = xwin_height();
    // A 1280 x 1200 window gives h = 1024, x = 128 and y = 88, the middle of the frame.
    const int h = std::clamp(H, 0, 1024);
    const int x = (W - 1024) / 2;
    const int y = (H - h) / 2;
    if (h < 1) return;
    // Rows arrive bottom first and, with alignment 1, tightly packed, which is the layout
    // OGL_write_bmp takes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1024, h, GL_RGB, GL_UNSIGNED_BYTE, image_buffer);
    if (!OGL_write_bmp(path, 1024, h)) {
        error_log << "Could not write the screenshot " << path << "\n";
        error_log.flush();
    }
}

void OGL_request_screenshot() { screenshot_requested = true; }

void take_requested_screenshot() {
    if (!screenshot_requested) return;
    screenshot_requested = false;
    OGL_screenshot();
}

void OGL_load_sprite_sheet() {
    const std::string name = "interface.png";
    const int loaded = OGL_load_texture_file(TEX_LOAD_UPLOAD, TEX_SLOT_SPRITE_SHEET, TEX_FILTER_LUMA_LINEAR, name);
    // Every sheet coordinate is a fraction of 512, so any other size would cut wrong pictures.
    if (loaded == 0 || image_width[TEX_SLOT_SPRITE_SHEET] != 512 || image_height[TEX_SLOT_SPRITE_SHEET] != 512) {
        MACIBM_alert(current_window_id(), "The graphics interface file must be a 512 x 512 picture!",
                     bitmaps_folder + name, "", "", ALERT_FATAL, unit_name, __LINE__);
        return;
    }
    OGL_sample_sheet_colours();
}

void OGL_load_blank_texture() {
    OGL_load_texture_file(TEX_LOAD_UPLOAD, TEX_SLOT_BLANK, TEX_FILTER_LINEAR, "blank.bmp");
}
