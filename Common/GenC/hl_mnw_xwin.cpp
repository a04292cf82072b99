// The program's one X window: undecorated, at the top-left corner, with a double-buffered GLX
// context and the keyboard grabbed; and the handler of the X events the frame loop takes.
#include <cstdio>
#include <cstring>

#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_pacing.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/JoyNetSoundHard/hl_joy.h"

int xwin_size[4] = {1024, 768, 32, 1};
float screen_setup[12] = {};

namespace {
Display* x_display = nullptr;
XVisualInfo* x_visual = nullptr;
GLXContext x_context = nullptr;
Window x_window = 0;
bool first_event_handled = false;

// Every event bit Xlib defines: the first event after mapping is taken whatever it is.
constexpr long all_event_bits = (1L << 25) - 1;

void set_mouse_position(int win_x, int win_y) {
    const float scale = screen_setup[7] > 0 ? screen_setup[7] : 1.0f;
    mouse_pos[0] = static_cast<float>(win_x) / scale - window_rect[0] - screen_setup[5];
    mouse_pos[1] = static_cast<float>(xwin_size[1] - win_y) / scale - window_rect[1];
}

void update_mouse_position() {
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(x_display, x_window, &root, &child, &root_x, &root_y, &win_x, &win_y, &buttons)) return;
    set_mouse_position(win_x, win_y);
}
// Asks the driver to present at most one frame per display refresh, so that the frame loop waits
// for the display instead of drawing frames nobody sees. The adaptive time step keeps the flight
// right at whatever rate results. Returns whether an interval was set; where none can be, the frame
// loop paces itself.
bool request_swap_interval() {
    const char* extensions = glXQueryExtensionsString(x_display, x_visual->screen);
    switch (swap_control_kind(extensions)) {
        case SWAP_CONTROL_EXT: {
            using fn = void (*)(Display*, GLXDrawable, int);
            if (auto f = reinterpret_cast<fn>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")))) {
                f(x_display, x_window, 1);
                return true;
            }
            return false;
        }
        case SWAP_CONTROL_MESA: {
            using fn = int (*)(unsigned int);
            if (auto f = reinterpret_cast<fn>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA"))))
                return f(1) == 0;
            return false;
        }
        default: return false;
    }
}
}  // namespace

int swap_control_kind(const char* glx_extensions) {
    if (!glx_extensions) return SWAP_CONTROL_NONE;
    // Whole names only: one extension's name may begin another's.
    auto has = [&](const char* name) {
        const std::size_t n = std::strlen(name);
        for (const char* p = glx_extensions; (p = std::strstr(p, name)) != nullptr; p += n) {
            const bool starts = p == glx_extensions || p[-1] == ' ';
            const bool ends = p[n] == ' ' || p[n] == '\0';
            if (starts && ends) return true;
        }
        return false;
    };
    if (has("GLX_EXT_swap_control")) return SWAP_CONTROL_EXT;
    if (has("GLX_MESA_swap_control")) return SWAP_CONTROL_MESA;
    return SWAP_CONTROL_NONE;
}

void* x_display_handle() { return x_display; }

unsigned long x_window_handle() { return x_window; }

int MACIBM_create_window() {
    x_display = XOpenDisplay(nullptr);
    if (!x_display) return 0;

    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1,
                        GLX_DEPTH_SIZE, 2, None};
    x_visual = glXChooseVisual(x_display, DefaultScreen(x_display), attributes);
    if (!x_visual) return 0;

    x_context = glXCreateContext(x_display, x_visual, nullptr, True);
    if (!x_context) return 0;

    const Window root = RootWindow(x_display, x_visual->screen);
    const Colormap colormap = XCreateColormap(x_display, root, x_visual->visual, AllocNone);

    XSetWindowAttributes set{};
    set.border_pixel = 0;
    set.override_redirect = True;
    set.colormap = colormap;
    // Exposure too: a still screen is not drawn again until something changes, and a window
    // uncovered by another is such a change.
    set.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                     ButtonMotionMask | VisibilityChangeMask | StructureNotifyMask | SubstructureNotifyMask |
                     ExposureMask;
    x_window = XCreateWindow(x_display, root, 0, 0, static_cast<unsigned>(xwin_size[0]),
                             static_cast<unsigned>(xwin_size[1]), 0, x_visual->depth, InputOutput,
                             x_visual->visual, CWBorderPixel | CWOverrideRedirect | CWEventMask | CWColormap, &set);
    if (!x_window) return 0;

    XMapWindow(x_display, x_window);
    XEvent first{};
    XMaskEvent(x_display, all_event_bits, &first);

    glXMakeCurrent(x_display, x_window, x_context);
    pacing_setup_info pacing;
    pacing.swap_interval_set = request_swap_interval();
    pacing.refresh_rate = display_refresh_rate(x_display);
    start_frame_pacing(pacing);
    XGrabKeyboard(x_display, x_window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    XAutoRepeatOff(x_display);
    XFlush(x_display);
    return 1;
}

int MACIBM_resize_window() {
    if (xwin_size[3] != 0 && x_display && x_window) {
        XResizeWindow(x_display, x_window, static_cast<unsigned>(xwin_size[0]), static_cast<unsigned>(xwin_size[1]));
        XFlush(x_display);
    }
    return 1;
}

// Releases what exists of the X side at shut-down. Auto-repeat is a setting of the whole display,
// so the request must reach the server before the process ends: the queue is flushed here.
void release_x_window() {
    stop_frame_pacing();
    if (!x_display) return;
    XAutoRepeatOn(x_display);
    XUngrabKeyboard(x_display, CurrentTime);
    if (x_context) {
        glXMakeCurrent(x_display, None, nullptr);
        glXDestroyContext(x_display, x_context);
        x_context = nullptr;
    }
    if (x_window) {
        XDestroyWindow(x_display, x_window);
        x_window = 0;
    }
    XSync(x_display, False);
}

void MACIBM_handle_xevent(void* xevent) {
    XEvent& event = *static_cast<XEvent*>(xevent);
    if (!first_event_handled) {
        first_event_handled = true;
        drawing_enabled = 1;
        MACIBM_open_window(current_window);
    }
    switch (event.type) {
    case KeyPress: {
        // Printable keys give what the layout makes of them with the modifiers held; the key
        // hook gets letters in lower case.
        MACIBM_handle_key(&event.xkey);
        break;
    }
    case KeyRelease:
        JOY_fire_up();
        MACIBM_handle_key_release_event(&event.xkey);
        break;
    case ButtonPress:
        // The click lands where the button went down. A motion handled earlier in the same frame
        // queried the pointer as it is now, which may already have moved on: a click followed at
        // once by a move away would otherwise hit whatever lies under the pointer's later place.
        if (event.xbutton.window == x_window) set_mouse_position(event.xbutton.x, event.xbutton.y);
        mouse_clicked = 1;
        mouse_pressed = 1;
        MACIBM_handleclick(0);
        break;
    case ButtonRelease:
        mouse_released = 1;
        break;
    case MotionNotify:
        update_mouse_position();
        break;
    case VisibilityNotify:
        if (!sim_paused) {
            MACIBM_open_window(current_window);
            drawing_enabled = 1;
        }
        break;
    case CreateNotify:
    case ConfigureNotify:
    case Expose:  // the frame loop draws again after any event
        break;
    case DestroyNotify:
        MACIBM_open_window(0);
        break;
    default:
        std::printf("X11 threw me something different, and I don't know how to handle it. Email Halvard with this "
                    "message and what you were doing. Event ---> %d\n",
                    event.type);
        break;
    }
}
