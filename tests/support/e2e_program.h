// Driving the real program end to end: a private Xvfb server, a fresh working folder holding a
// copy of the build's resource tree, the program started in it, synthetic keys and clicks through
// XTest, screenshots of the whole screen, and the files the program leaves.
#pragma once

#include <sys/types.h>

#include <X11/Xlib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// Polls until the condition holds or the time runs out; true when it held.
bool wait_until(const std::function<bool()>& condition, double seconds, double poll_seconds = 0.05);
// Lets the program run for a while (for pauses the program itself needs, not to wait for a result).
void pause_ms(int ms);
std::string read_text_file(const std::filesystem::path& path);
void write_text_file(const std::filesystem::path& path, const std::string& text);
// A key press event for the key that carries the symbol in the display's layout, with the
// modifier state given (ShiftMask, LockMask, ...), on the root window: for the key mapping.
XKeyEvent key_press_event(Display* display, KeySym symbol, unsigned state);
// A resolution preference file asking for a window of this size (depth 32, key help on), in a
// language (0 English, 5 Korean).
std::string resolution_file_text(int width, int height, int language = 0);

// An Xvfb server of its own, so that tests running side by side do not share the keyboard grab,
// the auto-repeat setting or the pointer.
class XServer {
public:
    explicit XServer(int width = 1280, int height = 1024);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return display_ != nullptr; }
    const std::string& name() const { return name_; }  // ":N"
    Display* display() const { return display_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
    int width_, height_;
};

// A fresh temporary working folder with a copy of the resource tree (resource_root holds
// "Astrelle Resources"); removed afterwards unless ASTRELLE_E2E_KEEP is set.
class RunFolder {
public:
    explicit RunFolder(const std::filesystem::path& resource_root);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path resources() const { return path_ / "Astrelle Resources"; }
    std::filesystem::path resolution_file() const {
        return resources() / "Preferences" / "Astrelle Resolution.prf";
    }
    std::string read(const std::string& relative) const { return read_text_file(path_ / relative); }
    bool exists(const std::string& relative) const { return std::filesystem::exists(path_ / relative); }
    void write(const std::string& relative, const std::string& text) const { write_text_file(path_ / relative, text); }

private:
    std::filesystem::path path_;
};

// What the test sees of the program's X window.
struct WindowInfo {
    Window id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool override_redirect = false;
    bool viewable = false;
};

// An RGB picture of the whole screen.
// How long a start may take: sanitizer builds under a loaded machine start slowly.
inline constexpr double start_timeout = 60;

struct Screenshot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // rows top first
    const unsigned char* pixel(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    // The largest channel value over a rectangle of screen pixels (0 when all black).
    int brightest(int x0, int y0, int x1, int y1) const;
};

// Pixels that differ between two pictures of the same size, within a rectangle, by more than
// `tolerance` steps in some channel.
int changed_pixels(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1, int tolerance = 0);

// The real astrelle binary, run in a folder under a server.
class Program {
public:
    Program(const XServer& server, const RunFolder& folder, std::string binary);
    ~Program();  // a program still running is killed
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // An environment variable the program starts with (set before start).
    void set_environment(const std::string& name, const std::string& value);
    bool start();
    pid_t pid() const { return pid_; }
    bool running();

    // The first viewable override-redirect window on the server.
    std::optional<WindowInfo> wait_for_window(double seconds);
    // Waits until the log "Error.out" holds the text.
    bool wait_for_log(const std::string& text, double seconds);
    // Starts the program and takes it past the start-up notice into the flight: false when a step
    // does not come (the program's output tells which).
    bool start_past_notice();
    // The start-up's screens (the notice, the progress screen) stand on one flat colour, where the
    // flight shows space. The first waits until a start-up screen shows; the second, called after
    // that, until the flight screen has taken its place. Only then has the start-up read the
    // player's settings, so that a quit saves them.
    bool wait_for_start_screen(double seconds);
    bool wait_for_flight(double seconds);
    // Polls until a box (the start's or an alert's) stands in the middle of the screen: lit, with
    // light text on its panel. The picture that showed it (also kept in path), or nothing on time-out.
    std::optional<Screenshot> wait_for_box(const std::filesystem::path& path, double seconds);

    // Keys by X key symbol, through XTest (press and release).
    void key(KeySym symbol);
    // A key pressed and held until key_up, as a player holds the fire key.
    void key_down(KeySym symbol);
    void key_up(KeySym symbol);
    // The pointer to a position in panel units of the flight screen (y up, the 1024 x 768 logical
    // screen centred on the window's bottom edge), and a click of button 1 there.
    void move_to_panel(float x, float y);
    void click_panel(float x, float y);
    // Screen pixel of a panel position.
    void panel_to_screen(float x, float y, int& sx, int& sy) const;

    // The whole screen, through ImageMagick's import; the picture is also kept in path.
    std::optional<Screenshot> screenshot(const std::filesystem::path& path);
    // Polls until two pictures 0.2 s apart differ in fewer than 1 in 200 pixels of the rectangle
    // (a paused flight: only the space dust twinkles); the later picture, or nothing on time-out.
    std::optional<Screenshot> wait_for_still_picture(const std::filesystem::path& path, int x0, int y0, int x1,
                                                     int y1, double seconds = 20);

    void signal(int sig);
    // The raw wait status once the program has ended, or nothing when it is still running.
    std::optional<int> wait_exit(double seconds);
    std::string output() const;  // standard output and standard error of the run
    // The log "Error.out" and the run's output, for a failed check's message.
    std::string diagnostics() const;

private:
    // Polls until the upper right of the logical screen is (or is no longer) the start-up's flat
    // colour.
    bool wait_for_start_background(bool shown, double seconds);

    const XServer& server_;
    const RunFolder& folder_;
    std::string binary_;
    pid_t pid_ = -1;
    std::optional<int> status_;
    int window_width_ = 1024, window_height_ = 768;
    std::vector<std::pair<std::string, std::string>> environment_;
};

}  // namespace e2e
