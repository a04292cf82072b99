// Start-up and shut-down of the platform: cleared tables, logs, paths, the worker, the window and
// its OpenGL context, the capability report, the sprite sheet, language, sound and joysticks.
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <GL/gl.h>

#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/Graph/hl_graph_offscreen.h"
#include "Common/Graph/hl_graph_colour.h"
#include "Common/Graph/hl_graph_state.h"
#include "Common/Graph/hl_graph_text.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "Common/JoyNetSoundHard/hl_sound.h"
#include "Common/Thread/hl_thread.h"

// Start-up runs in a fixed order because later steps rest on earlier ones: state is cleared first,
// the preferences then settle the window size, and OpenGL is used only after MACIBM_create_window
// has made a context current. Results leave through globals such as screen_setup, has_edge_clamp,
// sound_ok and quit_flag. The capability report gathers the driver's texts in one gl_capabilities,
// derives flags from them and sends both to error_log. Shut-down stops the worker first, saves
// preferences on request, then closes network, joysticks, sound and the X window.
std::ofstream error_log;
std::ofstream data_out_file;
std::string data_out_path = "Data.out";
std::streamoff data_out_whole_bytes = 0;
// A value below 0 after the preferences are read makes start-up fall back to 0 and raise the
// language alert.
int language = 0;
int key_help_on = 1;
int max_texture_size = 0;
// Kept apart from quit_flag because start-up sets that one to 0 once the interface is ready; this
// flag still remembers a signal that came earlier.
volatile int termination_requested = 0;

