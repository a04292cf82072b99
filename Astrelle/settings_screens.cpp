// The settings screens.
#include "Astrelle/settings_screens.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init.h"
#include "Astrelle/init_resources.h"
#include "Common/GenC/hl_math_fun.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/Graph/hl_btn.h"
#include "Common/Graph/hl_graph.h"
#include "Common/JoyNetSoundHard/hl_joy.h"

int monitor_count = 0;
// Both entries start at 0, below the 1 to 1024 range of their fields. The screen therefore shows 1
// while 0 stays stored, until a click on the field stores a value.
std::array<int, 2> monitor_field{};
std::array<int, 3> equipment_switch{};

namespace {

constexpr int report_colour = 40;

// The number fields edit a copy: a setting takes the field's value only in the frame of a click
// on it, so merely showing a screen never rewrites a setting (a stored value outside a field's
// range shows held to the range until it is edited). Each returns 1 when a click changed the value.
int edit_float(float x, float y, float& setting, int digits, int decimals, float lo, float hi,
               const std::string& label) {
    // NaN is tested apart because std::clamp passes it through unchanged; infinities are clamped
    // to lo or hi.
    float v = std::isnan(setting) ? lo : std::clamp(setting, lo, hi);  // the value the field shows
    // The second test compares with the stored value, not the shown one. With 3.0 stored and a top
    // of 2.0 the field shows 2.0, and a click that leaves it at 2.0 still counts as a change and
    // stores 2.0.
    if (!BTN_float_field(x, y, &v, digits, decimals, lo, hi, label) || v == setting) return 0;
    setting = v;
    return 1;
}

int edit_int(float x, float y, int& setting, int digits, float lo, float hi, const std::string& label) {
    int v = std::clamp(setting, static_cast<int>(lo), static_cast<int>(hi));
    if (!BTN_int_field(x, y, &v, digits, lo, hi, label) || v == setting) return 0;
    setting = v;
    return 1;
}

// An int setting kept in a float word (screen_setup).
int edit_int_word(float x, float y, float& word, int digits, float lo, float hi, const std::string& label) {
    // Converting a float that does not fit in an int is undefined, so the size is checked before
    // the cast; NaN, infinities and huge values start from lo. The cast drops a fraction, but the
    // word keeps it until an edit changes the whole number.
    int v = std::isfinite(word) && std::fabs(word) < 1e9f ? static_cast<int>(word) : static_cast<int>(lo);
    if (!edit_int(x, y, v, digits, lo, hi, label)) return 0;
    word = static_cast<float>(v);
    return 1;
}

// A choice list over a setting: the setting changes only in a frame in which the list reports a
// choice, never because the list held a stored value to its choices.
int choose(float x, float y, int current, const std::string& choices, const std::string& label, int& chosen) {
    // The caller may use chosen only when the result is nonzero; otherwise it merely repeats
    // current.
    chosen = current;
    return BTN_text_list(x, y, &chosen, choices, label);
}

// ---- Joystick window ----------------------------------------------------------------------------

constexpr float null_zone_max = 0.2f;

// The null zones follow the stick's own jitter at rest and fade once it is still.
void adapt_null_zones() {
    // Share of each zone that survives this frame: a step of 0.02 keeps 98 percent. A step of 1 or
    // more, or one that is not finite, gives 0, and the clamp keeps a negative step from making
    // the zones grow.
    const float keep = std::clamp(std::isfinite(window_time_step) ? 1 - window_time_step : 0.0f, 0.0f, 1.0f);
    for (int k = 0; k < 3; ++k) {
        float& zone = null_zone[static_cast<std::size_t>(k)];
        zone = std::isfinite(zone) ? zone * keep : 0.0f;
        const float magnitude = std::fabs(joy_controls[k]);
        // A zone rises to the reading at once but sinks only gradually. From 0.1 with a step of
        // 0.02 it fades to 0.098; a reading of 0.15 then lifts it to 0.15, while one of 0.6 stops
        // at null_zone_max, so a stick held over cannot widen it further. Readings that are not
        // finite are ignored.
        if (std::isfinite(magnitude) && magnitude > zone) zone = std::min(magnitude, null_zone_max);
    }
}

void null_zone_tab() {
    // The titles stand right of the stick box and the rudder bar, which lie too close for a title
    // line between them.
    BTN_panel(0, 13, 10, 180, 330, 40, "", nullptr, nullptr);
    BTN_panel(0, 13, 60, 296, 290, 104, text_strings[403], nullptr, nullptr);
    BTN_panel(0, 13, 60, 248, 290, 30, text_strings[403], nullptr, nullptr);
    // Runs before the boxes are drawn so that they show this frame's zones. This is the only call,
    // so the zones adapt only while this tab is being drawn.
    adapt_null_zones();
    draw_deflection_box(0, 126, 334, null_zone[1], null_zone[0], "");
    draw_deflection_box(1, 126, 264, null_zone[2], 0, " ailn-elev-rudd");
    // Full deflection is 50 units, matching the half side of the box, and the 1 taken off centres
    // the 3-unit mark. Axis 1 at 0.5 puts its left edge at 150. Axis 0 is subtracted, so a
    // positive reading moves the mark down.
    OGL_frame_rect(report_colour, 1, 126 - 1 + 50 * joy_controls[1], 334 - 1 - 50 * joy_controls[0], 3, 3);
    OGL_frame_rect(report_colour, 1, 126 - 1 + 50 * joy_controls[2], 263, 3, 3);
    OGL_draw_string(report_colour, 20, 210, text_strings[slow_start ? 279 : 280], 300, FONT_PROPORTIONAL);
}

void equipment_tab() {
    BTN_panel(0, 13, 10, 570, 340, 120, "", nullptr, nullptr);
    BTN_panel(0, 13, 10, 15, 500, 100, "", nullptr, nullptr);
    // The hardware outputs are reopened once a second, so that switching them takes effect.
    if (timer_flags[3]) close_hardware_out();
    BTN_check_box(160, 660, &equipment_switch[0], text_strings[153], 0);
    BTN_check_box(160, 630, &equipment_switch[1], text_strings[155], 0);
    BTN_check_box(160, 600, &equipment_switch[2], text_strings[156], 0);
    // Tests the same flag as the close above, so the two calls form a pair around the check boxes.
    if (timer_flags[3]) open_hardware_out();
    edit_int(180, 85, monitor_count, 1, 0, 4, text_strings[621]);
    edit_int(300, 85, monitor_field[0], 4, 1, 1024, text_strings[622]);
    edit_int(355, 85, monitor_field[1], 4, 1, 1024, text_strings[623]);
    edit_float(150, 35, monitor_offsets[0], 3, 0, -180, 180, text_strings[624]);
    edit_float(200, 35, monitor_offsets[1], 3, 0, -180, 180, "");
    edit_float(250, 35, monitor_offsets[2], 3, 0, -180, 180, text_strings[625]);
}

// ---- Rendering window ---------------------------------------------------------------------------

struct asteroid_field_layout {
    float y;
    float min;
    const char* label;
};
// Entry i belongs to asteroid_ratios[i], so the order here must match that array.
constexpr std::array<asteroid_field_layout, 3> asteroid_fields = {{
    {550, 0.25f,
     "RENDERING RATIO: number of asteroids|(you must re-load the region for the settings to take effect)"},
    {500, 0.5f,
     "RENDERING RATIO: size of asteroids  |(you must re-load the region for the settings to take effect)"},
    {450, 0.5f,
     "RENDERING RATIO: detail of asteroids|(you must re-load the region for the settings to take effect)"},
}};
constexpr float asteroid_ratio_top = 2.0f;

// glGetString returns null when it fails, for instance without a current context, and a
// std::string must not be built from null; the report then shows an empty text.
std::string gl_string(unsigned int name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? std::string(s) : std::string();
}

void screen_and_textures() {
    edit_int_word(110, 650, screen_setup[1], 4, 1024, 9984, text_strings[121]);
    edit_int_word(180, 650, screen_setup[2], 4, 768, 9984, text_strings[122]);
    int chosen = 0;
    const float option = screen_setup[0];
    // The range is checked before the cast, so NaN, negative and oversized values show as choice
    // 0. The stored word stays as it is until a choice is made.
    const int option_now = std::isfinite(option) && option >= 0 && option < 1000 ? static_cast<int>(option) : 0;
    // The next flight frame reloads the world textures when the option has changed.
    if (choose(170, 692, option_now, text_strings[118], text_strings[119], chosen))
        screen_setup[0] = static_cast<float>(chosen);
    // Anything other than 32 shows as the first choice: a stored 24 looks like 16 but is replaced
    // only when the list reports a choice.
    if (choose(320, 645, screen_setup[3] == 32 ? 1 : 0, text_strings[123], text_strings[214], chosen))
        screen_setup[3] = chosen == 1 ? 32.0f : 16.0f;
}

void asteroid_ratio_fields() {
    // Collects the result of all three fields, so that each is drawn every frame and the region is
    // loaded at most once, after the loop.
    bool changed = false;
    for (std::size_t i = 0; i < asteroid_fields.size(); ++i) {
        const asteroid_field_layout& f = asteroid_fields[i];
        if (edit_float(200, f.y, asteroid_ratios[i], 3, 2, f.min, asteroid_ratio_top, f.label)) changed = true;
    }
    // The region is built with the ratios: reload it so that the change shows at once.
    if (changed) load_region();
}

void view_fields() {
    edit_float(110, 280, field_of_view, 4, 1, 15, 160, text_strings[137]);
    // The setting is a time step but is edited as its reciprocal: 0.05 shows as 20. The field's
    // limits keep an edited step between about 0.01 and 0.08, and its lower limit above zero makes
    // the division back safe from zero. A step that is zero, negative or not finite shows as 12.5.
    float rate = max_time_step > 0 && std::isfinite(max_time_step) ? 1 / max_time_step : 12.5f;
    if (edit_float(120, 230, rate, 3, 1, 12.5f, 99.9f, "Frame rate|per s{Fewest frames per second the flight is computed for"))
        max_time_step = 1 / rate;
    // From top to bottom the fields edit elements 1, 0 and 2, and frustum_shift below likewise has
    // 1 above 0; keep each index with its label.
    edit_float(370, 280, view_offset[1], 4, 1, -180, 180, text_strings[139]);
    edit_float(370, 230, view_offset[0], 4, 1, -180, 180, text_strings[141]);
    edit_float(370, 180, view_offset[2], 4, 1, -180, 180, text_strings[583]);
    edit_float(430, 280, frustum_shift[1], 3, 2, -9.9f, 9.9f, text_strings[140]);
    edit_float(430, 230, frustum_shift[0], 3, 2, -9.9f, 9.9f, text_strings[142]);
    BTN_check_box(700, 280, &screen_rotated[0], text_strings[537], 0);
    BTN_check_box(700, 230, &screen_rotated[1], text_strings[538], 0);
}

void opengl_report() {
    const float wrap = window_rect[2] - 100;
    OGL_draw_string(report_colour, 30, 125, text_strings[143], wrap, FONT_PROPORTIONAL);
    OGL_draw_string(report_colour, 150, 125, gl_string(GL_VENDOR), wrap, FONT_PROPORTIONAL);
    OGL_draw_string(report_colour, 30, 115, text_strings[144], wrap, FONT_PROPORTIONAL);
    OGL_draw_string(report_colour, 150, 115, gl_string(GL_RENDERER), wrap, FONT_PROPORTIONAL);
    OGL_draw_string(report_colour, 350, 115, gl_string(GL_VERSION), wrap, FONT_PROPORTIONAL);
    OGL_draw_string(report_colour, 30, 95, text_strings[126], wrap, FONT_PROPORTIONAL);
}

void memory_estimate() {
    // Starts with the window's own pixels, the third factor being divided by 8 as bits: 1920 x
    // 1080 x 32 gives 8,294,400 bytes. The first factor is cast so that the product is formed in
    // double.
    double bytes = static_cast<double>(xwin_size[0]) * xwin_size[1] * xwin_size[2] / 8;
    int small = 0, middle = 0, large = 0;
    // Each entry adds to the byte total, but entries below 500 or above 7700 enter none of the
    // three tallies.
    for (int b : tex_bytes) {
        bytes += b;
        if (b >= 500 && b <= 999) ++small;
        else if (b >= 1000 && b <= 6999) ++middle;
        else if (b >= 7000 && b <= 7700) ++large;
    }
    OGL_draw_string(report_colour, 30, 55, fill_template_float(text_strings[145], bytes / 1e6), NO_WRAP, FONT_PROPORTIONAL);
    OGL_draw_string(report_colour, 30, 45, fill_template_ints(text_strings[146], small, small * 100 / 499), NO_WRAP,
                    FONT_PROPORTIONAL);
    OGL_draw_string(report_colour, 30, 35, fill_template_ints(text_strings[147], middle, middle * 100 / 5999),
                    NO_WRAP, FONT_PROPORTIONAL);
    OGL_draw_string(report_colour, 30, 25, fill_template_ints(text_strings[148], large, large / 7), NO_WRAP,
                    FONT_PROPORTIONAL);
}

}  // namespace

