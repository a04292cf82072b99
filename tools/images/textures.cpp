// Ship, universe and fire textures, sky and light colour pictures and the blank texture: 24-bit
// BMPs. Textures loaded with a luminance filter take their alpha from their brightness, so their
// see-through parts are black. Every texture tiles where the model repeats it.
#include <cmath>
#include <string>

#include "canvas.h"

namespace {

constexpr float pi = 3.14159265f;

float fract(float v) {
    return v - std::floor(v);
}

// Hull plating: panels with seams, rivets and a few lit windows.
Canvas body_side() {
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int px = x / 64, py = y / 32;
            const float tone = 150 + 30 * tile_noise(px + 0.5f, py * 1.7f + 0.5f, 4, 11) +
                               18 * (tile_fbm(x / 32.0f, y / 32.0f, 8, 3, 3) - 0.5f);
            Rgba col = rgb(tone, tone + 3, tone + 8);
            if (x % 64 == 0 || y % 32 == 0) col = rgb(tone * 0.45f, tone * 0.47f, tone * 0.5f);
            else if (x % 64 == 1 || y % 32 == 1) col = rgb(tone * 1.12f, tone * 1.12f, tone * 1.14f);
            const int rx = x % 64, ry = y % 32;
            if ((rx == 4 || rx == 60) && ry % 8 == 4) col = rgb(tone * 0.6f, tone * 0.6f, tone * 0.62f);
            c.set(x, y, col);
        }
    // A row of windows on every other band.
    for (int band = 0; band < 8; band += 2)
        for (int k = 0; k < 8; ++k) {
            const int x0 = 8 + 32 * k, y0 = band * 32 + 12;
            const bool lit = tile_noise(k + 0.5f, band + 0.5f, 8, 5) > 0.35f;
            c.fill_rect(x0, y0, x0 + 14, y0 + 8, rgb(40, 46, 56));
            c.fill_rect(x0 + 1, y0 + 1, x0 + 13, y0 + 7, lit ? rgb(255, 226, 150) : rgb(30, 44, 66));
        }
    return c;
}

// End plates: concentric rings of plating with a hatch in the middle of every tile.
Canvas body_end() {
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float dx = x - 127.5f, dy = y - 127.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float tone = 128 + 26 * std::sin(r / 9.0f) + 20 * (tile_fbm(x / 32.0f, y / 32.0f, 8, 7, 3) - 0.5f);
            Rgba col = rgb(tone, tone + 2, tone + 6);
            if (std::fmod(r, 24.0f) < 1.2f) col = rgb(tone * 0.5f, tone * 0.5f, tone * 0.55f);
            c.set(x, y, col);
        }
    c.disc(127.5f, 127.5f, 22, rgb(70, 76, 86));
    c.ring(127.5f, 127.5f, 16, 18, rgb(200, 170, 60));
    return c;
}

// Bridge: dark hull with a wide band of lit windows.
Canvas bridge() {
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float tone = 96 + 24 * tile_fbm(x / 32.0f, y / 32.0f, 8, 9, 3);
            c.set(x, y, rgb(tone, tone + 4, tone + 12));
        }
    for (int k = 0; k < 8; ++k) {
        c.fill_rect(32 * k + 3, 104, 32 * k + 29, 152, rgb(26, 30, 40));
        c.shape(32 * k + 5, 106, 32 * k + 27, 150, [](float, float) { return true; },
                [](float, float y) { return mix(rgb(70, 150, 210), rgb(190, 230, 255), (y - 106) / 44); });
    }
    c.fill_rect(0, 98, 256, 101, rgb(220, 190, 70));
    c.fill_rect(0, 155, 256, 158, rgb(220, 190, 70));
    return c;
}

// Girder: a steel truss with cross braces on dark gaps (drawn opaque).
Canvas girder(bool see_through) {
    Canvas c(128, 128, see_through ? rgb(0, 0, 0) : rgb(36, 40, 46));
    const Rgba steel = see_through ? rgb(200, 206, 214) : rgb(172, 178, 186);
    auto beam = [&](float ax, float ay, float bx, float by, float w) {
        // Drawn three times across the edges so that the texture tiles.
        for (int ox = -128; ox <= 128; ox += 128)
            for (int oy = -128; oy <= 128; oy += 128) c.line(ax + ox, ay + oy, bx + ox, by + oy, w, steel);
    };
    beam(0, 4, 128, 4, 8);
    beam(0, 124, 128, 124, 8);
    beam(4, 0, 4, 128, 8);
    beam(0, 0, 128, 128, 6);
    beam(128, 0, 0, 128, 6);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            Rgba p = c.get(x, y);
            if (p.r > 100) {
                const float n = 0.85f + 0.3f * tile_fbm(x / 16.0f, y / 16.0f, 8, 21, 3);
                c.set(x, y, rgb(p.r * n, p.g * n, p.b * n));
            }
        }
    return c;
}

