// How far two RGB pictures of one size differ, in the terms the drawing tolerances are set in.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

struct picture_difference {
    int largest = 0;     // in steps of 1/255, over every channel
    int at = 0;          // the first pixel where it is largest (index from the bottom left, row by row)
    double mean = 0;     // per channel, in steps of 1/255
    double over_two = 0; // share of pixels more than 2 steps off in some channel
};

inline picture_difference compare_pictures(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    picture_difference d;
    long over = 0;
    double sum = 0;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i + 2 < n; i += 3) {
        int most = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const int e = std::abs(a[i + c] - b[i + c]);
            most = std::max(most, e);
            sum += e;
        }
        if (most > d.largest) {
            d.largest = most;
            d.at = static_cast<int>(i / 3);
        }
        over += most > 2 ? 1 : 0;
    }
    if (n > 0) {
        d.mean = sum / static_cast<double>(n);
        d.over_two = static_cast<double>(over) / static_cast<double>(n / 3);
    }
    return d;
}

// For test messages.
inline std::ostream& operator<<(std::ostream& out, const picture_difference& d) {
    return out << "largest " << d.largest << "/255 (pixel " << d.at << "), mean " << d.mean << "/255, "
               << 100 * d.over_two << " % over 2/255";
}