namespace {
constexpr const char* unit_name = "Common/GenC/hl_mnw";
constexpr GLenum max_texture_units_arb = 0x84E2;
constexpr GLenum max_anisotropy_ext = 0x84FF;

// Set once the start-up has read both preference files and brought the first flight up with no
// quit asked for: only then does the shut-down write the files. Before, the settings in memory are
// partly defaults and not yet read, and writing them would put those over the player's files.
bool run_started = false;
bool shutdown_running = false;

// Only stores to flags: a handler can interrupt code at almost any point, where stream output or
// memory allocation is not allowed.
void on_quit_signal(int) {
    termination_requested = 1;
    quit_flag = 1;
}

// The frame loop's and key mapping's own state, as a fresh run starts it.
void clear_platform_state() {
    current_window = WINDOW_STARTUP;
    clock_start = 0;
    clock_started = 0;
    real_time = 0;
    for (int k = 0; k < timer_count; ++k) timer_flags[k] = 0, timer_last[k] = 0;
    step_mark[0] = step_mark[1] = 0;
    step_frame_count[0] = step_frame_count[1] = 0;
    sim_time = 0;
    slow_start = 0;
    drawing_enabled = 0;
    mouse_clicked = mouse_released = mouse_held = return_pressed = 0;
    mouse_active_time = 0;
    mouse_pos[0] = mouse_pos[1] = 0;
    mouse_prev_pos[0] = mouse_prev_pos[1] = 999;
    std::memset(typed_text, 0, sizeof typed_text);
    active_text_field = -1;
    std::memset(screen_setup, 0, sizeof screen_setup);
}

// glGetString gives null when it fails, and a std::string must not be built from null, so that
// case becomes an empty text.
std::string gl_text(GLenum name) {
    const auto* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Resets the resolution file to one that the next start passes over, then stops the run.
[[noreturn]] void graphics_failure_sequence() {
    std::string path = resolution_prefs_path;
    // Has to come before the alert, since a fatal alert does not return and nothing after it would
    // run.
    if (open_for_write(path, FILE_TYPE_BINARY_PREFS, -999)) close_for_write();
    MACIBM_alert(0,
                 "I could not set up the graphics for Astrelle! I hope your monitor is at 1024x768 or higher! It "
                 "must be!",
                 "You do not meet the system requirements or you do not have OpenGL drivers or you entered a bad "
                 "resolution in Astrelle!",
                 "You need at least 256 meg of RAM, 16 meg of VRAM, and OpenGl drivers for your 3-D accelerator card!",
                 "If you reset the resolution, you can try launching Astrelle again, since I am resetting Astrelle "
                 "to default resolution now.",
                 ALERT_FATAL, unit_name, __LINE__);
    std::abort();  // not reached: a fatal alert never returns
}

void report_gl_capabilities() {
    gl_capabilities caps;
    caps.vendor = gl_text(GL_VENDOR);
    caps.renderer = gl_text(GL_RENDERER);
    caps.version = gl_text(GL_VERSION);
    check_text_length(caps.vendor);
    check_text_length(caps.renderer);
    check_text_length(caps.version);
    caps.extensions = gl_text(GL_EXTENSIONS);
    compute_gl_flags(caps);

    GLint units = 0, size = 0;
    GLfloat iso = 0;
    glGetIntegerv(max_texture_units_arb, &units);
    glGetFloatv(max_anisotropy_ext, &iso);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    while (glGetError() != GL_NO_ERROR) {
    }  // a driver without one of these leaves its value at 0
    caps.tex_units = units;
    caps.iso_filtering = iso;
    caps.texture_size = size;

    // The report keeps its 1.2-to-1.5 flag; the clamp itself is there on every version from 1.2.
    has_edge_clamp = version_has_edge_clamp(caps.version) || caps.found_clamp_SGI || caps.found_clamp_ARB;
    num_tex_units = caps.tex_units;
    max_iso_filtering = caps.iso_filtering;
    max_texture_size = caps.texture_size;
    write_gl_report(error_log, caps);
    error_log.flush();
    // Off-screen images (framebuffer objects) let the flight view reuse what it drew; without
    // them it draws everything afresh.
    OGL_probe_offscreen();

    if (caps.renderer == "GENERIC")
        MACIBM_alert(0,
                     "I can not find a 3-D accelerator card that can handle OpenGL that has correctly installed "
                     "drivers.",
                     "I will still let you run the simulator, but the frame rate will NOT allow for a good simulation.",
                     "For you to fly realistically, you must use Astrelle version Vintor, or get a 3-D accelerator "
                     "card that can handle OpenGL.",
                     "Any graphics card whose driver supports OpenGL 1.2 or later will do; check your system's "
                     "driver packages.",
                     ALERT_NOTICE, unit_name, __LINE__);
}

// The temporaries that a run killed during a save left in the folders the game saves into.
void remove_stale_save_files() {
    for (std::string folder : {base_folder, main_prefs_path, spaceships_folder}) {
        convert_path(folder);
        remove_stale_temporaries(folder.substr(0, folder.rfind('/') + 1));
    }
}

// Writes one preference file at the shut-down; a file that cannot be written is said where the
// player finds it after the window has gone.
int save_preference_file(int kind, const std::string& path) {
    if (io_prefs(kind, io_write, path)) return 1;
    std::string shown = path;
    convert_path(shown);
    MACIBM_report("Could not save the preference file " + shown + ": the settings of this run are not kept.", "",
                  "", "");
    return 0;
}

// Sets state that belongs to the context, so it has to run again if a new context is ever made.
void set_startup_gl_state() {
    // OpenGL's own default is a global ambient of 0.2, which would leave unlit faces faintly
    // visible.
    const GLfloat no_ambient[] = {0, 0, 0, 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, no_ambient);
    // Rows are taken as tightly packed. With the default alignment of 4, an RGB row 5 pixels wide
    // (15 bytes) would be read as 16 and each following row would shift.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glAlphaFunc(GL_GREATER, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Lets a fragment of equal depth pass, so a second layer drawn over the same geometry shows;
    // the default GL_LESS would reject it.
    glDepthFunc(GL_LEQUAL);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glHint(GL_FOG_HINT, GL_FASTEST);
    // OpenGL's default front is counter-clockwise. Together with back-face culling, this means
    // that triangles wound the other way on screen are not drawn.
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DITHER);
    // Set before GL_COLOR_MATERIAL is enabled, because enabling it at once copies the current
    // colour into whichever material the mode names.
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_INDEX_LOGIC_OP);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_NORMALIZE);
    glDisable(GL_SCISSOR_TEST);
}
}  // namespace

void install_quit_signals() {
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A closed terminal: the player is gone, but the settings and the display's auto-repeat are not.
    sigaction(SIGHUP, &action, nullptr);
}

