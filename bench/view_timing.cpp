// Flight-view frame timing: one run under X (xvfb-run -a -s "-screen 0 1280x1024x24") at 1024 x 768.
// Times an empty frame (clear and swap), then each scene on the cached and culled path ("new") and
// on the plain immediate path ("old") side by side: the default region in views 900 and 909 (and the
// head-up display of view 900 alone), the default region in view 900 with the ship flying, nine
// ships of the three shipped designs among 2,000 rocks, and a heavy scene (nine ships of 500 parts,
// 10,000 objects, every torpedo in flight, a hundred explosions). For each: wall time, ratio to the
// empty frame, frames per second, vertices sent, processor time of the drawing thread and of all
// threads, the largest and mean difference of the new path's picture from the old one's, and how
// often the comet tail was drawn afresh or into its image. Also counts the heap allocations of
// idle flight frames (there should be none) and reports resident memory. Nothing here paces the
// frames: the tool swaps the buffers itself. "view_timing 1 tail-sweep" prints how far the comet
// tail's image drifts from the tail drawn afresh as the eye moves, the view turns, the tail flows
// and a ship flies on, for the authored ships in views 900 and 909: the measurements its limits
// are set from.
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
#include "Astrelle/half_res_effects.h"
#include "Astrelle/hud.h"
#include "Astrelle/init.h"
#include "Astrelle/init_resources.h"
#include "Astrelle/render_cache.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/tail_impostor.h"
#include "Astrelle/world_render.h"
#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_graph.h"
#include "Common/Graph/hl_graph_offscreen.h"
#include "tests/support/large_design.h"
#include "tests/support/picture_difference.h"
#include "tests/support/tail_drift.h"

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
    picture_difference difference;
    tail_impostor_counts tail;  // over the new path's timed frames
    half_res_counts effects;
};

