/*
 * Computes the pit backgrounds one pixel at a time, with no stored pictures. pixel picks a pattern
 * function by set number, and each derives its colour purely from x, y and constants, so pixels
 * may be asked for in any order. Seamless repeats come from periods of 19 or 38 pixels, from
 * distances measured around the tile's edges, or from per-pixel noise that has no shape to break.
 */
#include "tiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "art.h"

namespace tiles {

using art::cube;
using art::grey;

namespace {

constexpr double tau = 2 * M_PI;

// Stable pseudo-random value 0..255 for a position and a seed.
int hash(int x, int y, int seed) {
    // Unsigned arithmetic lets the products wrap without undefined behaviour. Callers compare the
    // 0..255 result with thresholds, so h < 3 picks roughly 3 pixels in 256.
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(seed) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<int>(h & 255);
}

// 2 x 2 ordered dither: its period divides the tile size, so it tiles.
uint8_t dither2(double r, double g, double b, int x, int y) {
    static const double t[2][2] = {{0.125, 0.625}, {0.875, 0.375}};
    // A level of 0.5 becomes 1 on the two pixels of each 2 x 2 group whose threshold is at least
    // 0.5, and 0 on the other two.
    double d = t[y & 1][x & 1];
    auto lv = [d](double v) { return std::clamp(static_cast<int>(std::floor(v + d)), 0, 5); };
    return cube(lv(r), lv(g), lv(b));
}

// Distance on the torus of the tile between two points.
double wrap_distance(double x1, double y1, double x2, double y2) {
    double dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    // The shorter way round: x 1 and x 37 are 36 apart directly but 2 across the edge.
    dx = std::min(dx, size - dx);
    dy = std::min(dy, size - dy);
    return std::sqrt(dx * dx + dy * dy);
}

uint8_t cell_grid(int x, int y) {
    bool vx = x % 19 == 0, vy = y % 19 == 0;
    if (vx && vy) return cube(0, 1, 2);
    if (vx || vy) return cube(0, 0, 1);
    return 0;
}

uint8_t bricks(int x, int y) {
    static const int tops[4] = {0, 9, 19, 28};
    // Rows are 9, 10, 9 and 10 pixels high, filling 38 exactly; odd rows shift their joints by 9,
    // to x 10 and 29.
    int row = y < 9 ? 0 : y < 19 ? 1 : y < 28 ? 2 : 3;
    if (y == tops[row]) return 0;
    if ((x + (row % 2) * 9) % 19 == 0) return 0;
    return y == tops[row] + 1 ? cube(2, 0, 0) : cube(1, 0, 0);
}

uint8_t stripes(int x, int y) {
    int d = (x + y) % 19;
    return d < 5 ? cube(1, 0, 1) : d == 5 ? cube(1, 0, 2) : 0;
}

uint8_t checker(int x, int y) {
    return ((x / 19) + (y / 19)) % 2 ? cube(0, 1, 0) : grey(1);
}

uint8_t stars(int x, int y) {
    int h = hash(x, y, 4);
    if (h < 3) return grey(9);
    if (h < 9) return grey(5);
    if (h < 20) return grey(2);
    return h < 60 ? cube(0, 0, 1) : 0;
}

uint8_t wood(int x, int y) {
    double grain = std::sin(tau * x / 19 + 1.6 * std::sin(tau * y / 38));
    double v = 0.45 + 0.35 * grain;
    return dither2(v + 0.25, v * 0.45, 0, x, y);
}

uint8_t circuit(int x, int y) {
    bool pad = (std::abs(x - 14) <= 1 && std::abs(y - 5) <= 1) ||
               (std::abs(x - 33) <= 1 && std::abs(y - 24) <= 1) ||
               (std::abs(x - 4) <= 1 && std::abs(y - 30) <= 1);
    if (pad) return cube(1, 2, 0);
    // Two traces cross the tile's edge: row 5 leaves at x 37 and resumes at x 0, column 20 leaves
    // at y 37 and resumes at y 0.
    bool trace = (y == 5 && (x >= 14 || x <= 2)) || (x == 33 && y >= 5 && y <= 24) ||
                 (y == 24 && x >= 20 && x <= 33) || (x == 20 && (y >= 24 || y <= 1)) ||
                 (x == 4 && y >= 12 && y <= 30) || (y == 12 && x <= 4);
    return trace ? cube(0, 2, 0) : cube(0, 1, 0);
}

uint8_t cobbles(int x, int y) {
    static const double seeds[9][2] = {{5, 6},   {19, 3}, {31, 9},  {10, 19}, {24, 16},
                                       {35, 24}, {4, 31}, {17, 30}, {28, 34}};
    double best = 1e9, second = 1e9;
    int which = 0;
    for (int i = 0; i < 9; ++i) {
        double d = wrap_distance(x, y, seeds[i][0], seeds[i][1]);
        if (d < best)
            second = best, best = d, which = i;
        else if (d < second)
            second = d;
    }
    // Where the two nearest seeds are almost equally far lies the border between stones, so a
    // small difference draws the joint.
    if (second - best < 1.2) return 0;
    static const uint8_t shades[3] = {grey(2), grey(3), grey(4)};
    return hash(x, y, 7) < 40 ? grey(1) : shades[which % 3];
}

uint8_t dots(int x, int y) {
    double teal = std::min(wrap_distance(x, y, 9, 9), wrap_distance(x, y, 28, 28));
    double plum = std::min(wrap_distance(x, y, 28, 9), wrap_distance(x, y, 9, 28));
    if (teal < 2.2) return cube(0, 2, 2);
    if (teal < 3.2) return cube(0, 1, 1);
    if (plum < 2.2) return cube(2, 0, 2);
    if (plum < 3.2) return cube(1, 0, 1);
    return 0;
}

uint8_t argyle(int x, int y) {
    int d = std::abs(x - 19) + std::abs(y - 19);
    bool line = (x + y) % 19 == 0 || (x - y + 38) % 19 == 0;
    if (line) return grey(4);
    return d < 19 ? cube(1, 0, 1) : cube(0, 0, 1);
}

uint8_t waves(int x, int y) {
    double s = 3 * std::sin(tau * x / 38);
    // Four bands of 9.5 rows fit the tile, an even number, so the colours still alternate across
    // the bottom edge. Adding 8 keeps band from going negative without changing its parity.
    int band = static_cast<int>(std::floor((y + s) * 4 / 38 + 8));
    return band % 2 ? cube(0, 1, 1) : cube(0, 0, 1);
}

uint8_t chevrons(int x, int y) {
    // The offset is 9 at both sides of a cell and 0 in its middle, so neighbouring cells join: the
    // band fills rows 0..3 at x 9 and rows 10..13 at x 0.
    int v = (y + std::abs(x % 19 - 9)) % 19;
    return v < 4 ? cube(1, 1, 0) : v == 4 ? cube(2, 2, 0) : 0;
}

uint8_t tartan(int x, int y) {
    bool vs = x % 19 >= 3 && x % 19 <= 7, hs = y % 19 >= 3 && y % 19 <= 7;
    bool thin = x % 19 == 13 || y % 19 == 13;
    if (vs && hs) return cube(1, 0, 1);
    if (vs) return cube(1, 0, 0);
    if (hs) return cube(0, 0, 1);
    return thin ? grey(3) : cube(0, 1, 0);
}

uint8_t granite(int x, int y) {
    int h = hash(x, y, 13);
    return h < 90 ? 0 : h < 180 ? grey(1) : h < 240 ? grey(2) : grey(4);
}

uint8_t weave(int x, int y) {
    bool across = ((x / 19) + (y / 19)) % 2 == 0;
    int t = (across ? y : x) % 19;
    int strand = t / 6; // three strands per cell, separated by dark gaps
    // t 17 and 18 both belong to the gap; without the second test, 18 would start a fourth strand
    // one pixel wide.
    if (t % 6 == 5 || t == 18) return 0;
    return strand == 1 ? cube(1, 0, 0) : cube(1, 1, 0);
}

uint8_t ripples(int x, int y) {
    double d = 1e9;
    // Centres at 38 stand for those at 0 in the next tile, so the rings meet across the edges.
    for (double cx : {0.0, 19.0, 38.0})
        for (double cy : {0.0, 19.0, 38.0}) d = std::min(d, std::hypot(x - cx, y - cy));
    int band = static_cast<int>(d / 2.5);
    return band % 2 ? cube(0, 0, 1) : 0;
}

uint8_t lattice(int x, int y) {
    bool line = (x + y) % 19 == 0 || (x - y + 38) % 19 == 0;
    // Since 19 is odd, both diagonals meet only where x and y are multiples of 19.
    bool knot = (x + y) % 19 == 0 && (x - y + 38) % 19 == 0;
    if (knot) return cube(0, 2, 2);
    return line ? cube(0, 1, 1) : grey(1);
}

uint8_t plasma(int x, int y) {
    // All three sines complete whole cycles over 38 pixels, so opposite edges match.
    double v = (std::sin(tau * x / 38) + std::sin(tau * y / 38) + std::sin(tau * (x + y) / 38)) / 3;
    return dither2(0.55 + 0.5 * v, 0, 0.9 - 0.4 * v, x, y);
}

} // namespace

uint8_t pixel(int n, int x, int y) {
    switch (n) {
    case 0:
        return cell_grid(x, y);
    case 1:
        return bricks(x, y);
    case 2:
        return stripes(x, y);
    case 3:
        return checker(x, y);
    case 4:
        return stars(x, y);
    case 5:
        return wood(x, y);
    case 6:
        return circuit(x, y);
    case 7:
        return cobbles(x, y);
    case 8:
        return dots(x, y);
    case 9:
        return argyle(x, y);
    case 10:
        return waves(x, y);
    case 11:
        return chevrons(x, y);
    case 12:
        return tartan(x, y);
    case 13:
        return granite(x, y);
    case 14:
        return weave(x, y);
    case 15:
        return ripples(x, y);
    case 16:
        return lattice(x, y);
    // Set 17, and any number outside 0..16, gets plasma.
    default:
        return plasma(x, y);
    }
}

} // namespace tiles
