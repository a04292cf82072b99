// Shared state of the platform layer: window, frame loop, clock, mouse and keys.
// Owned by the platform layer (hl_mnw_*.cpp); other units read it.
#pragma once

#include <array>
#include <fstream>
#include <string>

#include "Common/GenC/capacities.h"

// Window ids: -1 start-up, 0 flight screen, 1..7 in-screen windows,
// 996 alert, 997 question box, 998 open dialog, 999 save dialog.
inline constexpr int WINDOW_STARTUP = -1;
inline constexpr int WINDOW_FLIGHT = 0;
inline constexpr int WINDOW_ALERT = 996;
inline constexpr int WINDOW_QUESTION = 997;
inline constexpr int WINDOW_OPEN = 998;
inline constexpr int WINDOW_SAVE = 999;

extern int current_window;
extern int quit_flag;
extern int gui_ready;

// ---- Frame loop, clock and time step -----------------------------------------------------------
inline constexpr int timer_count = 9;
// Periods of the one-pass timer flags, in index order (seconds).
inline constexpr std::array<double, timer_count> timer_periods = {10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.025};
inline constexpr float time_step_min = 0.001f;
inline constexpr float time_step_max = 0.08f;
inline constexpr float window_time_step_min = 0.0001f;
inline constexpr float window_time_step_max = 9999.9f;

extern double clock_start;
extern int clock_started;
extern double real_time;  // seconds since the first drawing pass
extern int timer_flags[timer_count];
extern double timer_last[timer_count];
extern float time_step;         // simulated seconds per flight frame
extern float window_time_step;  // the same for frames of other in-screen windows
extern double sim_time;         // seconds of simulated flight
// The flight is paused: the simulated clock and every ship stand still while the scene is drawn.
extern int sim_paused;
extern float time_ratio;        // last measured real frame time over time_step, 0.5..1.5
extern double step_mark[2];     // [0] flight screen, [1] other windows
extern int step_frame_count[2];
extern int first_frame;
extern int drawing_enabled;
extern int slow_start;
extern float pulse_level;
extern int profile_frames;

// Per-pass mouse and key state (cleared at the start of every pass), and what is kept across passes.
extern int mouse_clicked;
// A button went down in this pass, even when a menu or a window switch has taken the click since.
extern int mouse_pressed;
extern int mouse_released;
extern int mouse_held;
extern int return_pressed;
extern double mouse_active_time;
extern float mouse_pos[2];       // panel units relative to the current in-screen window, y up
extern float mouse_prev_pos[2];  // position of the previous pass (starts at 999, 999)
// Hover help of the widget under the mouse: emptied at the start of every pass, set by widgets.
extern std::string help_text;

// The clock: a monotonic reading in seconds (only differences mean anything). Tests replace the
// source to drive the frame timing; production reads CLOCK_MONOTONIC.
double clock_seconds();
using clock_source_fn = double (*)();
extern clock_source_fn clock_source;
double monotonic_clock_seconds();

void MACIBM_run_frame();
// Steps of one pass, in the order the pass runs them (exposed so that tests can drive the timing):
// raise the timer flags due by the previous pass's real_time;
void raise_timer_flags();
// read the clock, adapt both time steps, keep the mouse state, pulse the colours, test the start speed.
void frame_timing_pass();
// One adaptation of a time step over the last ten passes: NaN-safe, clamped to lo..hi; returns
// the clamped ratio used.
float adapt_time_step(float& step, double now, double mark, float lo, float hi);

// ---- X window, GLX context and events ---------------------------------------------------------
// Window width, height, colour depth and resize switch, from screen_setup words 1..4.
extern int xwin_size[4];
// screen_setup: word 0 texture option, 1..4 window width, height, depth, resize switch, 5 panel
// x offset, 6 panel y offset, 7 scale, 8..11 visible rectangle left, bottom, right, top.
extern float screen_setup[12];
// Window rectangle of the current in-screen window (x offset, y offset, width, height).
extern float window_rect[4];

int MACIBM_create_window();
int MACIBM_resize_window();
// Shut-down's X part: auto-repeat back on, keyboard released, context and window destroyed.
void release_x_window();
// Takes one event that is already off the queue (void* so that this header needs no Xlib).
void MACIBM_handle_xevent(void* xevent);
// Handle of the X side for the drawing code: display (Display*), window (Window) and whether it exists.
// Which swap-interval request a GLX extension string offers (the EXT one is preferred).
enum { SWAP_CONTROL_NONE = 0, SWAP_CONTROL_EXT = 1, SWAP_CONTROL_MESA = 2 };
int swap_control_kind(const char* glx_extensions);

void* x_display_handle();
unsigned long x_window_handle();