// Biodome glass: faint blue tint with bright frame lines; the luminance makes it mostly clear.
Canvas biodome() {
    Canvas c(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float glint = 18 + 22 * tile_fbm(x / 32.0f, y / 32.0f, 4, 31, 3);
            Rgba col = rgb(glint * 0.6f, glint * 0.9f, glint * 1.5f);
            if (x % 32 < 2 || y % 32 < 2) col = rgb(170, 200, 230);
            c.set(x, y, col);
        }
    return c;
}

// Biodome floor: meadows and paths.
Canvas biofloor() {
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float n = tile_fbm(x / 32.0f, y / 32.0f, 8, 41, 4);
            Rgba col = mix(rgb(40, 96, 34), rgb(110, 160, 60), n);
            const float path = std::fabs(std::sin((x + 30 * std::sin(y * 2 * pi / 256)) * 2 * pi / 128));
            if (path < 0.06f) col = rgb(176, 150, 104);
            const float pond = tile_fbm(x / 64.0f, y / 64.0f, 4, 47, 2);
            if (pond > 0.72f) col = mix(rgb(40, 90, 150), rgb(70, 130, 190), (pond - 0.72f) * 3);
            c.set(x, y, col);
        }
    return c;
}

// Fuel tank: brushed metal with a band of hazard stripes. The tank's cylinder runs s (x) once along
// its length and t (y) twelve times round it, so the band lies across x to ring the tank.
Canvas fueltank() {
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float brushed = 170 + 30 * tile_noise(x / 2.0f, y / 48.0f, 128, 51) + 12 * std::sin(x * 2 * pi / 64);
            Rgba col = rgb(brushed, brushed * 0.98f, brushed * 0.94f);
            if (x >= 112 && x < 144) col = fract((x + y) / 32.0f) < 0.5f ? rgb(230, 190, 40) : rgb(40, 40, 40);
            if (x == 111 || x == 144) col = rgb(60, 60, 64);
            c.set(x, y, col);
        }
    return c;
}

// Nozzle: dark burnt metal with heat bands.
Canvas nozzle() {
    Canvas c(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float band = 0.5f + 0.5f * std::sin(y * 2 * pi / 32);
            const float n = tile_fbm(x / 16.0f, y / 16.0f, 8, 61, 3);
            const float heat = std::pow(y / 127.0f, 2.0f);
            Rgba col = rgb(60 + 40 * n + 30 * band, 58 + 36 * n + 20 * band, 62 + 30 * n + 10 * band);
            col = mix(col, rgb(170, 90, 40), heat * 0.5f);
            c.set(x, y, col);
        }
    return c;
}

// Tree atlas: 8 x 8 cells of 32 pixels, trees on black (transparent by their luminance).
Canvas trees() {
    Canvas c(256, 256, rgb(0, 0, 0));
    for (int cell = 0; cell < 64; ++cell) {
        const float x0 = 32.0f * (cell % 8), y0 = 32.0f * (cell / 8);
        const int kind = cell % 7;
        const float cx = x0 + 16;
        c.fill_rect(int(cx) - 1, int(y0), int(cx) + 2, int(y0) + 10, rgb(120, 84, 50));
        const Rgba leaf = mix(rgb(50, 150, 50), rgb(150, 200, 70), kind / 6.0f);
        const Rgba dark = mix(rgb(30, 100, 40), rgb(90, 140, 40), kind / 6.0f);
        if (kind % 3 == 0) {  // conifer
            for (int k = 0; k < 3; ++k)
                c.polygon({{cx - 11 + 2 * k, y0 + 6 + 6 * k}, {cx, y0 + 18 + 6 * k}, {cx + 11 - 2 * k, y0 + 6 + 6 * k}},
                          k % 2 ? leaf : dark);
        } else {  // round crown
            c.disc(cx, y0 + 17, 9.5f - (kind % 2), dark);
            c.disc(cx - 3, y0 + 19, 6, leaf);
            c.disc(cx + 4, y0 + 15, 5, leaf);
            if (kind == 4) c.disc(cx + 2, y0 + 22, 2, rgb(230, 90, 80));
        }
    }
    return c;
}

