// Flight-view frame timing: one run under X (xvfb-run -a -s "-screen 0 1280x1024x24") at 1024 x 768.
// Times an empty frame (clear and swap), the default region in views 900 and 909, and a heavy scene
// (nine ships of 500 parts, 10,000 objects, every torpedo in flight), each also as a ratio to the
// empty frame, and counts the heap allocations of the idle flight frames (there should be none).
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init.h"
#include "Astrelle/init_resources.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/world_render.h"
#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_graph.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct gl_window {
    Display* display = nullptr;
    Window window = 0;
    GLXContext context = nullptr;
};

bool open_window(gl_window& w, int width, int height) {
    w.display = XOpenDisplay(nullptr);
    if (!w.display) return false;
    int attrs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 24, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE,
                   8, None};
    XVisualInfo* vi = glXChooseVisual(w.display, DefaultScreen(w.display), attrs);
    if (!vi) return false;
    const Window root = RootWindow(w.display, vi->screen);
    XSetWindowAttributes swa{};
    swa.colormap = XCreateColormap(w.display, root, vi->visual, AllocNone);
    swa.override_redirect = True;
    w.window = XCreateWindow(w.display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                             vi->depth, InputOutput, vi->visual, CWColormap | CWOverrideRedirect, &swa);
    XMapWindow(w.display, w.window);
    XSync(w.display, False);
    w.context = glXCreateContext(w.display, vi, nullptr, True);
    XFree(vi);
    if (!w.context || !glXMakeCurrent(w.display, w.window, w.context)) return false;
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glAlphaFunc(GL_GREATER, 0.5f);
    glDepthFunc(GL_LEQUAL);
    return true;
}

using clock_type = std::chrono::steady_clock;

// Heap allocations of the timed frames (after the warm-up, when the driver has built its state).
long timed_allocations = 0;

template <typename F>
double seconds_per_frame(gl_window& w, int frames, F&& body) {
    for (int i = 0; i < 5; ++i) {
        body();
        glXSwapBuffers(w.display, w.window);
    }
    glFinish();
    const long before = allocations.load();
    const auto t0 = clock_type::now();
    for (int i = 0; i < frames; ++i) {
        body();
        glXSwapBuffers(w.display, w.window);
    }
    glFinish();
    timed_allocations = allocations.load() - before;
    return std::chrono::duration<double>(clock_type::now() - t0).count() / frames;
}