// ---- Key-symbol mapping and typed text --------------------------------------------------------
inline constexpr int KEY_NONE = -9999;
inline constexpr int KEY_SHIFT = -999;
inline constexpr int KEY_RETURN = 0x2400;
inline constexpr int KEY_TAB = 0x3000;
inline constexpr int KEY_BACKSPACE = 0x752F;
inline constexpr int KEY_LEFT = 0x7B00;
inline constexpr int KEY_RIGHT = 0x7C00;
inline constexpr int KEY_DOWN = 0x7D00;
inline constexpr int KEY_UP = 0x7E00;
inline constexpr unsigned char no_char = 0xF1;
// Key kinds of the key hook: 0 a character, 1 a special code, 4 a function key.
inline constexpr int KEY_KIND_CHAR = 0;
inline constexpr int KEY_KIND_SPECIAL = 1;
inline constexpr int KEY_KIND_FUNCTION = 4;

extern char typed_text[capacity::text_buffer];
extern int active_text_field;

struct key_mapping {
    bool function_key;   // F1..F9, F11, F12, Insert: only the key hook sees them
    int code;            // KEY_* or KEY_NONE
    unsigned char character;
    // The character came from the keyboard layout (not from the symbol's name): the key hook then
    // gets a letter in lower case, whatever Shift or Caps Lock say, while the typed text keeps it.
    bool from_layout = false;
};
// What a key-symbol name gives (null name: no code, no character).
key_mapping map_key_name(const char* name);
// One key press from its X event (an XKeyEvent*), the way in for every key the window gets: a
// printable key gives the character that the active layout produces for the modifiers held (Shift,
// Caps Lock, AltGr); other keys (arrows, Tab, Return, BackSpace, function keys) go by the name of
// their first column's symbol (map_key_name); a modifier key alone types nothing; keypad Enter gives
// a carriage return.
void MACIBM_handle_key(void* key_event);
// What that press maps to (the same rules, without acting on it).
key_mapping map_key_event(void* key_event);
// The same from the key-symbol name (null when the symbol has no name: nothing happens).
void handle_key_name(const char* name);
// One key release from its X event (an XKeyEvent*): an arrow key is no longer held.
void MACIBM_handle_key_release_event(void* key_event);
// The arrow keys held down since an earlier pass than the one of their press, written to `codes`
// (KEY_LEFT .. KEY_UP); returns how many. Auto-repeat is off, so a held key sends one press: the
// press itself acts through the key hook, and the callers of this act for the frames after it.
int held_arrow_keys(int codes[4]);
// 1 while any arrow key is down (a held one acts on every pass).
int arrow_key_down();
// Where key presses and Return clicks go; tests point these elsewhere.
extern void (*key_hook)(int key_kind, int key);
extern void (*return_click_hook)(int return_key);

// ---- Start-up and shut-down -------------------------------------------------------------------
extern std::ofstream error_log;      // "Error.out"
extern std::ofstream data_out_file;  // "Data.out"
extern std::string data_out_path;    // where start-up opens it ("Data.out"; tests point it elsewhere)
extern std::streamoff data_out_whole_bytes;  // its length after the last whole line written
extern int language;
extern int key_help_on;
extern int max_texture_size;  // GL_MAX_TEXTURE_SIZE, for the log

void MACIBM_startup();
// The window size, depth, language, key help and time steps of a first run.
void set_display_defaults();
// Stops, saves both preference files when asked (save 1) and the run has started, and closes.
// 1 when every file it was to write was written; a file that was not is said on standard output
// and in "Error.out".
int MACIBM_shutdown(int save_preferences);
// 1 from the start of MACIBM_shutdown on.
int MACIBM_shutting_down();
// Called once the application's start-up has brought the first flight up: from then on a quit
// saves the preference files. A quit asked for before (a signal during start-up) saves neither,
// so both stay as they were.
void MACIBM_startup_finished();
// A signal was received: sets the quit flag, and inside a modal loop (where the main loop cannot
// be reached) ends the run at once. Called by every pass of the frame loop.
void MACIBM_handle_termination();
// Shuts down saving what the run has read, and exits: 0, or 1 when a preference file could not be
// written.
[[noreturn]] void MACIBM_end_run_on_signal();
// Panel geometry from the window size: scale 1, x offset (W - 1024) / 2, y offset H - 768, and the
// visible rectangle.
void set_panel_geometry(int width, int height);
// The OpenGL capability report written to "Error.out", from the driver's strings and numbers.
struct gl_capabilities {
    std::string vendor, renderer, version, extensions;
    int found_opengl_12 = 0, found_clamp_SGI = 0, found_clamp_ARB = 0, found_mul_tex = 0, found_env_add = 0,
        found_dis_fog = 0;
    int tex_units = 0;
    float iso_filtering = 0;
    int texture_size = 0;
};
// Fills the flags from the version and extension strings.
void compute_gl_flags(gl_capabilities& caps);
// Edge clamping is core from OpenGL 1.2 on, so any later version has it without the extension.
int version_has_edge_clamp(const std::string& version);
void write_gl_report(std::ostream& out, const gl_capabilities& caps);
// SIGTERM, SIGINT and SIGHUP end the run as a quit does: the loop stops and shuts down in order.
void install_quit_signals();
extern volatile int termination_requested;
// 1 while the box of a fatal alert is shown: the run then ends without saving, whatever happens.
int fatal_alert_showing();
