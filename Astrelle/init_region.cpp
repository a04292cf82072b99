// Region file: the text file that lists the hoops, targets, asteroids, comets, fields and planet
// of a flight.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "Astrelle/app_state.h"
#include "Astrelle/init.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenH/hl_string.h"

namespace {

constexpr int token_capacity = 1024;  // longer than any allowed token, so an over-long one is seen

float read_number(std::ifstream& in, const std::string& path) {
    double v = 0;
    in >> v;
    file_scan_ok(path);  // a number that cannot be read stops the program
    // Beyond the float range the conversion would be undefined: take the largest float instead.
    constexpr double largest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(v, -largest, largest));
}

void skip_rest_of_line(std::ifstream& in) {
    for (int c = in.get(); c != EOF && c != '\r' && c != '\n'; c = in.get()) {
    }
    in.clear(in.rdstate() & ~std::ios::failbit);  // the end of the file ends the line too
}

void build_comet(float x, float y, float z, float size) {
    build_asteroid(OBJ_COMET, x, y, z, 0, 0, 0, size);
    for (int n = 0; n < 100; ++n) {
        // Fragments of at least 1 m: a comet whose own size passes its check never fails on them.
        const float fragment = std::max(static_cast<float>(size * (0.1 + 0.1 * sim_random())), 1.0f);
        const float fz = static_cast<float>(z + (10 * sim_random() - 5) * size);
        const float fy = static_cast<float>(y + (10 * sim_random() - 5) * size);
        const float fx = static_cast<float>(x + (10 * sim_random() - 5) * size);
        build_asteroid(OBJ_ASTEROID, fx, fy, fz, 0, 0, 0, fragment);
    }
}

void build_field(float x, float y, float z, float size, float count) {
    double n = static_cast<double>(count) * asteroid_ratios[0];
    if (!(n > 0)) return;
    // Far more than the table holds still ends at "Too many objects!", without an overflowing count.
    n = std::min(n, 1e6);
    const int members = static_cast<int>(std::ceil(n));
    for (int m = 0; m < members; ++m) build_asteroid(OBJ_FIELD, x, y, z, 0, 0, 0, size);
}

void build_planet_record(float x, float y, float z, float size) {
    const double centre = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z);
    if (centre <= size) {
        // Every flight starts at the origin: a planet round it would crush the ships at once.
        if (error_log.is_open())
            error_log << "Region file: PLANET " << x << " " << y << " " << z << " " << size
                      << " encloses the start point and was not built." << std::endl;
        return;
    }
    build_planet(x, y, z, size);
}

}  // namespace

void load_region() {
    clear_world();
    std::string path = region_file_path;
    if (!open_for_read(path, region_file_type, region_file_version, 0)) return;
    std::ifstream& in = current_read_stream();
    char token[token_capacity + 1];
    float v[7];
    while (true) {
        // The file may end right after a keyword: it is still a record, whose numbers are missing.
        const int more = read_token(token, token_capacity, 0);
        if (!more && token[0] == '\0') break;
        check_text_length(token);
        std::string word = token;
        for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        int numbers = 0;
        if (word == "HOOP" || word == "TARGET") numbers = 7;
        else if (word == "ASTEROID" || word == "COMET" || word == "PLANET") numbers = 4;
        else if (word == "FIELD") numbers = 5;
        else if (word == "END") break;
        else continue;
        for (int k = 0; k < numbers; ++k) v[k] = read_number(in, path);
        skip_rest_of_line(in);
        if (word == "HOOP") build_hoop(OBJ_HOOP, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
        else if (word == "TARGET") build_hoop(OBJ_TARGET, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
        else if (word == "ASTEROID") build_asteroid(OBJ_ASTEROID, v[0], v[1], v[2], 0, 0, 0, v[3]);
        else if (word == "COMET") build_comet(v[0], v[1], v[2], v[3]);
        else if (word == "FIELD") build_field(v[0], v[1], v[2], v[3], v[4]);
        else build_planet_record(v[0], v[1], v[2], v[3]);
    }
    in.clear();
    in.close();
    in.clear();
}
