/*
 * Draws shapes and character maps into a canvas of palette indices and saves it as a PCX picture.
 * The shapes all plot through Canvas::set, which drops points outside, so they may hang over an
 * edge. Colours come in only when saving, from game_palette, whose order has to match the indices
 * that cube() and grey() compute.
 */
#include "art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "fileio.h"
#include "kit/pcx.h"

namespace art {

namespace {

// Widens a 6-bit value, 0 to 63, by repeating its top two bits below, so 63 becomes 252 + 3 = 255
// and not 252.
uint8_t to8(int v6) {
    return static_cast<uint8_t>((v6 << 2) | (v6 >> 4));
}

// 4 x 4 Bayer thresholds in (0, 1).
double bayer(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The mask repeats the table every four pixels, and adding a half keeps the result off both 0
    // and 1.
    return (m[y & 3][x & 3] + 0.5) / 16.0;
}

int level(double v, double t) {
    // A value of 2.25 rises to 3 where the threshold is at least 0.75, which is 4 pixels in 16.
    // Whole values never move, as thresholds stay below 1.
    int l = static_cast<int>(std::floor(v + t));
    return std::clamp(l, 0, 5);
}

} // namespace

std::array<uint8_t, 768> game_palette() {
    std::array<uint8_t, 768> p{};
    for (int i = 0; i < 216; ++i) {
        // Undoes cube(): red changes fastest and blue slowest.
        int comp[3] = {i % 6, (i / 6) % 6, i / 36};
        for (int k = 0; k < 3; ++k) p[3 * i + k] = to8(comp[k] * 126 / 10);
    }
    // Entries 232 to 255 stay black from the initialisation.
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 3; ++k) p[3 * (216 + i) + k] = to8(i * 42 / 10);
    return p;
}

Canvas::Canvas(int w, int h, uint8_t fill)
    : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

void Canvas::set(int x, int y, uint8_t c) {
    if (inside(x, y)) pixels[static_cast<std::size_t>(y) * width + x] = c;
}

uint8_t Canvas::get(int x, int y) const {
    return inside(x, y) ? pixels[static_cast<std::size_t>(y) * width + x] : 0;
}

void Canvas::box(int x1, int y1, int x2, int y2, uint8_t c) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) set(x, y, c);
}

void Canvas::line(int x1, int y1, int x2, int y2, uint8_t c) {
    // Bresenham's line with dy kept negative, which serves all directions. From (0, 0) to (3, 1)
    // it sets (0, 0), (1, 0), (2, 1) and (3, 1).
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x1, y1, c);
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x1 += sx;
        if (e2 <= dx) err += dx, y1 += sy;
    }
}

// The extra r rounds the radius up by about half a pixel. Radius 1 fills a 3 x 3 square.
void Canvas::disc(int cx, int cy, int r, uint8_t c) {
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r + r) set(cx + x, cy + y, c);
}

void Canvas::ring(int cx, int cy, int r, uint8_t c) {
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x) {
            int d = x * x + y * y;
            // A disc without the next smaller disc. Radius 3 keeps squared distances from 7 to 12.
            if (d <= r * r + r && d > (r - 1) * (r - 1) + (r - 1)) set(cx + x, cy + y, c);
        }
}

uint8_t dither(double r, double g, double b, int x, int y) {
    // One threshold serves all three components, so equal components stay equal and greys gain no
    // tint.
    double t = bayer(x, y);
    return cube(level(r, t), level(g, t), level(b, t));
}

void stamp(Canvas &c, int x, int y, const std::vector<std::string> &rows, const Legend &legend) {
    for (std::size_t j = 0; j < rows.size(); ++j)
        for (std::size_t i = 0; i < rows[j].size(); ++i) {
            auto it = legend.find(rows[j][i]);
            if (it != legend.end())
                c.set(x + static_cast<int>(i), y + static_cast<int>(j), it->second);
        }
}

void block(Canvas &c, int x, int y, int s, const BlockLook &look) {
    int bevel = std::max(1, s / 8);
    for (int j = 0; j < s; ++j)
        for (int i = 0; i < s; ++i) {
            int edge = std::min({i, j, s - 1 - i, s - 1 - j});
            uint8_t col = look.body;
            if (edge < bevel) {
                // The diagonal from bottom left to top right divides light from dark, and its own
                // pixels are dark.
                bool top_left = (i == edge || j == edge) && i + j < s - 1;
                col = top_left ? look.light : look.dark;
            }
            c.set(x + i, y + j, col);
        }
    // A small shine just inside the top-left corner.
    int g = bevel + 1;
    c.set(x + g, y + g, look.glint);
    c.set(x + g + 1, y + g, look.glint);
    c.set(x + g, y + g + 1, look.glint);
}

void save_pcx(const Canvas &c, const std::string &path) {
    pcx::Image image;
    image.width = c.width;
    image.height = c.height;
    image.pixels = c.pixels;
    image.palette = game_palette();
    std::vector<uint8_t> bytes = pcx::encode(image);
    // An empty result is how the encoder reports failure, and it is caught before the file is
    // touched.
    if (bytes.empty()) throw std::runtime_error("cannot encode " + path);
    fileio::write(path, bytes);
}

} // namespace art
