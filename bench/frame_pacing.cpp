// Frame pacing: starts the real program under an Xvfb of its own, twice (paced, then with
// ASTRELLE_UNPACED=1 as the program ran before pacing), and on each screen reads the program's
// processor time from /proc over a stretch of seconds and counts the frames the display shows
// (XDamage reports on the program's window). It prints each screen's figures beside the unpaced
// run's, and the targets: the start-up notice and a paused flight at most 0.1 core, the flight in
// the cockpit view at most 60 frames a second on at most half of the unpaced processor time.
//
//   frame_pacing [seconds per screen, default 5]
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e_program.h"

namespace {

using clock_type = std::chrono::steady_clock;

struct figures {
    double cores = -1;
    double frames_per_second = -1;
};

// utime + stime of all the process's threads, in seconds.
double processor_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold blanks: the fields count from the closing parenthesis.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Counts what the display shows of one window: every damage the program's drawing leaves on it.
class FrameCounter {
public:
    FrameCounter(Display* d, Window w) : display_(d) {
        int error_base = 0;
        if (!XDamageQueryExtension(d, &event_base_, &error_base)) return;
        damage_ = XDamageCreate(d, w, XDamageReportRawRectangles);
        XSync(d, False);
    }
    ~FrameCounter() {
        if (damage_) XDamageDestroy(display_, damage_);
    }
    bool ok() const { return damage_ != 0; }

    // Frames shown over `seconds`: a swap copies the back buffer to the window in one request, so
    // each damage notice that is not followed by more of the same request is a frame.
    int count(double seconds) {
        drain(false);
        int frames = 0;
        const auto end = clock_type::now() + std::chrono::duration<double>(seconds);
        while (clock_type::now() < end) {
            frames += drain(true);
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            poll(&p, 1, 5);
        }
        return frames;
    }

private:
    int drain(bool counting) {
        int frames = 0;
        while (XPending(display_) > 0) {
            XEvent e;
            XNextEvent(display_, &e);
            if (e.type != event_base_ + XDamageNotify) continue;
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(e);
            if (counting && !notify.more) ++frames;
        }
        return frames;
    }

    Display* display_;
    int event_base_ = 0;
    Damage damage_ = 0;
};

struct screen_figures {
    figures notice, flight, paused_key_list, paused;
};

figures measure(e2e::Program& program, FrameCounter& frames, double seconds) {
    figures f;
    const double before = processor_seconds(program.pid());
    const auto start = clock_type::now();
    const int shown = frames.count(seconds);
    const double elapsed = std::chrono::duration<double>(clock_type::now() - start).count();
    const double after = processor_seconds(program.pid());
    if (before < 0 || after < 0 || !program.running()) return f;
    f.cores = (after - before) / elapsed;
    f.frames_per_second = shown / elapsed;
    return f;
}

bool run(bool paced, double seconds, screen_figures& out) {
    e2e::XServer server(1024, 768);
    if (!server.ok()) {
        std::fprintf(stderr, "no Xvfb\n");
        return false;
    }
    e2e::RunFolder folder(ASTRELLE_RES_ROOT);
    e2e::Program program(server, folder, ASTRELLE_BINARY);
    if (!paced) program.set_environment("ASTRELLE_UNPACED", "1");
    if (!program.start() || !program.wait_for_log("max texture size :", e2e::start_timeout)) {
        std::fprintf(stderr, "the program did not start:\n%s\n", program.output().c_str());
        return false;
    }
    const auto window = program.wait_for_window(10);
    if (!window) {
        std::fprintf(stderr, "no window\n");
        return false;
    }
    FrameCounter frames(server.display(), window->id);
    if (!frames.ok()) {
        std::fprintf(stderr, "the server has no DAMAGE extension\n");
        return false;
    }
    const std::string log_start = folder.read("Error.out");
    e2e::pause_ms(1500);  // the notice has come up
    out.notice = measure(program, frames, seconds);

    program.key(XK_Return);
    if (!program.wait_for_log("lowest free text index=", 30)) {
        std::fprintf(stderr, "the notice did not go\n");
        return false;
    }
    e2e::pause_ms(1000);
    out.flight = measure(program, frames, seconds);

    program.key(XK_p);
    e2e::pause_ms(1000);
    out.paused_key_list = measure(program, frames, seconds);
    program.key(XK_Tab);
    e2e::pause_ms(1000);
    out.paused = measure(program, frames, seconds);

    std::istringstream log(folder.read("Error.out"));
    for (std::string line; std::getline(log, line);)
        if (line.rfind("Frame pacing", 0) == 0) std::printf("  %s run: %s\n", paced ? "paced" : "unpaced", line.c_str());
    program.signal(SIGTERM);
    program.wait_exit(10);
    return true;
}

void row(const char* name, const figures& paced, const figures& unpaced) {
    std::printf("  %-28s %7.3f %9.1f   %7.3f %9.1f\n", name, paced.cores, paced.frames_per_second, unpaced.cores,
                unpaced.frames_per_second);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    if (!(seconds > 0)) {
        std::fprintf(stderr, "usage: %s [seconds per screen]\n", argv[0]);
        return 2;
    }
    screen_figures paced, unpaced;
    if (!run(true, seconds, paced) || !run(false, seconds, unpaced)) return 1;

    std::printf("\nThe program under Xvfb at 1024 x 768, %.1f s per screen (cores: processor seconds per second)\n",
                seconds);
    std::printf("  %-28s %7s %9s   %7s %9s\n", "screen", "paced", "frames/s", "unpaced", "frames/s");
    row("start-up notice", paced.notice, unpaced.notice);
    row("flight, cockpit view", paced.flight, unpaced.flight);
    row("paused, key list shown", paced.paused_key_list, unpaced.paused_key_list);
    row("paused, key list hidden", paced.paused, unpaced.paused);

    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf("\nTargets:\n");
    std::printf("  start-up notice at most 0.1 core:                        %s\n", verdict(paced.notice.cores <= 0.1));
    std::printf("  paused flight, key list shown or hidden, at most 0.1 core: %s\n",
                verdict(paced.paused.cores <= 0.1 && paced.paused_key_list.cores <= 0.1));
    std::printf("  flight at most 60 frames a second:                       %s\n",
                verdict(paced.flight.frames_per_second <= 60.5));
    std::printf("  flight on at most half the unpaced processor time:       %s\n",
                verdict(paced.flight.cores <= unpaced.flight.cores / 2));
    return 0;
}