// Fits the 1024 x 768 panel into the window: centred sideways, with the spare height above. For
// 1280 x 1024 the x offset is 128 and entry 6 is 256; the visible area then runs from -128 to 1152
// across and from 0 to 1024 upwards, in entries 8 to 11.
void set_panel_geometry(int width, int height) {
    const float x_offset = static_cast<float>(width - 1024) / 2.0f;
    screen_setup[7] = 1.0f;
    screen_setup[5] = x_offset;
    screen_setup[6] = static_cast<float>(height - 768);
    screen_setup[8] = -x_offset;
    screen_setup[9] = 0;
    screen_setup[10] = 1024 + x_offset;
    screen_setup[11] = static_cast<float>(height);
}

// Compares numbers, not text: "1.4.0" reads as 1 and 4 and gives 1, "2.1" gives 1, "1.1" gives 0.
// A text that does not begin with two numbers joined by a dot gives 0.
int version_has_edge_clamp(const std::string& version) {
    int major = 0, minor = 0;
    if (std::sscanf(version.c_str(), "%d.%d", &major, &minor) != 2) return 0;
    return major > 1 || (major == 1 && minor >= 2) ? 1 : 0;
}

// Reads only caps.version and caps.extensions, which the caller must have filled, and overwrites
// the six found flags.
void compute_gl_flags(gl_capabilities& caps) {
    const auto has = [&caps](const char* name) { return caps.extensions.find(name) != std::string::npos ? 1 : 0; };
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    const auto begins = [&caps](const char* prefix) { return caps.version.rfind(prefix, 0) == 0; };
    caps.found_opengl_12 = begins("1.2") || begins("1.3") || begins("1.4") || begins("1.5");
    caps.found_clamp_SGI = has("GL_SGI_texture_edge_clamp") || has("GL_SGIS_texture_edge_clamp");
    caps.found_clamp_ARB = has("GL_ARB_texture_edge_clamp") || has("GL_EXT_texture_edge_clamp");
    caps.found_mul_tex = has("GL_ARB_multitexture");
    caps.found_env_add = has("GL_ARB_texture_env_add") || has("GL_EXT_texture_env_add");
    caps.found_dis_fog = has("GL_NV_fog_distance");
}

// Does not flush; the caller decides when the text must reach the disk.
void write_gl_report(std::ostream& out, const gl_capabilities& caps) {
    out << "OpenGL Situation:\n";
    out << "OpenGL Vendor    :" << caps.vendor << "\n";
    out << "OpenGL Render    :" << caps.renderer << "\n";
    out << "OpenGL Version   :" << caps.version << "\n";
    out << "OpenGL Extensions:" << caps.extensions << "\n";
    out << "found_opengl_12  :" << caps.found_opengl_12 << "\n";
    out << "found_clamp_SGI  :" << caps.found_clamp_SGI << "\n";
    out << "found_clamp_ARB  :" << caps.found_clamp_ARB << "\n";
    out << "found_mul_tex    :" << caps.found_mul_tex << "\n";
    out << "found_env_add    :" << caps.found_env_add << "\n";
    out << "found_dis_fog    :" << caps.found_dis_fog << "\n";
    out << "num_tex_units    :" << caps.tex_units << "\n";
    out << "max_iso_filtering:" << caps.iso_filtering << "\n";
    out << "max texture size :" << caps.texture_size << "\n";
}

// Runs before the resolution preferences are read, so a value that they do not supply keeps its
// default.
void set_display_defaults() {
    screen_setup[0] = 5;
    screen_setup[1] = 1024;
    screen_setup[2] = 768;
    screen_setup[3] = 32;
    screen_setup[4] = 1;
    language = 0;
    key_help_on = 1;
    time_step = 0.02f;
    window_time_step = 0.02f;
}

