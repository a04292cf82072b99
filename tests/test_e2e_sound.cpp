// End to end: the real program plays through its own device code into a file. It runs with
// alsa-oss's libaoss.so preloaded, which serves "/dev/dsp" from ALSA, and a private HOME whose
// .asoundrc sends the default ALSA device to a raw file. The test flies, clicks, opens the throttle
// and opens the sound window, then finds in the 44.1 kHz stereo capture, by correlation with the
// generated sounds, the avionics hum, the click after the click, a louder thruster loop after the
// throttle rose, and the click of the menu alone once the loops have stopped.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "Astrelle/app_state.h"
#include "Astrelle/ship_design.h"
#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenH/hl_string.h"
#include "Common/JoyNetSoundHard/hl_sound.h"
#include "support/e2e_menus.h"
#include "support/e2e_program.h"

namespace {

namespace fs = std::filesystem;
using e2e::Program;
using e2e::RunFolder;
using e2e::XServer;

using e2e::pause_ms;

std::string find_libaoss() {
    for (const char* p : {"/usr/lib/x86_64-linux-gnu/libaoss.so", "/usr/lib/aarch64-linux-gnu/libaoss.so",
                          "/usr/lib64/libaoss.so", "/usr/lib/libaoss.so", "/usr/lib/x86_64-linux-gnu/libaoss.so.0"})
        if (fs::exists(p)) return p;
    return "";
}

// Output frames of a sound as the mixer makes them at a pitch: each output frame steps the
// source by pitch / 2, interpolating linearly, over one pass of the sound.
std::vector<float> rendered(const std::vector<std::int16_t>& s, float pitch) {
    const float step = pitch * 0.5f;
    const int length = static_cast<int>(static_cast<double>(s.size()) / step);
    std::vector<float> out(static_cast<std::size_t>(length));
    for (int m = 0; m < length; ++m) {
        const double t = static_cast<double>(m) * step;
        const double whole = std::floor(t);
        const std::size_t i = static_cast<std::size_t>(whole) % s.size(), j = (i + 1) % s.size();
        out[static_cast<std::size_t>(m)] = static_cast<float>(s[i] + (t - whole) * (s[j] - s[i]));
    }
    return out;
}

struct match {
    long at = -1;       // capture index (a search in the capture) or phase (a periodic template)
    double ncc = 0;     // normalized correlation
    double scale = 0;   // least-squares gain of the template in the capture
};

match score(const float* x, const float* t, int n) {
    double xt = 0, xx = 0, tt = 0;
    for (int k = 0; k < n; ++k) {
        xt += static_cast<double>(x[k]) * t[k];
        xx += static_cast<double>(x[k]) * x[k];
        tt += static_cast<double>(t[k]) * t[k];
    }
    match m;
    if (xx > 0 && tt > 0) {
        m.ncc = xt / std::sqrt(xx * tt);
        m.scale = xt / tt;
    }
    return m;
}

// The phase of a looping template (one pass long) that best explains x[from, from + n).
match find_phase(const std::vector<float>& x, std::size_t from, int n, const std::vector<float>& pass) {
    std::vector<float> ring(pass);
    ring.insert(ring.end(), pass.begin(), pass.begin() + n);
    const long period = static_cast<long>(pass.size());
    match best;
    auto at = [&](long phase) {
        const long p = ((phase % period) + period) % period;
        match m = score(&x[from], &ring[static_cast<std::size_t>(p)], n);
        m.at = p;
        if (m.ncc > best.ncc) best = m;
    };
    constexpr int coarse = 3;
    for (long p = 0; p < period; p += coarse) at(p);
    const long centre = best.at;
    for (long p = centre - coarse; p <= centre + coarse; ++p) at(p);
    return best;
}

// Where in x[lo, hi) a one-shot template fits best.
match find_in(const std::vector<float>& x, std::size_t lo, std::size_t hi, const std::vector<float>& t) {
    match best;
    const int n = static_cast<int>(t.size());
    for (std::size_t p = lo; p + static_cast<std::size_t>(n) <= hi; ++p) {
        match m = score(&x[p], t.data(), n);
        m.at = static_cast<long>(p);
        if (m.ncc > best.ncc) best = m;
    }
    return best;
}

double rms(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

// The capture's length in stereo frames.
std::size_t frames_in(const fs::path& raw) {
    std::error_code e;
    const auto bytes = fs::file_size(raw, e);
    return e ? 0 : static_cast<std::size_t>(bytes / 4);
}

// The thruster loop's pitch at full throttle: ship 0's two forward engines push at full thrust;
// every axis of every engine counts in the level.
float full_throttle_pitch(const fs::path& resources) {
    fatal_alerts_throw = true;
    strcpy_checked((resources / "spaceships" / "hornet.spa").string(), ship_file_paths[0]);
    ship_file_io(998, 0);
    check_ship_design(0);
    const ShipDesign& d = ship_designs[0];
    int terms = 0, pushing = 0;
    for (int e = 0; e < capacity::engine_slots; ++e) {
        if (d.engine_type[e] == 0 || !(d.engine_thrust[e] > 0)) continue;
        for (int k = 0; k < 3; ++k) {
            if (!(std::fabs(d.engine_vector[e][k]) > 0.01f)) continue;
            ++terms;
            if (d.engine_dir[e] == THRUST_MAIN_FORWARD) ++pushing;
        }
    }
    return static_cast<float>(std::sqrt(static_cast<double>(pushing) / (terms + 0.0001)));
}

TEST(EndToEndSound, TheHumTheThrustersAndTheClicksReachTheDevice) {
    const std::string libaoss = find_libaoss();
    if (libaoss.empty()) GTEST_SKIP() << "alsa-oss is not installed (scripts/install-deps.sh installs it)";
    XServer server;
    if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    RunFolder folder{ASTRELLE_RES_ROOT};
    const fs::path home = folder.path() / "home";
    const fs::path raw = folder.path() / "OUT.raw";
    fs::create_directories(home);
    e2e::write_text_file(home / ".asoundrc", "pcm.!default { type file slave.pcm \"null\" file \"" + raw.string() +
                                                 "\" format \"raw\" }\n");

    Program program{server, folder, ASTRELLE_BINARY};
    program.set_environment("LD_PRELOAD", libaoss);
    program.set_environment("HOME", home.string());
    // A sanitized build wants its runtime first among the libraries; the preload comes first.
    const char* asan = std::getenv("ASAN_OPTIONS");
    program.set_environment("ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0");
    const e2e::MenuLayout menus(folder.resources());

    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.wait_for_log("max texture size :", e2e::start_timeout)) << program.diagnostics();
    ASSERT_TRUE(program.wait_for_window(10).has_value());
    pause_ms(500);
    program.key(XK_Return);  // the start-up notice
    // Each step waits for the sound written after it, however slowly the frames come, and no
    // longer: the enemy warship flies and fires, and a destroyed ship's notice would stop the flight.
    constexpr int window = 4096;
    auto written_past = [&](std::size_t mark, std::size_t frames) {
        return e2e::wait_until([&] { return frames_in(raw) >= mark + frames; }, 60);
    };
    ASSERT_TRUE(written_past(0, 4 * window)) << program.diagnostics();
    const std::size_t click_mark = frames_in(raw);
    program.click_panel(512, 384);
    ASSERT_TRUE(written_past(click_mark, 4 * window)) << program.diagnostics();
    const std::size_t throttle_mark = frames_in(raw);
    program.key(XK_0);  // full throttle
    ASSERT_TRUE(written_past(throttle_mark, 6 * window)) << program.diagnostics();
    const std::size_t window_mark = frames_in(raw);
    ASSERT_TRUE(e2e::choose_menu(program, menus, 606));  // the sound window
    const std::size_t chosen_mark = frames_in(raw);
    ASSERT_TRUE(written_past(chosen_mark, 4 * window)) << program.diagnostics();
    const auto shot = program.screenshot(folder.path() / "sound_window.ppm");
    const std::size_t end_mark = frames_in(raw);
    program.signal(SIGTERM);
    ASSERT_TRUE(program.wait_exit(30).has_value()) << program.diagnostics();
    ASSERT_TRUE(shot.has_value());

    // The capture: 16-bit stereo frames, both sides alike since every sound is mono.
    std::ifstream in(raw, std::ios::binary);
    std::vector<std::int16_t> pcm(frames_in(raw) * 2);
    in.read(reinterpret_cast<char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
    ASSERT_GE(pcm.size() / 2, end_mark) << program.diagnostics();
    std::vector<float> x(pcm.size() / 2);
    std::size_t sides_differ = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        x[n] = pcm[2 * n];
        if (pcm[2 * n] != pcm[2 * n + 1]) ++sides_differ;
    }
    EXPECT_EQ(sides_differ, 0u);

    // The sounds, read by the program's own loader.
    sounds_folder = (folder.resources() / "sounds").string() + "/";
    for (int slot = 0; slot < 3; ++slot)
        SND_load_wav(slot, "", slot == 0 ? "avionics.wav" : slot == 1 ? "thrusters.wav" : "click.wav");
    const float gain = 0.5f * 24000.0f / 32768.0f;  // volume 1 at master volume 1
    const std::vector<float> hum = rendered(sound_samples[SOUND_AVIONICS], 1);
    const std::vector<float> click = rendered(sound_samples[SOUND_CLICK], 1);
    const float pitch = full_throttle_pitch(folder.resources());
    ASSERT_GT(pitch, 0.05f);
    const std::vector<float> roar = rendered(sound_samples[SOUND_THRUSTERS], pitch);

    // The hum, in the quarter second before the click, at its full gain.
    ASSERT_GE(click_mark, 4u * window);
    const std::size_t hum_from = click_mark - 2 * window;
    const match h = find_phase(x, hum_from, window, hum);
    EXPECT_GT(h.ncc, 0.99) << "the avionics hum";
    EXPECT_NEAR(h.scale, gain, 0.02 * gain);
    // What is left once the hum is taken away; the hum runs on unbroken while the flight does.
    std::vector<float> rest(x);
    const long period = static_cast<long>(hum.size());
    for (std::size_t n = hum_from; n < window_mark && n < x.size(); ++n) {
        const long phase = (h.at + static_cast<long>(n - hum_from)) % period;
        rest[n] = x[n] - gain * hum[static_cast<std::size_t>(phase)];
    }
    // Before the click nothing else sounds: the thruster loop is silent at zero throttle.
    EXPECT_LT(rms(rest, hum_from, click_mark), 2.0);

    // The click, after the click was made.
    const match c = find_in(rest, click_mark, throttle_mark, click);
    EXPECT_GT(c.ncc, 0.98) << "the click";
    EXPECT_NEAR(c.scale, gain, 0.05 * gain);
    const std::size_t click_end = static_cast<std::size_t>(c.at) + click.size();
    EXPECT_LT(rms(rest, click_end, throttle_mark), 2.0) << "silence after the click";

    // The thruster loop at the throttle's pitch and level, louder than the silent loop before.
    const std::size_t roar_from = window_mark - 2 * window;
    const match r = find_phase(rest, roar_from, window, roar);
    EXPECT_GT(r.ncc, 0.97) << "the thruster loop at pitch " << pitch;
    EXPECT_NEAR(r.scale, pitch * gain, 0.05 * pitch * gain);
    EXPECT_GT(rms(rest, roar_from, roar_from + window), 50 * std::max(1.0, rms(rest, click_end, throttle_mark)));

    // On the sound window the loops are stopped; the click of the menu item that opened it still
    // sounds there, alone.
    const match w = find_in(x, window_mark, end_mark, click);
    EXPECT_GT(w.ncc, 0.99) << "the menu click alone";
    EXPECT_NEAR(w.scale, gain, 0.05 * gain);
    const std::size_t menu_click_end = static_cast<std::size_t>(std::max(0L, w.at)) + click.size();
    ASSERT_LT(menu_click_end + window, end_mark);
    EXPECT_LT(rms(x, menu_click_end, end_mark), 0.5) << "the loops stopped";
}

}  // namespace
