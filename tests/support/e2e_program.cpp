/*
 * Runs the program as a child process on its own Xvfb display, drives it with synthetic keys and
 * clicks, and watches it from outside through its windows, its log and screenshots. An XServer and
 * a RunFolder are made first; Program::start then launches the binary inside that folder with
 * DISPLAY naming that server. wait_for_window records the window size on which panel_to_screen
 * depends, so it has to succeed before clicks or picture checks in panel units. The waits are
 * polls with a deadline, and several also end early when the program dies. The exit status can be
 * collected from the system once, so running and wait_exit both store it in status_.
 */
#include "e2e_program.h"

#include "e2e_menus.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>
#include <algorithm>

namespace fs = std::filesystem;

namespace e2e {
namespace {
// A steady clock, so that a change of the wall clock cannot stretch or cut a deadline.
double now_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Xlib's default handler ends the process on a protocol error. A window can vanish between being
// listed and being queried, so errors are dropped here and the callers go by the return values.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

// Waits for a child without blocking forever; the status when it ended.
std::optional<int> reap(pid_t pid, double seconds) {
    const double end = now_seconds() + seconds;
    // The test comes after the first poll, so a limit of 0 seconds still checks once, which
    // Program::running relies on. The result is the raw wait status, to be read with WIFEXITED and
    // its kin. A child that is still alive and a failed waitpid both give nullopt.
    do {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return status;
        if (r < 0) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (now_seconds() < end);
    return std::nullopt;
}
}  // namespace

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The condition is tested before the deadline, so it runs at least once even for 0 seconds, and
// once more after the last sleep. It is not interrupted, so a slow condition can overrun the
// limit.
bool wait_until(const std::function<bool()>& condition, double seconds, double poll_seconds) {
    const double end = now_seconds() + seconds;
    while (true) {
        if (condition()) return true;
        if (now_seconds() >= end) return false;
        std::this_thread::sleep_for(std::chrono::duration<double>(poll_seconds));
    }
}

// A file that does not exist yet reads as an empty string, which lets the log be polled before the
// program has created it.
std::string read_text_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

XKeyEvent key_press_event(Display* display, KeySym symbol, unsigned state) {
    XKeyEvent e{};
    e.type = KeyPress;
    e.display = display;
    e.window = DefaultRootWindow(display);
    e.root = e.window;
    // The keycode comes from this display's keyboard map and is 0 when no key carries the symbol.
    e.keycode = XKeysymToKeycode(display, symbol);
    e.state = state;
    e.same_screen = True;
    return e;
}

std::string resolution_file_text(int width, int height, int language) {
    char values[200];
    // Fixed-width fields without separators: six of 6 characters and two of 12, 60 in all. A width
    // of 1024 is written as two spaces and "1024"; a six-digit number would touch the field before
    // it.
    std::snprintf(values, sizeof values, "%6d%6d%6d%6d%6d%6d%12.6f%12.6f", width, height, 32, 1, language, 1, 0.02,
                  0.02);
    return std::string("I\n760 version\n") + values;
}

// ---- XServer -----------------------------------------------------------------------------------
XServer::XServer(int width, int height) : width_(width), height_(height) {
    // The pipe carries the display number back: with -displayfd the server picks a free number
    // itself, so tests running side by side do not compete for one.
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        const int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) dup2(null_fd, 2);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const std::string fd_text = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // _exit rather than exit, so that a child whose exec failed does not run the parent's exit
        // handlers or flush its copied stdio buffers.
        _exit(127);
    }
    // The parent must drop its copy of the write end. Otherwise the read loop below would see no
    // end of file if Xvfb died before writing, and would block forever.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        return;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    // The pipe closed without a number, so there is no display to open. pid_ is set all the same,
    // and the destructor still collects the child.
    if (number.empty()) return;
    name_ = ":" + number;
    XSetErrorHandler(ignore_x_errors);
    display_ = XOpenDisplay(name_.c_str());
}

XServer::~XServer() {
    if (display_) XCloseDisplay(display_);
    if (pid_ > 0) {
        // SIGTERM lets Xvfb remove its lock file and socket; SIGKILL follows when it has not ended
        // within 5 seconds.
        kill(pid_, SIGTERM);
        if (!reap(pid_, 5)) {
            kill(pid_, SIGKILL);
            reap(pid_, 5);
        }
    }
}

// ---- RunFolder ---------------------------------------------------------------------------------
RunFolder::RunFolder(const fs::path& resource_root) {
    std::string pattern = (fs::temp_directory_path() / "astrelle-e2e-XXXXXX").string();
    // mkdtemp replaces the X's in place, hence the writable buffer. On failure path_ is not set,
    // and the destructor has nothing to remove.
    if (!mkdtemp(pattern.data())) return;
    path_ = pattern;
    fs::copy(resource_root / "Astrelle Resources", resources(), fs::copy_options::recursive);
}