void load_default_flight() {
    strcpy_checked(std::string(ASTRELLE_SOURCE_DIR) + "/data/Astrelle Resources/regions/default.reg", region_file_path);
    asteroid_ratios[0] = asteroid_ratios[1] = asteroid_ratios[2] = 1;
    load_region();
    const char* files[2] = {"hornet.spa", "agamemnon.spa"};
    for (int i = 0; i < 2; ++i) {
        strcpy_checked(std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/spaceships/" + files[i], ship_file_paths[i]);
        ship_file_io(998, i);
    }
    ship_count = 2;
    scatter_distance = 300;
    restart_flight();
}

// Nine ships of 500 parts of every kind, 10,000 objects, every torpedo in flight.
void load_heavy_scene() {
    asteroid_ratios[0] = asteroid_ratios[1] = asteroid_ratios[2] = 1;
    clear_world();
    while (world_free_slots() > 2) {
        const float r = static_cast<float>(world_object_count);
        build_asteroid(3, std::fmod(r * 37, 4000) - 2000, std::fmod(r * 53, 4000) - 2000, -std::fmod(r * 71, 6000),
                       0, 0, 0, 20);
    }
    for (int s = 0; s < 9; ++s) {
        ShipDesign& d = ship_designs[s];
        std::memset(&d, 0, sizeof d);
        for (int i = 0; i < capacity::parts; ++i) {
            d.part_type[i] = 1 + i % 10;
            d.part_loc[i][0] = static_cast<float>((i % 10) * 12 - 60);
            d.part_loc[i][2] = static_cast<float>((i / 10) * 6 - 150);
            d.part_size[i][0] = d.part_size[i][1] = 3;
            d.part_size[i][2] = 5;
            d.part_semi_length[i] = 5;
            d.part_separation[i] = 1.5f;
            d.part_radius[i] = 2;
            d.part_lon_taper[i] = 0.7f;
            d.part_lat_taper[i] = 0.5f;
            d.part_sphere_radius[i] = 3;
            d.part_spoke_count[i] = 6;
            d.part_tunnel[i] = 1;
        }
        for (int e = 0; e < capacity::engine_slots; ++e) {
            d.engine_type[e] = 1 + e % 7;
            d.engine_thrust[e] = 1e6f;
            d.engine_vector[e][2] = -1;
            d.engine_loc[e][2] = 160;
            d.engine_loc[e][0] = static_cast<float>(e * 5 - 50);
        }
        for (int t = 0; t < capacity::tanks; ++t) {
            d.tank_fuel_type[t] = 1;
            d.tank_length[t] = 10;
            d.tank_radius[t] = 2;
            d.tank_loc[t][0] = static_cast<float>(t * 6 - 30);
        }
        d.weapon_type[0] = WEAPON_LASER;
        d.bounding_radius = 200;
        d.semi_extent[0] = 80;
    }
    ship_count = 9;
    scatter_distance = 1500;
    restart_flight();
    for (int s = 0; s < 9; ++s) {
        ShipState& ship = ships[s];
        for (int e = 0; e < capacity::engine_slots; ++e) ship.thruster_force[e][2] = 5e5f;
        ship.laser_on[0] = 1;
        for (int k = 0; k < 3; ++k) {
            ship.beam_start[0][k] = static_cast<float>(ship.pos[k]);
            ship.beam_end[0][k] = static_cast<float>(ship.pos[k]) + 500;
        }
        for (int t = 0; t < capacity::torpedoes; ++t) {
            ship.torp_state[t] = TORP_ARMED;
            ship.torp_pos[t][0] = static_cast<float>(t * 20 - 1000);
            ship.torp_pos[t][1] = static_cast<float>(s * 50 - 200);
            ship.torp_pos[t][2] = -500;
            ship.torp_life[t] = 1;
        }
    }
    for (int i = 0; i < capacity::effects; ++i) add_effect(1 + i % 5, 0, 0, -1000, 0, 0, 0);
    for (auto& fx : effects) fx.age = 0.3f;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    gl_window w;
    if (!open_window(w, 1024, 768)) {
        std::fprintf(stderr, "view_timing: no X display (run it under xvfb-run)\n");
        return 1;
    }
    std::filesystem::current_path(ASTRELLE_RES_ROOT);
    xwin_size[0] = 1024;
    xwin_size[1] = 768;
    set_panel_geometry(1024, 768);
    current_window = 0;
    build_folder_table();
    fill_random_table();
    fill_constant_tables();
    OGL_fill_colour_table();
    init_resources(RES_DEFAULTS);
    init_resources(RES_STARS);
    init_resources(RES_TEXTURES);
    time_step = 0.02f;
    key_help_on = 0;
    load_default_flight();

    const double empty = seconds_per_frame(w, frames, [] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    });
    view_mode = 900;
    draw_world();
    const double v900 = seconds_per_frame(w, frames, [] { draw_world(); });
    const long alloc900 = timed_allocations;
    view_mode = 909;
    draw_world();
    const double v909 = seconds_per_frame(w, frames, [] { draw_world(); });
    const long alloc909 = timed_allocations;

    load_heavy_scene();
    view_mode = 909;
    orbit_distance = 3000;
    const double heavy = seconds_per_frame(w, std::max(3, frames / 10), [] { draw_world(); });

    std::printf("view_timing: %d frames at 1024 x 768 (%s)\n", frames, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("  empty frame (clear + swap)   %8.3f ms   ratio 1.00\n", empty * 1e3);
    std::printf("  default region, view 900     %8.3f ms   ratio %6.2f   %6.1f fps   allocations %ld\n", v900 * 1e3,
                v900 / empty, 1 / v900, alloc900);
    std::printf("  default region, view 909     %8.3f ms   ratio %6.2f   %6.1f fps   allocations %ld\n", v909 * 1e3,
                v909 / empty, 1 / v909, alloc909);
    std::printf("  heavy scene, view 909        %8.3f ms   ratio %6.2f   %6.1f fps\n", heavy * 1e3, heavy / empty,
                1 / heavy);
    glXMakeCurrent(w.display, None, nullptr);
    glXDestroyContext(w.display, w.context);
    XDestroyWindow(w.display, w.window);
    XCloseDisplay(w.display);
    return 0;
}
