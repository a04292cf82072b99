// The system side of the frame pacing: the display's refresh rate by XRandR, the absolute sleep
// to a deadline, and the wait on the X connection that ends as soon as input arrives.
#include <poll.h>
#include <time.h>

#include <cerrno>
#include <cmath>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_pacing.h"

namespace {

timespec to_timespec(double seconds) {
    if (!(seconds > 0)) return {0, 0};
    const double whole = std::floor(seconds);
    long nanos = static_cast<long>((seconds - whole) * 1e9);
    if (nanos > 999999999) nanos = 999999999;
    return {static_cast<time_t>(whole), nanos};
}

// The deadline on CLOCK_MONOTONIC, which production's clock reads; any other clock is carried over
// by the difference of two readings.
double monotonic_deadline(double until) {
    if (clock_source == monotonic_clock_seconds) return until;
    return monotonic_clock_seconds() + (until - clock_seconds());
}

void sleep_until(double until) {
    const timespec at = to_timespec(monotonic_deadline(until));
    // A signal cuts the sleep short: the next pass sees what it asked for (a quit, say).
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
}

// The mode of the CRTC that shows the window's top-left corner (the window stands at 0, 0).
double crtc_refresh_rate(Display* d, Window root) {
    int major = 0, minor = 0;
    if (!XRRQueryVersion(d, &major, &minor) || (major == 1 && minor < 2)) return 0;
    XRRScreenResources* res =
        (major > 1 || minor >= 3) ? XRRGetScreenResourcesCurrent(d, root) : XRRGetScreenResources(d, root);
    if (!res) return 0;
    double rate = 0;
    for (int c = 0; c < res->ncrtc && rate == 0; ++c) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(d, res, res->crtcs[c]);
        if (!crtc) continue;
        const bool shows_corner = crtc->mode != None && crtc->x <= 0 && crtc->y <= 0 &&
                                  crtc->x + static_cast<int>(crtc->width) > 0 &&
                                  crtc->y + static_cast<int>(crtc->height) > 0;
        for (int m = 0; shows_corner && m < res->nmode; ++m) {
            const XRRModeInfo& mode = res->modes[m];
            if (mode.id != crtc->mode) continue;
            rate = mode_refresh_rate(mode.dotClock, mode.hTotal, mode.vTotal, (mode.modeFlags & RR_Interlace) != 0,
                                     (mode.modeFlags & RR_DoubleScan) != 0);
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(res);
    return rate;
}

}  // namespace

double display_refresh_rate(void* display) {
    auto* d = static_cast<Display*>(display);
    if (!d) return 0;
    int event_base = 0, error_base = 0;
    if (!XRRQueryExtension(d, &event_base, &error_base)) return 0;
    const Window root = DefaultRootWindow(d);
    double rate = crtc_refresh_rate(d, root);
    if (rate == 0) {
        // The older request tells a whole number of Hz, or 0.
        if (XRRScreenConfiguration* config = XRRGetScreenInfo(d, root)) {
            rate = XRRConfigCurrentRate(config);
            XRRFreeScreenConfigInfo(config);
        }
    }
    return rate;
}

void wait_on_display(double until, bool wake_on_input) {
    auto* display = static_cast<Display*>(x_display_handle());
    if (display) XFlush(display);
    if (!wake_on_input || !display) {
        sleep_until(until);
        return;
    }
    const int fd = ConnectionNumber(display);
    for (;;) {
        // XPending takes in whatever has arrived: an event ends the wait, anything else (a reply,
        // an event of no interest) is read off the connection so that the poll does not spin.
        if (XPending(display) > 0) return;
        const double left = until - clock_seconds();
        if (left <= 0) return;
        pollfd p{fd, POLLIN, 0};
        const timespec timeout = to_timespec(left);
        const int ready = ppoll(&p, 1, &timeout, nullptr);
        if (ready == 0) return;  // the deadline
        if (ready < 0) {
            if (errno != EINTR) sleep_until(until);
            return;  // a signal: the next pass sees it
        }
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            // Xlib reports a lost connection on its next call; until then, no spinning.
            sleep_until(until);
            return;
        }
    }
}