RunFolder::~RunFolder() {
    // The variable's presence is enough, even with an empty value, to keep the folder for
    // inspection.
    if (path_.empty() || std::getenv("ASTRELLE_E2E_KEEP")) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

// ---- Screenshot --------------------------------------------------------------------------------
int changed_pixels(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1, int tolerance) {
    // The rectangle excludes x1 and y1 and is not clamped, so it must lie within both pictures. A
    // pixel counts once, however many of its channels differ: with a tolerance of 10, 120 against
    // 130 is unchanged and 120 against 131 is changed.
    int changed = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = a.pixel(x, y);
            const unsigned char* q = b.pixel(x, y);
            bool differs = false;
            for (int c = 0; c < 3; ++c) differs = differs || std::abs(p[c] - q[c]) > tolerance;
            changed += differs ? 1 : 0;
        }
    return changed;
}

int Screenshot::brightest(int x0, int y0, int x1, int y1) const {
    // The rectangle is clamped to the picture, and an empty one gives 0. The result is the highest
    // single channel, so pure blue at 255 ranks with white.
    int best = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
            const unsigned char* p = pixel(x, y);
            best = std::max({best, static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2])});
        }
    return best;
}

// ---- Program -----------------------------------------------------------------------------------
Program::Program(const XServer& server, const RunFolder& folder, std::string binary)
    : server_(server), folder_(folder), binary_(std::move(binary)) {}

Program::~Program() {
    // Once the child has been reaped its pid may belong to another process, so a stored status
    // rules out the kill.
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        reap(pid_, 5);
    }
}

void Program::set_environment(const std::string& name, const std::string& value) {
    // Takes effect at the next start. The entries are applied in order, after DISPLAY and with
    // overwriting, so a later entry wins and one named DISPLAY replaces the server's.
    environment_.emplace_back(name, value);
}

bool Program::start() {
    std::fflush(stdout);
    pid_ = fork();
    if (pid_ == 0) {
        // Changing folder first puts program_output.txt in the run folder. A relative binary path
        // would be looked up there too.
        if (chdir(folder_.path().c_str()) != 0) _exit(126);
        setenv("DISPLAY", server_.name().c_str(), 1);
        for (const auto& [name, value] : environment_) setenv(name.c_str(), value.c_str(), 1);
        const int out = open("program_output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execl(binary_.c_str(), binary_.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // True means that the fork worked. A failed chdir or exec shows up afterwards as exit code 126
    // or 127.
    return pid_ > 0;
}

bool Program::running() {
    if (pid_ <= 0 || status_) return false;
    if (auto s = reap(pid_, 0)) {
        status_ = s;
        return false;
    }
    return true;
}

std::optional<WindowInfo> Program::wait_for_window(double seconds) {
    std::optional<WindowInfo> found;
    Display* d = server_.display();
    wait_until(
        [&] {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return false;
            for (unsigned int i = 0; i < count && !found; ++i) {
                XWindowAttributes a{};
                if (!XGetWindowAttributes(d, children[i], &a)) continue;
                // Takes the first top-level window that is mapped, can be drawn in and bypasses
                // the window manager.
                if (a.override_redirect && a.map_state == IsViewable && a.c_class == InputOutput) {
                    found = WindowInfo{children[i], a.x, a.y, a.width, a.height, true, true};
                }
            }
            if (children) XFree(children);
            // A dead program ends the wait at once; found is then still empty, so the caller gets
            // nullopt without sitting out the limit.
            return found.has_value() || !running();
        },
        seconds);
    if (found) {
        window_width_ = found->width;
        window_height_ = found->height;
    }
    return found;
}

bool Program::start_past_notice() {
    // The window has to be found before the start screen is awaited, because the background check
    // converts panel units with the window's size.
    if (!start() || !wait_for_log("max texture size :", start_timeout) || !wait_for_window(10) ||
        !wait_for_start_screen(start_timeout))
        return false;
    key(XK_Return);  // the start-up notice
    return wait_for_flight(start_timeout);
}

bool Program::wait_for_start_screen(double seconds) { return wait_for_start_background(true, seconds); }

bool Program::wait_for_flight(double seconds) { return wait_for_start_background(false, seconds); }

std::optional<Screenshot> Program::wait_for_box(const fs::path& path, double seconds) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Panel y runs upwards and screen y downwards, so the box's top gives the smaller y0. In a
    // 1024 x 768 window the box spans (312, 274) to (712, 494), and the search below covers x 322
    // to 702 and y 304 to 454.
    panel_to_screen(box_left, box_top, x0, y0);
    panel_to_screen(box_right, box_bottom, x1, y1);
    std::optional<Screenshot> shot;
    const bool shown = wait_until(
        [&] {
            shot = screenshot(path);
            return shot && shot->brightest(x0 + 10, y0 + 30, x1 - 10, y1 - 40) > 150;
        },
        seconds, 0.3);
    if (!shown) return std::nullopt;
    return shot;
}

bool Program::wait_for_start_background(bool shown, double seconds) {
    // A patch clear of the boxes and the progress panel.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    panel_to_screen(700, 740, x0, y0);
    panel_to_screen(1000, 600, x1, y1);
    const fs::path picture = folder_.path() / "start_screen.ppm";
    const auto start_background = [&](const Screenshot& shot) {
        if (x1 > shot.width || y1 > shot.height) return false;
        const unsigned char* first = shot.pixel(x0, y0);
        if (first[0] + first[1] + first[2] < 20) return false;  // space, or nothing drawn yet
        int same = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) same += std::memcmp(shot.pixel(x, y), first, 3) == 0;
        // Nine tenths of the patch must match its first pixel exactly. At 1024 x 768 the patch is
        // 300 x 140, so 37800 of its 42000 pixels have to agree.
        return same >= (x1 - x0) * (y1 - y0) * 9 / 10;
    };
    return wait_until(
               [&] {
                   // A dead program stops the polling with true, and the running() after the wait
                   // turns that into a failure.
                   if (!running()) return true;
                   const auto shot = screenshot(picture);
                   return shot && start_background(*shot) == shown;
               },
               seconds, 0.2) &&
           running();
}