void MACIBM_startup() {
    install_quit_signals();
    clear_platform_state();
    fill_random_table();

    data_out_file.open(data_out_path, std::ios::out | std::ios::trunc);
    data_out_whole_bytes = 0;
    error_log.open("Error.out", std::ios::out | std::ios::trunc);
    read_stream_index = 0;
    build_folder_table();
    remove_stale_save_files();
    start_worker_threads();

    font_scale = 1.0f;
    fill_constant_tables();
    OGL_fill_colour_table();

    set_display_defaults();

    // May replace the defaults; corrects an unusable size and copies the size into xwin_size.
    io_prefs(PREFS_RESOLUTION, io_read, resolution_prefs_path);
    if (termination_requested) MACIBM_end_run_on_signal();
    set_panel_geometry(xwin_size[0], xwin_size[1]);

    MACIBM_resize_window();
    if (!MACIBM_create_window()) graphics_failure_sequence();
    first_frame = 1;

    std::string sheet_path = bitmaps_folder + "interface.png";
    convert_path(sheet_path);
    std::ifstream sheet(sheet_path, std::ios::binary);
    if (!sheet.good())
        MACIBM_alert(0, "I cannot open the graphics interface file!",
                     "It seems that you have moved Astrelle away from its \"Astrelle Resources\" folder!",
                     "NO! NO! Create a shortcut if you want, but do not move the Astrelle application itself away "
                     "from the \"Astrelle Resources\" folder beside it, in the folder it is started in!",
                     sheet_path, ALERT_FATAL, unit_name, __LINE__);

    report_gl_capabilities();
    set_startup_gl_state();

    OGL_load_sprite_sheet();
    MACIBM_open_window(WINDOW_STARTUP);

    gui_ready = 1;
    quit_flag = 0;
    // A signal during start-up ends the run before any box waits for the player.
    if (termination_requested) MACIBM_end_run_on_signal();

    if (language < 0) {
        language = 0;
        MACIBM_alert(WINDOW_STARTUP, "", "", "", "", ALERT_LANGUAGE, unit_name, __LINE__);
    }
    // The notice's lines, title and button are the language's texts, so they are read first.
    load_language_resources();
    MACIBM_alert(0, text_strings[TEXT_NOTICE_FIRST_LINE], text_strings[TEXT_NOTICE_FIRST_LINE + 1],
                 text_strings[TEXT_NOTICE_FIRST_LINE + 2], text_strings[TEXT_NOTICE_FIRST_LINE + 3],
                 ALERT_NOTICE, unit_name, __LINE__);

    OGL_load_blank_texture();
    sound_volume = 1.0f;

    MACIBM_show_loading("Will init sound.");
    sound_ok = SND_init();
    sound_on = sound_ok;
    MACIBM_show_loading("Will init speech.");
    speech_on = SND_init_speech();
    MACIBM_show_loading("Will init joy.");
    JOY_init();
    MACIBM_show_loading("Will init plugins.");
    MACIBM_show_loading("Starting application.");
    sheet.close();
    if (termination_requested) MACIBM_end_run_on_signal();
}

void MACIBM_startup_finished() {
    if (!termination_requested) run_started = true;
}

void MACIBM_handle_termination() {
    if (!termination_requested) return;
    quit_flag = 1;
    if (fatal_alert_showing()) {
        // A fatal alert saves nothing, and its run did not end well.
        MACIBM_shutdown(0);
        std::exit(1);
    }
    // Inside a modal loop the main loop cannot be reached, so the run ends here, in the same order.
    // A box of the shut-down's own saves ends by itself, and the shut-down goes on.
    if (is_modal_window_id(current_window) && !shutdown_running) MACIBM_end_run_on_signal();
}

int MACIBM_shutting_down() { return shutdown_running ? 1 : 0; }

void MACIBM_end_run_on_signal() { std::exit(MACIBM_shutdown(1) ? 0 : 1); }

int MACIBM_shutdown(int save_preferences) {
    shutdown_running = true;
    stop_worker_threads();
    int saved = 1;
    if (save_preferences == 1 && run_started) {
        saved &= save_preference_file(PREFS_RESOLUTION, resolution_prefs_path);
        saved &= save_preference_file(PREFS_MAIN, main_prefs_path);
    }
    MACIBM_resize_window();
    net_close();
    JOY_close();
    SND_close();
    release_x_window();
    std::cout.flush();
    data_out_file.flush();
    error_log.close();
    return saved;
}