std::vector<unsigned char> read_frame() {
    std::vector<unsigned char> px(1024 * 768 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1024, 768, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// One frame on the chosen path for comparing pictures: the flames' flicker and the beams'
// shimmer drawn from the same random numbers on both.
std::vector<unsigned char> picture(bool new_path) {
    render_cache_enabled = new_path;
    std::srand(7);
    draw_world();
    glFinish();
    return read_frame();
}

// The cameras ease towards their places a little each frame: start the orbit camera there, let
// the others come to rest, then hold the time step at zero, so that a scene is seen from one place
// on both paths however many frames came before.
void settle_camera() {
    orbit_smoothed = {orbit_distance, orbit_angles[0], orbit_angles[1]};
    time_step = 0.02f;
    for (int i = 0; i < 50; ++i) draw_world();
    time_step = 0;
}

// The path's timed frames: `step` moves the scene on before each frame (nothing for a still one).
template <typename S>
void time_path(gl_window& w, int frames, bool new_path, path_figures& p, S&& step) {
    render_cache_enabled = new_path;
    draw_world();  // the camera settles and the caches fill before anything is counted
    p.vertices = vertices_of([] { draw_world(); });
    p.ms = seconds_per_frame(w, frames, [&] {
               step();
               draw_world();
           }) * 1e3;
    p.main_cpu_ms = timed_main_cpu * 1e3;
    p.all_cpu_ms = timed_all_cpu * 1e3;
}

scene_figures time_scene(gl_window& w, int frames, int view) {
    scene_figures f;
    view_mode = view;
    settle_camera();
    reset_tail_impostors();  // the camera has come to rest: the first frame draws the image
    f.difference = compare_pictures(picture(true), picture(false));
    tail_impostor_stats = {};
    half_res_stats = {};
    time_path(w, frames, true, f.now, [] {});
    f.tail = tail_impostor_stats;
    f.effects = half_res_stats;
    time_path(w, frames, false, f.old, [] {});
    render_cache_enabled = true;
    return f;
}

// The default region in view 900 with the ship flying straight on at `speed` (m/s) at 60 frames a
// second of simulated time: the eye travels and the tail flows. Both paths fly the same course
// from the same place.
scene_figures time_flight(gl_window& w, int frames, float speed) {
    scene_figures f;
    view_mode = 900;
    settle_camera();
    const ShipState start = ships[0];
    const double start_time = sim_time;
    constexpr float dt = 1.0f / 60;
    auto step = [&] {
        // Straight ahead along the ship's nose.
        const float* t = ships[0].attitude_trig;
        const float forward[3] = {t[0] * t[3], t[2], -t[1] * t[3]};
        for (int k = 0; k < 3; ++k) ships[0].pos[k] += static_cast<long double>(speed * dt * forward[k]);
        sim_time += dt;
    };
    for (int path = 0; path < 2; ++path) {
        ships[0] = start;
        sim_time = start_time;
        reset_tail_impostors();
        tail_impostor_stats = {};
        time_path(w, frames, path == 0, path == 0 ? f.now : f.old, step);
        if (path == 0) f.tail = tail_impostor_stats;
    }
    // The pictures of one place on the course, the new path's from the images it holds there.
    ships[0] = start;
    sim_time = start_time;
    reset_tail_impostors();
    render_cache_enabled = true;
    for (int i = 0; i < 3; ++i) {
        step();
        draw_world();
    }
    f.difference = compare_pictures(picture(true), picture(false));
    ships[0] = start;
    sim_time = start_time;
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
    std::printf("    picture, new against old: largest difference %d/255, mean %.3f/255, %.3f %% of pixels more "
                "than 2/255 off\n", f.difference.largest, f.difference.mean, 100 * f.difference.over_two);
    const long tails = f.tail.built + f.tail.reused + f.tail.direct;
    if (tails > 0)
        std::printf("    comet tail over the timed frames: drawn into its image %ld, laid over from it %ld, drawn afresh "
                    "%ld (redrawn in %.0f %% of them); its head from its own image in %ld\n", f.tail.built,
                    f.tail.reused, f.tail.direct,
                    100.0 * static_cast<double>(f.tail.built + f.tail.direct) / static_cast<double>(tails),
                    f.tail.head_laid_over);
    const long fx = f.effects.buffered + f.effects.direct;
    if (fx > 0 && f.effects.buffered > 0)
        std::printf("    explosions at half resolution in %ld of %ld frames\n", f.effects.buffered, fx);
}

// How far the comet tail's image drifts from the tail drawn afresh as the eye moves, the view turns
// and the tail flows, with the image's own limits lifted: for the default region with two ships of
// each authored design, in views 900 and 909. Each entry: the share of the screen's pixels more
// than 2/255 off in some channel, the largest difference, and in brackets the share the image's
// limit expects; "-" where the image could not be used (the view turned past what it covers).
ShipState sweep_start{};

int comet_in_view() {
    for (int i = 0; i < world_object_count; ++i)
        if (world_objects[i].kind == OBJ_COMET) return i;
    return -1;
}
double sweep_time = 0;

// `frames` frames of flight at `speed` along the nose, turning at `turn` degrees a second.
void fly(float speed, float turn, float frames) {
    const float t = frames / 60;
    move_ship_along(sweep_start, 2, speed * t);
    sim_time = sweep_time + t;
    view_offset = {0, turn * t, 0};
}

void tail_sweep() {
    const char* designs[3] = {"hornet.spa", "agamemnon.spa", "default.spa"};
    struct change {
        const char* name;
        const char* unit;
        std::vector<float> amounts;
        void (*apply)(float amount);
    };
    const change changes[] = {
        {"eye forward", "m", {1, 2, 5, 10, 20, 40, 80, 160, 320}, [](float m) { move_ship_along(sweep_start, 2, m); }},
        {"eye sideways", "m", {1, 2, 5, 10, 20, 40, 80, 160, 320}, [](float m) { move_ship_along(sweep_start, 0, m); }},
        {"turn (heading)", "deg", {0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1, 2, 5},
         [](float a) { view_offset = {0, a, 0}; }},
        {"turn (pitch)", "deg", {0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1, 2, 5},
         [](float a) { view_offset = {a, 0, 0}; }},
        {"turn (roll)", "deg", {0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1, 2, 5},
         [](float a) { view_offset = {0, 0, a}; }},
        {"flow", "s", {0.05f, 0.1f, 0.2f, 0.5f, 1, 2, 5, 10}, [](float t) { sim_time = sweep_time + t; }},
        // Flying on at 60 frames a second: the frames since the image was drawn.
        {"50 m/s", "fr", {1, 2, 4, 6, 8, 12, 16, 24}, [](float k) { fly(50, 0, k); }},
        {"100 m/s", "fr", {1, 2, 3, 4, 6, 8, 12}, [](float k) { fly(100, 0, k); }},
        {"200 m/s", "fr", {1, 2, 3, 4, 6}, [](float k) { fly(200, 0, k); }},
        {"300 m/s", "fr", {1, 2, 3, 4}, [](float k) { fly(300, 0, k); }},
        {"100 m/s 0.2d/s", "fr", {1, 2, 3, 4, 6, 8}, [](float k) { fly(100, 0.2f, k); }},
        {"100 m/s 1d/s", "fr", {1, 2, 3, 4}, [](float k) { fly(100, 1, k); }},
    };
    const tail_impostor_limits held = tail_impostor_limit;
    for (const char* design : designs) {
        for (const int view : {900, 909}) {
            repeatable_scatter();
            strcpy_checked(std::string(ASTRELLE_SOURCE_DIR) + "/data/Astrelle Resources/regions/default.reg", region_file_path);
            asteroid_ratios[0] = asteroid_ratios[1] = asteroid_ratios[2] = 1;
            load_region();
            for (int slot = 0; slot < 2; ++slot) {
                strcpy_checked(std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/spaceships/" + design, ship_file_paths[slot]);
                ship_file_io(998, slot);
            }
            ship_count = 2;
            restart_flight();
            first_frame = 0;
            orbit_distance = 3 * ship_designs[0].bounding_radius;
            view_offset = {0, 0, 0};
            view_mode = view;
            settle_camera();
            sweep_start = ships[0];
            sweep_time = sim_time;
            std::printf("%s, view %d\n", design, view);
            for (const change& c : changes) {
                std::printf("  %-15s", c.name);
                for (const float amount : c.amounts) {
                    restart_tail_image(sweep_start, sweep_time, held);
                    render_cache_enabled = true;
                    tail_impostors_enabled = true;
                    picture(true);  // draws the image
                    tail_impostor_limit = {1e9f};
                    c.apply(amount);
                    const long reused = tail_impostor_stats.reused;
                    const auto from_image = picture(true);
                    const bool used = tail_impostor_stats.reused == reused + 1;
                    const tail_image_drift drift = tail_image_drift_of(comet_in_view());
                    tail_impostors_enabled = false;
                    const auto afresh = picture(true);
                    tail_impostors_enabled = true;
                    const picture_difference d = compare_pictures(from_image, afresh);
                    if (used)
                        std::printf(" %g%s %.2f%%/%d (%.2f%%)", amount, c.unit, 100 * d.over_two, d.largest, drift.expected_percent);
                    else std::printf(" %g%s -", amount, c.unit);
                }
                std::printf("\n");
            }
            ships[0] = sweep_start;
            sim_time = sweep_time;
            view_offset = {0, 0, 0};
            tail_impostor_limit = held;
        }
    }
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
        make_heavy_scene();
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
    // write the frame it drew, to compare the paths' pictures; "view_timing 1 tail-sweep" measures the
    // comet tail's image.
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
    if (only == "tail-sweep") {
        tail_sweep();
        return 0;
    }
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
    const scene_figures flying = time_flight(w, frames, 100);

    load_authored_fleet();
    orbit_distance = 1500;
    const scene_figures fleet = time_scene(w, frames, 909);
    const scene_figures fleet900 = time_scene(w, frames, 900);

    make_heavy_scene();
    orbit_distance = 3000;
    const scene_figures heavy = time_scene(w, std::max(3, frames / 10), 909);

    std::printf("view_timing: %d frames at 1024 x 768 (%s)\n", frames, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("  empty frame (clear + swap)     %9.3f ms  cpu: all %.3f ms\n", empty, empty_all_cpu);
    report("default region, view 900", d900, empty);
    std::printf("  head-up display alone          %9.3f ms  adds %.3f ms to a view-900 frame\n", hud, hud - empty);
    report("default region, view 909", d909, empty);
    report("default region, view 900, flying at 100 m/s", flying, empty);
    report("nine shipped ships, 2,000 rocks, 909", fleet, empty);
    report("nine shipped ships, 2,000 rocks, 900", fleet900, empty);
    report("heavy scene, view 909", heavy, empty);
    std::printf("  idle flight frame allocations: %ld (view 900, %.3f ms)\n", alloc900, v900 * 1e3);
    std::printf("  resident memory: %ld KiB after start-up (tables, language files, textures, stars), %ld KiB after "
                "every scene\n", rss_start, resident_kib());
    std::printf("  off-screen images: %s, %ld KiB of them held\n",
                OGL_offscreen_available() ? "framebuffer objects" : "none (everything drawn afresh)",
                OGL_offscreen_bytes() / 1024);
    glXMakeCurrent(w.display, None, nullptr);
    glXDestroyContext(w.display, w.context);
    XDestroyWindow(w.display, w.window);
    XCloseDisplay(w.display);
    return 0;
}