// Asteroid: cratered rock, tiling.
Canvas asteroid() {
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float n = tile_fbm(x / 32.0f, y / 32.0f, 8, 71, 5);
            float crater = 0;
            for (int k = 0; k < 14; ++k) {
                const float kx = 256 * tile_noise(k + 0.5f, 0.5f, 64, 73), ky = 256 * tile_noise(k + 0.5f, 3.5f, 64, 73);
                const float kr = 8 + 18 * tile_noise(k + 0.5f, 7.5f, 64, 73);
                float dx = std::fabs(x - kx), dy = std::fabs(y - ky);
                dx = std::min(dx, 256 - dx);
                dy = std::min(dy, 256 - dy);
                const float d = std::sqrt(dx * dx + dy * dy) / kr;
                if (d < 1) crater += d < 0.8f ? -0.25f * (1 - d) : 0.35f * (1 - std::fabs(d - 0.9f) * 10);
            }
            const float tone = std::clamp(0.35f + 0.55f * n + crater, 0.0f, 1.0f);
            c.set(x, y, rgb(50 + 120 * tone, 44 + 108 * tone, 38 + 92 * tone));
        }
    return c;
}

// Comet tail: soft streaks along the tail, brighter in the middle, fading at the ends.
Canvas comet_tail() {
    Canvas c(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float streak = tile_fbm(x / 8.0f, y / 64.0f, 16, 81, 3);
            const float across = std::sin(pi * x / 127.0f);
            const float v = std::clamp(across * (0.35f + 0.8f * streak), 0.0f, 1.0f);
            c.set(x, y, rgb(170 * v, 200 * v, 255 * v));
        }
    return c;
}

// Planet: an equirectangular world of oceans, continents, ice caps and clouds (512 x 256).
Canvas planet() {
    Canvas c(512, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            const float lat = (y / 255.0f - 0.5f) * pi;
            const float land = tile_fbm(x / 64.0f, y / 64.0f, 8, 91, 6);
            const float cloud = tile_fbm(x / 32.0f, y / 48.0f, 16, 97, 5);
            Rgba col;
            if (land < 0.52f) col = mix(rgb(10, 30, 80), rgb(30, 80, 150), land / 0.52f);
            else if (land < 0.55f) col = rgb(200, 190, 140);
            else col = mix(rgb(50, 110, 40), rgb(140, 120, 80), std::min(1.0f, (land - 0.55f) * 4));
            if (std::fabs(lat) > 1.25f) col = rgb(235, 240, 245);
            if (cloud > 0.58f) col = mix(col, rgb(250, 250, 252), std::min(1.0f, (cloud - 0.58f) * 5));
            c.set(x, y, col);
        }
    return c;
}

// Torpedo and explosion atlas: quarters of 128 x 128 (torpedo lower left, kind 1 lower right,
// kinds 2..4 upper right, kind 5 upper left); black is transparent.
Canvas fire_atlas() {
    Canvas c(256, 256, rgb(0, 0, 0));
    auto glow = [&](int x0, int y0, Rgba core, Rgba rim, float sharp, unsigned seed, float rays) {
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const float dx = (x - 63.5f) / 64, dy = (y - 63.5f) / 64;
                float r = std::sqrt(dx * dx + dy * dy);
                const float a = std::atan2(dy, dx);
                if (rays > 0) r *= 1 + 0.25f * std::pow(std::fabs(std::sin(a * rays)), 8.0f) * -1;
                const float n = tile_fbm(x / 16.0f, y / 16.0f, 8, seed, 4);
                const float v = std::clamp(std::pow(std::max(0.0f, 1 - r), sharp) * (0.6f + 0.8f * n), 0.0f, 1.0f);
                const Rgba col = mix(rim, core, std::min(1.0f, v * 1.4f));
                c.set(x0 + x, y0 + y, rgb(col.r * v, col.g * v, col.b * v));
            }
    };
    glow(0, 0, rgb(255, 255, 255), rgb(255, 60, 40), 1.6f, 101, 4);      // torpedo: hot star with rays
    glow(128, 0, rgb(255, 250, 210), rgb(255, 120, 20), 1.1f, 103, 0);   // kind 1 explosion
    glow(128, 128, rgb(255, 220, 140), rgb(200, 60, 10), 0.9f, 107, 0);  // kinds 2..4 fire puffs
    glow(0, 128, rgb(200, 230, 255), rgb(60, 90, 200), 1.3f, 109, 0);    // kind 5 blue flash
    return c;
}

// Engine flame: s = 0 at the nozzle, 1 at the tip; t runs around it.
Canvas flame() {
    Canvas c(128, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            const float s = x / 127.0f;
            const float streak = tile_fbm(x / 32.0f, y / 4.0f, 4, 111, 3);
            const float v = std::clamp(std::pow(1 - s, 1.4f) * (0.7f + 0.6f * streak), 0.0f, 1.0f);
            const Rgba col = mix(rgb(255, 110, 30), rgb(255, 250, 220), std::pow(1 - s, 3.0f));
            c.set(x, y, rgb(col.r * v, col.g * v, col.b * v));
        }
    return c;
}

struct SkyStyle {
    const char* name;
    Rgba zenith, horizon, haze, night;
    float contrast;
};

