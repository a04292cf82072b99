// Flight-view frame timing: one run under X (xvfb-run -a -s "-screen 0 1280x1024x24") at 1024 x 768.
// Times an empty frame (clear and swap), then each scene on the cached and culled path ("new") and
// on the plain immediate path ("old") side by side: the default region in views 900 and 909 (and the
// head-up display of view 900 alone), nine ships of the three shipped designs among 2,000 rocks,
// and a heavy scene (nine ships of 500 parts, 10,000 objects, every torpedo in flight). For each: wall time, ratio to the empty frame, frames per
// second, vertices sent, and processor time of the drawing thread and of all threads. Also counts
// the heap allocations of idle flight frames (there should be none) and reports resident memory.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/hud.h"
#include "Astrelle/init.h"
#include "Astrelle/init_resources.h"
#include "Astrelle/render_cache.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/world_render.h"
#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_graph.h"
#include "tests/support/large_design.h"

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
// Processor time of the timed frames per frame: the drawing thread alone, and every thread (the
// renderer's raster threads included). Less disturbed by a busy machine than the wall clock.
double timed_main_cpu = 0, timed_all_cpu = 0;

double cpu_seconds(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

template <typename F>
double seconds_per_frame(gl_window& w, int frames, F&& body) {
    for (int i = 0; i < 5; ++i) {
        body();
        glXSwapBuffers(w.display, w.window);
    }
    glFinish();
    const long before = allocations.load();
    const double main0 = cpu_seconds(CLOCK_THREAD_CPUTIME_ID), all0 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto t0 = clock_type::now();
    for (int i = 0; i < frames; ++i) {
        body();
        glXSwapBuffers(w.display, w.window);
    }
    glFinish();
    timed_allocations = allocations.load() - before;
    timed_main_cpu = (cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - main0) / frames;
    timed_all_cpu = (cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - all0) / frames;
    return std::chrono::duration<double>(clock_type::now() - t0).count() / frames;
}

// The ships are scattered at random: the same draw every time, however many frames came before.
void repeatable_scatter() { std::srand(1); }

void load_default_flight() {
    repeatable_scatter();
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
    repeatable_scatter();
    asteroid_ratios[0] = asteroid_ratios[1] = asteroid_ratios[2] = 1;
    clear_world();
    while (world_free_slots() > 2) {
        const float r = static_cast<float>(world_object_count);
        build_asteroid(3, std::fmod(r * 37, 4000) - 2000, std::fmod(r * 53, 4000) - 2000, -std::fmod(r * 71, 6000),
                       0, 0, 0, 20);
    }
    for (int s = 0; s < 9; ++s) {
        make_large_design(ship_designs[s]);
        ship_designs[s].weapon_type[0] = WEAPON_LASER;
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


// Vertices submitted to OpenGL during one call of `body`, from the pipeline-statistics query where
// the driver has it (-1 otherwise).
template <typename F>
long long vertices_of(F&& body) {
    using begin_fn = void (*)(GLenum, GLuint);
    using end_fn = void (*)(GLenum);
    using gen_fn = void (*)(GLsizei, GLuint*);
    using get_fn = void (*)(GLuint, GLenum, GLuint64*);
    static auto gen = reinterpret_cast<gen_fn>(glXGetProcAddress(reinterpret_cast<const GLubyte*>("glGenQueries")));
    static auto begin = reinterpret_cast<begin_fn>(glXGetProcAddress(reinterpret_cast<const GLubyte*>("glBeginQuery")));
    static auto end = reinterpret_cast<end_fn>(glXGetProcAddress(reinterpret_cast<const GLubyte*>("glEndQuery")));
    static auto get =
        reinterpret_cast<get_fn>(glXGetProcAddress(reinterpret_cast<const GLubyte*>("glGetQueryObjectui64v")));
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!gen || !begin || !end || !get || !ext || !std::strstr(ext, "GL_ARB_pipeline_statistics_query")) {
        body();
        return -1;
    }
    constexpr GLenum vertices_submitted = 0x82EE;
    GLuint q = 0;
    gen(1, &q);
    begin(vertices_submitted, q);
    body();
    end(vertices_submitted);
    GLuint64 n = 0;
    get(q, 0x8866 /* GL_QUERY_RESULT */, &n);
    return static_cast<long long>(n);
}

long resident_kib() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atol(line + 6);
    std::fclose(f);
    return kib;
}

// Nine ships of the three shipped designs with 2,000 asteroids around them.
void load_authored_fleet() {
    repeatable_scatter();
    asteroid_ratios[0] = asteroid_ratios[1] = asteroid_ratios[2] = 1;
    clear_world();
    for (int i = 0; i < 2000; ++i) {
        const float r = static_cast<float>(i);
        build_asteroid(3, std::fmod(r * 37, 6000) - 3000, std::fmod(r * 53, 3000) - 1500, -std::fmod(r * 71, 8000),
                       0, 0, 0, 10 + std::fmod(r * 13, 40));
    }
    const char* files[3] = {"hornet.spa", "agamemnon.spa", "default.spa"};
    for (int i = 0; i < 9; ++i) {
        strcpy_checked(std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/spaceships/" + files[i % 3],
                       ship_file_paths[i]);
        ship_file_io(998, i);
    }
    ship_count = 9;
    scatter_distance = 600;
    restart_flight();
}

struct path_figures {
    double ms = 0, main_cpu_ms = 0, all_cpu_ms = 0;
    long long vertices = 0;
};
struct scene_figures {
    path_figures now, old;  // the cached and culled path, the plain immediate path
};

// The cameras ease towards their places a little each frame: start the orbit camera there, let
// the others come to rest, then hold the time step at zero, so that a scene is seen from one place
// on both paths however many frames came before.
void settle_camera() {
    orbit_smoothed = {orbit_distance, orbit_angles[0], orbit_angles[1]};
    time_step = 0.02f;
    for (int i = 0; i < 50; ++i) draw_world();
    time_step = 0;
}

scene_figures time_scene(gl_window& w, int frames, int view) {
    scene_figures f;
    view_mode = view;
    settle_camera();
    for (int path = 0; path < 2; ++path) {
        render_cache_enabled = path == 0;
        path_figures& p = path == 0 ? f.now : f.old;
        draw_world();  // the camera settles and the caches fill before anything is counted
        p.vertices = vertices_of([] { draw_world(); });
        p.ms = seconds_per_frame(w, frames, [] { draw_world(); }) * 1e3;
        p.main_cpu_ms = timed_main_cpu * 1e3;
        p.all_cpu_ms = timed_all_cpu * 1e3;
    }
    render_cache_enabled = true;
    return f;
}

void report(const char* name, const scene_figures& f, double empty_ms) {
    std::printf("  %s\n", name);
    const path_figures* paths[2] = {&f.now, &f.old};
    for (int i = 0; i < 2; ++i) {
        const path_figures& p = *paths[i];
        std::printf("    %-4s %9.3f ms  %7.2f x empty  %7.1f fps  %9lld vertices  cpu: drawing thread %8.3f ms, all %9.3f ms\n",
                    i == 0 ? "new" : "old", p.ms, p.ms / empty_ms, 1e3 / p.ms, p.vertices, p.main_cpu_ms, p.all_cpu_ms);
    }
    std::printf("    old / new: wall %.2f, drawing thread %.2f, all threads %.2f\n", f.old.ms / f.now.ms,
                f.old.main_cpu_ms / f.now.main_cpu_ms, f.old.all_cpu_ms / f.now.all_cpu_ms);
}

int profile_scene(gl_window& w, int frames, const std::string& scene, bool old_path, const std::string& picture_file) {
    int view = 900;
    if (scene == "default-900") {
    } else if (scene == "default-909") {
        view = 909;
    } else if (scene == "fleet-909" || scene == "fleet-900") {
        load_authored_fleet();
        orbit_distance = 1500;
        view = scene == "fleet-909" ? 909 : 900;
    } else if (scene == "heavy") {
        load_authored_fleet();  // as in the full run, which loads the fleet first
        load_heavy_scene();
        orbit_distance = 3000;
        view = 909;
    } else {
        std::fprintf(stderr, "view_timing: no scene \"%s\"\n", scene.c_str());
        return 2;
    }
    view_mode = view;
    settle_camera();
    render_cache_enabled = !old_path;
    draw_world();
    const long long vertices = vertices_of([] { draw_world(); });
    const double ms = seconds_per_frame(w, frames, [] { draw_world(); }) * 1e3;
    if (!picture_file.empty()) {
        draw_world();
        std::vector<unsigned char> px(1024 * 768 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 1024, 768, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        std::FILE* f = std::fopen(picture_file.c_str(), "wb");
        if (!f) {
            std::fprintf(stderr, "view_timing: cannot write %s\n", picture_file.c_str());
            return 1;
        }
        std::fprintf(f, "P6 1024 768 255\n");
        for (int y = 767; y >= 0; --y) std::fwrite(px.data() + y * 1024 * 3, 1, 1024 * 3, f);
        std::fclose(f);
    }
    std::printf("%s on the %s path: %.3f ms, %lld vertices, cpu: drawing thread %.3f ms, all %.3f ms\n",
                scene.c_str(), old_path ? "old" : "new", ms, vertices, timed_main_cpu * 1e3, timed_all_cpu * 1e3);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    keep_draw_buffers_in_heap();  // as the program does
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    // "view_timing N SCENE [new|old [PICTURE.ppm]]" draws only that scene (default-900, default-909,
    // fleet-909, fleet-900, heavy) N times on one path, for a profiler to see it alone, and can
    // write the frame it drew, to compare the paths' pictures.
    const std::string only = argc > 2 ? argv[2] : "";
    const bool only_old = argc > 3 && std::strcmp(argv[3], "old") == 0;
    const std::string picture = argc > 4 ? argv[4] : "";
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
    clear_world_tables();
    load_language_resources();
    init_resources(RES_DEFAULTS);
    init_resources(RES_STARS);
    init_resources(RES_TEXTURES);
    time_step = 0.02f;
    key_help_on = 0;
    const long rss_start = resident_kib();
    load_default_flight();
    if (!only.empty()) return profile_scene(w, frames, only, only_old, picture);

    const double empty = seconds_per_frame(w, frames, [] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }) * 1e3;
    const double empty_all_cpu = timed_all_cpu * 1e3;
    view_mode = 900;
    draw_world();
    const double v900 = seconds_per_frame(w, frames, [] { draw_world(); });
    const long alloc900 = timed_allocations;
    // The head-up display alone over a cleared frame, the camera as the view-900 frames left it.
    const double hud = seconds_per_frame(w, frames, [] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        HUD_draw();
    }) * 1e3;
    const scene_figures d900 = time_scene(w, frames, 900);
    const scene_figures d909 = time_scene(w, frames, 909);

    load_authored_fleet();
    orbit_distance = 1500;
    const scene_figures fleet = time_scene(w, frames, 909);
    const scene_figures fleet900 = time_scene(w, frames, 900);

    load_heavy_scene();
    orbit_distance = 3000;
    const scene_figures heavy = time_scene(w, std::max(3, frames / 10), 909);

    std::printf("view_timing: %d frames at 1024 x 768 (%s)\n", frames, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("  empty frame (clear + swap)     %9.3f ms  cpu: all %.3f ms\n", empty, empty_all_cpu);
    report("default region, view 900", d900, empty);
    std::printf("  head-up display alone          %9.3f ms  adds %.3f ms to a view-900 frame\n", hud, hud - empty);
    report("default region, view 909", d909, empty);
    report("nine shipped ships, 2,000 rocks, 909", fleet, empty);
    report("nine shipped ships, 2,000 rocks, 900", fleet900, empty);
    report("heavy scene, view 909", heavy, empty);
    std::printf("  idle flight frame allocations: %ld (view 900, %.3f ms)\n", alloc900, v900 * 1e3);
    std::printf("  resident memory: %ld KiB after start-up (tables, language files, textures, stars), %ld KiB after "
                "every scene\n", rss_start, resident_kib());
    glXMakeCurrent(w.display, None, nullptr);
    glXDestroyContext(w.display, w.context);
    XDestroyWindow(w.display, w.window);
    XCloseDisplay(w.display);
    return 0;
}