bool Program::wait_for_log(const std::string& text, double seconds) {
    // The wait also ends when the program exits, so the log is read again to decide the result. A
    // line written just before the exit still counts.
    return wait_until([&] { return folder_.read("Error.out").find(text) != std::string::npos || !running(); },
                      seconds) &&
           folder_.read("Error.out").find(text) != std::string::npos;
}

void Program::key(KeySym symbol) {
    Display* d = server_.display();
    const KeyCode code = XKeysymToKeycode(d, symbol);
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    XFlush(d);
}

void Program::key_down(KeySym symbol) {
    Display* d = server_.display();
    // The server holds the key down until key_up releases it.
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, symbol), True, 0);
    XFlush(d);
}

void Program::key_up(KeySym symbol) {
    Display* d = server_.display();
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, symbol), False, 0);
    XFlush(d);
}

void Program::panel_to_screen(float x, float y, int& sx, int& sy) const {
    // The 1024-unit panel is centred across the window and measured from its bottom edge: in a
    // 1280 x 800 window, panel (100, 50) becomes screen (228, 750). The window's own position is
    // not added, so the mapping assumes a window at the screen's origin.
    sx = static_cast<int>(x + static_cast<float>(window_width_ - 1024) / 2.0f);
    sy = static_cast<int>(static_cast<float>(window_height_) - y);
}

void Program::move_to_panel(float x, float y) {
    int sx = 0, sy = 0;
    panel_to_screen(x, y, sx, sy);
    Display* d = server_.display();
    XTestFakeMotionEvent(d, DefaultScreen(d), sx, sy, 0);
    XFlush(d);
}

void Program::click_panel(float x, float y) {
    // A button event carries no position, so the pointer has to be moved first.
    move_to_panel(x, y);
    Display* d = server_.display();
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
    XFlush(d);
}

std::optional<Screenshot> Program::screenshot(const fs::path& path) {
    // PPM keeps the picture easy to read back here.
    fs::path ppm = path;
    // The picture is stored under the .ppm extension whatever the caller asked for. The path goes
    // into single quotes in a shell command, so it must not contain one itself.
    ppm.replace_extension(".ppm");
    const std::string command =
        "import -display " + server_.name() + " -window root -depth 8 '" + ppm.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, max_value = 0;
    in >> magic >> width >> height >> max_value;
    // One whitespace byte separates the header from the pixels. Exactly one is dropped, because
    // the first pixel bytes may themselves have whitespace values.
    in.get();
    if (magic != "P6" || width <= 0 || height <= 0 || max_value != 255) return std::nullopt;
    Screenshot shot;
    shot.width = width;
    shot.height = height;
    shot.rgb.resize(static_cast<size_t>(width) * height * 3);
    in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
    // Fewer bytes than the header promises make the read fail, so a truncated picture is not
    // returned.
    if (!in) return std::nullopt;
    return shot;
}

std::optional<Screenshot> Program::wait_for_still_picture(const fs::path& path, int x0, int y0, int x1, int y1,
                                                          double seconds) {
    std::optional<Screenshot> later;
    fs::path earlier_path = path;
    earlier_path.replace_filename(path.stem().string() + "_earlier.ppm");
    const bool still = wait_until(
        [&] {
            const auto earlier = screenshot(earlier_path);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            later = screenshot(path);
            // Still means that fewer than one pixel in 200 changed over the pause: for a 200 x 100
            // area, at most 99. The area needs at least 200 pixels, since the limit is otherwise 0
            // and no count is below it.
            return earlier && later && changed_pixels(*earlier, *later, x0, y0, x1, y1) < (x1 - x0) * (y1 - y0) / 200;
        },
        seconds, 0.2);
    if (!still) return std::nullopt;
    return later;
}

void Program::signal(int sig) {
    if (pid_ > 0 && !status_) kill(pid_, sig);
}

std::optional<int> Program::wait_exit(double seconds) {
    // A stored status is returned again on later calls. After a timeout status_ stays empty, so
    // the wait can be repeated.
    if (status_) return status_;
    if (pid_ <= 0) return std::nullopt;
    status_ = reap(pid_, seconds);
    return status_;
}

std::string Program::output() const { return folder_.read("program_output.txt"); }

std::string Program::diagnostics() const {
    return "\nError.out:\n" + folder_.read("Error.out") + "\noutput:\n" + output();
}

}  // namespace e2e
