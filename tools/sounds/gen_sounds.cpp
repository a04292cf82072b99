// Writes the program's three sounds into the folder given as the only argument, each a PCM WAV,
// mono, 16-bit, 22050 Hz, with its peak at or below half of full scale:
// "avionics.wav", a low electronic hum; "thrusters.wav", a rocket roar from filtered noise; both
// loop seamlessly: every tone has a whole number of periods in the loop and the noise is filtered
// as a ring; "click.wav", a short interface click.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int rate = 22050;
constexpr double two_pi = 6.283185307179586;
// Peaks stay below half of full scale, so the three sounds mixed together cannot clip.
constexpr double peak_level = 0.48;

using wave = std::vector<double>;

void put16(std::ofstream& out, std::uint32_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Scales the wave so that its largest magnitude is peak_level of full scale, and writes it.
bool write_wav(const std::string& path, wave w) {
    double top = 0;
    for (double v : w) top = std::max(top, std::fabs(v));
    if (top > 0)
        for (double& v : w) v *= peak_level / top;
    std::ofstream out(path, std::ios::binary);
    const std::uint32_t data_bytes = static_cast<std::uint32_t>(w.size() * 2);
    out.write("RIFF", 4);
    put32(out, 36 + data_bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);         // PCM
    put16(out, 1);         // mono
    put32(out, rate);
    put32(out, rate * 2);  // bytes per second
    put16(out, 2);         // bytes per frame
    put16(out, 16);
    out.write("data", 4);
    put32(out, data_bytes);
    for (double v : w) {
        const long s = std::lround(std::clamp(v, -1.0, 1.0) * 32767);
        put16(out, static_cast<std::uint32_t>(s) & 0xFFFF);
    }
    out.close();
    if (!out) std::fprintf(stderr, "gen_sounds: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

// A hum of mains-like harmonics with a slow beat and a faint high whine. Every frequency is a
// multiple of 0.5 Hz, so two seconds hold whole periods of all of them.
wave avionics() {
    const int n = 2 * rate;
    struct partial {
        double hz, level;
    };
    const partial partials[] = {{60, 1.0},   {60.5, 0.45}, {120, 0.55}, {180, 0.35}, {240, 0.18},
                                {300, 0.10}, {420, 0.06},  {540, 0.04}, {1850, 0.025}};
    wave w(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        double s = 0;
        for (const partial& p : partials) s += p.level * std::sin(two_pi * p.hz * t);
        s *= 1 + 0.12 * std::sin(two_pi * 2.0 * t);
        w[static_cast<std::size_t>(i)] = s;
    }
    return w;
}

// A one-pole low-pass and a two-pole band-pass, run over the loop twice: the first pass settles
// their state, the second is kept, so the end of the loop runs on into its start.
wave ring_filtered_noise(int n, unsigned seed) {
    std::mt19937 generator(seed);
    wave noise(static_cast<std::size_t>(n));
    for (double& v : noise) v = static_cast<double>(generator()) / 4294967295.0 * 2 - 1;

    const double lp_a = std::exp(-two_pi * 1400.0 / rate);
    const double lp2_a = std::exp(-two_pi * 2600.0 / rate);
    const double rumble_hz = 180, rumble_r = 0.985;
    const double b1 = 2 * rumble_r * std::cos(two_pi * rumble_hz / rate), b2 = -rumble_r * rumble_r;
    double lp = 0, lp2 = 0, y1 = 0, y2 = 0;
    wave out(static_cast<std::size_t>(n));
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < n; ++i) {
            const double x = noise[static_cast<std::size_t>(i)];
            lp = lp_a * lp + (1 - lp_a) * x;
            lp2 = lp2_a * lp2 + (1 - lp2_a) * lp;
            const double y = (1 - rumble_r) * x + b1 * y1 + b2 * y2;
            y2 = y1;
            y1 = y;
            if (pass == 1) out[static_cast<std::size_t>(i)] = 2.2 * lp2 + 0.9 * y;
        }
    }
    return out;
}

// Filtered noise with a slow flutter: a rocket's roar. The flutter rates are multiples of 0.5 Hz.
wave thrusters() {
    const int n = 2 * rate;
    wave w = ring_filtered_noise(n, 1969);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double flutter = 1 + 0.18 * std::sin(two_pi * 3.0 * t) + 0.08 * std::sin(two_pi * 7.5 * t + 1.0) +
                               0.05 * std::sin(two_pi * 13.0 * t + 2.0);
        w[static_cast<std::size_t>(i)] *= flutter;
    }
    return w;
}

// A short tick: a noise snap over a quickly decaying 2.1 kHz ring, faded in and out so that it
// begins and ends at rest.
wave click() {
    const int n = rate * 28 / 1000;
    std::mt19937 generator(7);
    wave w(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double noise = static_cast<double>(generator()) / 4294967295.0 * 2 - 1;
        double s = std::exp(-t / 0.0035) * std::sin(two_pi * 2100 * t) + 0.6 * std::exp(-t / 0.0007) * noise +
                   0.35 * std::exp(-t / 0.006) * std::sin(two_pi * 900 * t);
        const double fade_in = std::min(1.0, i / 12.0);
        const double fade_out = std::min(1.0, (n - 1 - i) / 60.0);
        w[static_cast<std::size_t>(i)] = s * fade_in * fade_out;
    }
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_sounds <sounds folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    bool ok = write_wav(folder + "avionics.wav", avionics());
    ok = write_wav(folder + "thrusters.wav", thrusters()) && ok;
    ok = write_wav(folder + "click.wav", click()) && ok;
    return ok ? 0 : 1;
}