// The values c and d are fractions, with 1 filling the frame: c = 0.2 fills from x - 10 to x + 10.
// Kinds 0 and 1 grow both ways from the centre, whereas kind 2 grows upward from y. Kind 1 ignores
// d and kind 2 ignores c.
void draw_deflection_box(int kind, float x, float y, float c, float d, const std::string& label) {
    switch (kind) {
    case 0:
        OGL_frame_rect(report_colour, 1, x - 51, y - 51, 101, 101);
        OGL_fill_rect(report_colour, 0.4f, x - c * 50, y - d * 50, c * 100, d * 100);
        break;
    case 1:
        OGL_frame_rect(report_colour, 1, x - 51, y - 11, 101, 21);
        OGL_fill_rect(report_colour, 0.4f, x - c * 50, y - 10, c * 100, 20);
        break;
    case 2:
        OGL_frame_rect(report_colour, 1, x - 11, y - 1, 21, 101);
        OGL_fill_rect(report_colour, 0.4f, x - 10, y, 20, d * 100);
        break;
    // An unknown kind returns here, so its label is not drawn either.
    default: return;
    }
    if (!label.empty())
        OGL_draw_string(report_colour, x - OGL_string_width(label) / 2, kind == 1 ? y - 20 : y - 10, label, NO_WRAP,
                        FONT_PROPORTIONAL);
}

