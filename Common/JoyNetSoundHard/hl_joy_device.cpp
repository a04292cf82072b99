// The Linux joystick devices: opening js0..js3, reading their 8-byte event records without
// blocking, closing them. Kept apart from the rest of the module because the driver's header
// brings the kernel's key names, which clash with the program's own.
#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Common/GenC/hl_mnw_pacing.h"
#include "Common/JoyNetSoundHard/hl_joy.h"

int joy_initialised = 0;
int joy_count = 0;
std::array<int, joystick_devices> joy_fds = {-1, -1, -1, -1};
std::array<int, joystick_devices> joy_axes{};
std::array<int, joystick_devices> joy_buttons{};
std::string joy_device_base = "/dev/input/js";

namespace {

// Opens device n; -1 (with errno set) when it cannot be opened. The driver never needs writes, so
// a device that is readable only still serves.
int open_device(const char* path) {
    int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EPERM)) fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return fd;
}

// Reads device d's queued records; false when a read failed for a reason other than an empty
// queue, which disables every joystick for the rest of the run.
bool drain_device(int d, int axis_base, int button_base) {
    const int fd = joy_fds[static_cast<std::size_t>(d)];
    for (;;) {
        js_event e{};
        const ssize_t got = read(fd, &e, sizeof e);
        if (got == static_cast<ssize_t>(sizeof e)) {
            // The stick's values and the functions of its buttons show on screen.
            request_redraw();
            if (e.type & JS_EVENT_BUTTON) {
                const int b = std::clamp(button_base + e.number, 0, joystick_buttons - 1);
                button_now[static_cast<std::size_t>(b)] = e.value != 0 ? 1 : 0;
            } else {
                const int a = std::clamp(axis_base + e.number, 0, capacity::joystick_axes - 1);
                axis_value[static_cast<std::size_t>(a)] = static_cast<float>(e.value);
            }
            continue;
        }
        if (got >= 0) return true;  // the queue is empty (or a writer left a part record)
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

}  // namespace

int JOY_add_device(int fd, int axes, int buttons) {
    if (joy_count >= joystick_devices) return 0;
    const auto n = static_cast<std::size_t>(joy_count);
    joy_fds[n] = fd;
    joy_axes[n] = std::max(0, axes);
    joy_buttons[n] = std::max(0, buttons);
    ++joy_count;
    return 1;
}

void JOY_init() {
    JOY_close();  // a second scan starts from a closed table
    joy_initialised = 1;
    button_now.fill(0);
    button_prev.fill(0);
    joy_count = 0;
    for (int n = 0; n < joystick_devices; ++n) {
        const std::string path = joy_device_base + static_cast<char>('0' + n);
        std::printf("hl_joy: Looking for joystick on %s...\n", path.c_str());
        const int fd = open_device(path.c_str());
        if (fd < 0) {
            const int error = errno;
            std::printf("hl_joy: No joystick on %s (errno %d); I'm giving up.\n", path.c_str(), error);
            break;
        }
        int version = 0x800;  // what a driver too old to answer is taken to be
        ioctl(fd, JSIOCGVERSION, &version);
        if (version <= 0xFFFF) {
            std::printf("hl_joy: Your joydev version is TOO OLD! I need at least version 1.0.0, but I found "
                        "%d.%d.%d; I'm giving up.\n",
                        (version >> 16) & 0xFF, (version >> 8) & 0xFF, version & 0xFF);
            close(fd);
            break;
        }
        char name[512];
        std::strcpy(name, "Unknown");
        ioctl(fd, JSIOCGNAME(sizeof name), name);
        name[sizeof name - 1] = '\0';
        // The driver writes one byte for each count.
        std::uint8_t axes = 0, buttons = 0;
        ioctl(fd, JSIOCGAXES, &axes);
        ioctl(fd, JSIOCGBUTTONS, &buttons);
        std::printf("hl_joy: Found joystick %s on device %s\n", name, path.c_str());
        if (!JOY_add_device(fd, axes, buttons)) close(fd);
    }
    std::fflush(stdout);
}

// Every descriptor that was opened, also those of devices a read error has disabled.
void JOY_close() {
    for (int& fd : joy_fds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    joy_count = 0;
}

// Every usable device in turn; a read error other than an empty queue disables them all.
void JOY_read_events() {
    int axis_base = 0, button_base = 0;
    for (int d = 0; d < joy_count; ++d) {
        if (!drain_device(d, axis_base, button_base)) {
            joy_count = 0;
            return;
        }
        axis_base += joy_axes[static_cast<std::size_t>(d)];
        button_base += joy_buttons[static_cast<std::size_t>(d)];
    }
}