// Sky colours: x (0..63) from the horizon up to the zenith, y (0..255) from night through dawn to day.
Canvas sky_colours(const SkyStyle& s) {
    Canvas c(64, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 64; ++x) {
            const float day = std::clamp((y - 64) / 160.0f, 0.0f, 1.0f);
            const float dawn = std::exp(-std::pow((y - 90) / 30.0f, 2.0f));
            const float up = x / 63.0f;
            Rgba lit = mix(s.horizon, s.zenith, std::pow(up, s.contrast));
            lit = mix(lit, s.haze, (1 - up) * 0.5f);
            Rgba col = mix(s.night, lit, day);
            col = mix(col, rgb(250, 140, 70), dawn * (1 - up) * 0.8f);
            c.set(x, y, col);
        }
    return c;
}

// Light colours: rows 0..511 follow the sun (morning rise up to 255, evening set after it),
// columns hold the light tables the renderer samples (3, 8, ..., 38).
Canvas light_colours(const SkyStyle& s) {
    Canvas c(64, 512);
    for (int y = 0; y < 512; ++y) {
        const float sun = y < 256 ? y / 255.0f : (511 - y) / 255.0f;  // 0 night .. 1 full day
        const float warm = std::exp(-std::pow((sun - 0.35f) / 0.15f, 2.0f));
        for (int x = 0; x < 64; ++x) {
            const int table = x / 5;
            Rgba base = mix(s.night, mix(s.horizon, rgb(255, 255, 250), 0.6f), sun);
            base = mix(base, rgb(255, 150, 80), warm * 0.6f);
            const float level = 0.55f + 0.05f * (table % 9);
            c.set(x, y, rgb(base.r * level + 20, base.g * level + 20, base.b * level + 24));
        }
    }
    return c;
}

}  // namespace

void write_textures(const std::string& res) {
    const std::string b = res + "/bitmaps/";
    body_side().write_bmp(b + "ship/body_side.bmp");
    body_end().write_bmp(b + "ship/body_end.bmp");
    bridge().write_bmp(b + "ship/bridge.bmp");
    girder(false).write_bmp(b + "ship/girder.bmp");
    girder(true).write_bmp(b + "ship/tunnel.bmp");
    biodome().write_bmp(b + "ship/biodome.bmp");
    biofloor().write_bmp(b + "ship/biofloor.bmp");
    fueltank().write_bmp(b + "ship/fueltank.bmp");
    nozzle().write_bmp(b + "ship/nozzle.bmp");
    trees().write_bmp(b + "ship/tree.bmp");
    asteroid().write_bmp(b + "universe/asteroid.bmp");
    comet_tail().write_bmp(b + "universe/comet tail.bmp");
    planet().write_bmp(b + "universe/planet.bmp");
    fire_atlas().write_bmp(b + "fire/torpedo.bmp");
    flame().write_bmp(b + "fire/flame.bmp");
    const SkyStyle styles[] = {
        {"clean", rgb(40, 90, 200), rgb(150, 190, 240), rgb(200, 215, 235), rgb(4, 6, 16), 0.8f},
        {"misty", rgb(90, 120, 180), rgb(190, 200, 215), rgb(215, 220, 228), rgb(8, 10, 18), 1.2f},
        {"foggy", rgb(150, 155, 165), rgb(190, 192, 196), rgb(200, 200, 204), rgb(12, 12, 16), 2.0f},
        {"hialt", rgb(10, 30, 110), rgb(90, 140, 220), rgb(140, 170, 220), rgb(2, 2, 8), 0.5f},
        {"ocast", rgb(110, 115, 125), rgb(150, 152, 158), rgb(160, 162, 166), rgb(8, 8, 10), 1.5f},
    };
    for (const SkyStyle& s : styles) {
        sky_colours(s).write_bmp(b + "skycolors/Earth/sky_colors_earth_" + s.name + ".bmp");
        light_colours(s).write_bmp(b + "skycolors/Earth/light_colors_earth_" + s.name + ".bmp");
    }
    // Mars: reddish skies for the files a planet kind of 1 would name.
    const SkyStyle mars[] = {
        {"clean", rgb(190, 140, 110), rgb(220, 170, 120), rgb(225, 185, 150), rgb(8, 4, 4), 1.0f},
        {"hialt", rgb(90, 60, 60), rgb(190, 130, 100), rgb(200, 150, 120), rgb(4, 2, 2), 0.6f},
    };
    for (const SkyStyle& s : mars) {
        sky_colours(s).write_bmp(b + "skycolors/Mars/sky_colors_mars_" + s.name + ".bmp");
        light_colours(s).write_bmp(b + "skycolors/Mars/light_colors_mars_" + s.name + ".bmp");
    }
    Canvas(16, 16, rgb(255, 255, 255)).write_bmp(b + "blank.bmp");
}