void joystick_window() {
    BTN_window_frame(1, 1);
    // A reference into the saved state, so the tab buttons change the stored choice directly. They
    // come before the switch, which then reads the value they leave. A stored number outside 0 to
    // 2 shows the tabs with no panel.
    int& tab = saved_state_block.joystick_tab;
    BTN_tab(0, 0, &tab, text_strings[374]);
    BTN_tab(1, 0, &tab, text_strings[375]);
    BTN_tab(2, 0, &tab, text_strings[376]);
    switch (tab) {
    case 0: JOY_setup_panel(); break;
    case 1: null_zone_tab(); break;
    case 2: equipment_tab(); break;
    default: break;
    }
}

void rendering_window() {
    BTN_window_frame(1, 19);
    // The panels are the background and come before the fields and texts that lie on them.
    BTN_panel(0, 13, 10, 10, -1, 130, "", nullptr, nullptr);
    BTN_panel(0, 13, 10, 625, -1, 90, text_strings[402], nullptr, nullptr);
    BTN_panel(0, 13, 10, 425, -1, 150, text_strings[401], nullptr, nullptr);
    BTN_panel(0, 13, 10, 160, -1, 160, text_strings[400], nullptr, nullptr);
    screen_and_textures();
    asteroid_ratio_fields();
    view_fields();
    opengl_report();
    memory_estimate();
}

float weather_kind_value(int index) {
    // The index is checked before weather_kind is read; one out of range gives 0, the same as a
    // kind outside 3 to 5.
    if (index < 0 || index >= static_cast<int>(weather_kind.size())) return 0;
    const int kind = weather_kind[static_cast<std::size_t>(index)];
    return kind >= 3 && kind <= 5 ? 152.04f : 0.0f;
}

// The limit is 1 when the larger of the two kinds is 3 to 5, else 0. With kinds 1 and 0 and one
// amount of 0.4, a nonzero clamp_only cuts the amount to 0; otherwise the amount stays and the
// first kind rises to 2.
void weather_amount_limit(int clamp_only) {
    const int heaviest = std::max(weather_kind[0], weather_kind[1]);
    // Worked out once, before the loop: raising the kind inside it does not change the limit for
    // later amounts, so two amounts over the limit raise the first kind by two, up to 5.
    const float x = heaviest >= 3 && heaviest <= 5 ? 1.0f : 0.0f;
    for (float& amount : weather_amount) {
        // Written as a negated comparison, so a NaN amount is skipped and left as it is.
        if (!(amount > x)) continue;
        if (clamp_only) amount = x;
        else weather_kind[0] = std::clamp(weather_kind[0] + 1, 0, 5);
    }
}
