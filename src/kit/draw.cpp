// Points, lines, boxes, circles and screen fills.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kit/kit.h"
#include "kit/raster.h"
#include "pc/vga.h"

namespace {

void plot(PixelMode mode, uint8_t colour, long long x, long long y) {
    kit::hline(mode, colour, x, x, y);
}

// Half-width of the disc of radius r on the row dy from its centre: the
// pixels with x * x + dy * dy < r * r + r, which matches the midpoint
// circle. -1 off the disc.
long long disc_half_width(long long r, long long dy) {
    const long long limit = r * r + r - 1 - dy * dy;
    if (r == 0) return dy == 0 ? 0 : -1;
    if (limit < 0) return -1;
    long long w = static_cast<long long>(std::sqrt(static_cast<double>(limit)));
    while (w * w > limit) --w;
    while ((w + 1) * (w + 1) <= limit) ++w;
    return w;
}

// Rows of the disc that can be on the screen.
void disc_rows(int cy, int radius, long long &from, long long &to) {
    const kit::Rect c = kit::clip();
    from = std::max<long long>(-radius, static_cast<long long>(c.y1) - cy);
    to = std::min<long long>(radius, static_cast<long long>(c.y2) - cy);
}

} // namespace

void drwpoint(PixelMode mode, int colour, int x, int y) {
    plot(mode, static_cast<uint8_t>(colour), x, y);
}

int getpoint(int x, int y) {
    const kit::Surface s = kit::surface();
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
    const std::size_t offset = static_cast<std::size_t>(y) * s.width + x;
    pc::vga_read(offset);
    return s.pixels[offset];
}

// Bresenham: step along the major axis; the minor offset at step i is
// i * minor / major rounded half up, so both endpoints are drawn. Only
// the steps that can reach the view are visited.
void drwline(PixelMode mode, int colour, int x1, int y1, int x2, int y2) {
    const uint8_t c8 = static_cast<uint8_t>(colour);
    const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
    const long long adx = std::llabs(dx), ady = std::llabs(dy);
    const bool x_major = adx >= ady;
    const long long major = x_major ? adx : ady, minor = x_major ? ady : adx;
    const int smaj = (x_major ? dx : dy) < 0 ? -1 : 1;
    const int smin = (x_major ? dy : dx) < 0 ? -1 : 1;
    const long long start = x_major ? x1 : y1;
    const kit::Rect c = kit::clip();
    if (c.empty()) return;
    const long long lo = x_major ? c.x1 : c.y1, hi = x_major ? c.x2 : c.y2;
    // Steps i in 0..major with start + smaj * i within lo..hi.
    long long i0 = smaj > 0 ? lo - start : start - hi;
    long long i1 = smaj > 0 ? hi - start : start - lo;
    i0 = std::max(i0, 0LL);
    i1 = std::min(i1, major);
    for (long long i = i0; i <= i1; ++i) {
        // 128-bit: the product overflows for lines spanning the int range.
        const long long off =
            major == 0 ? 0
                       : static_cast<long long>((__int128{2} * i * minor + major) / (2 * major));
        const long long a = start + smaj * i;
        const long long b = (x_major ? y1 : x1) + smin * off;
        if (x_major)
            plot(mode, c8, a, b);
        else
            plot(mode, c8, b, a);
    }
}

void drwfillbox(PixelMode mode, int colour, int x1, int y1, int x2, int y2) {
    kit::fill_box(mode, static_cast<uint8_t>(colour), x1, y1, x2, y2);
}

// The outline is the disc's pixels that touch a pixel outside it, so every
// pixel is drawn once and an XOR circle can be undone.
void drwcircle(PixelMode mode, int colour, int cx, int cy, int radius) {
    if (radius < 0) return;
    const uint8_t c8 = static_cast<uint8_t>(colour);
    long long from, to;
    disc_rows(cy, radius, from, to);
    for (long long dy = from; dy <= to; ++dy) {
        const long long w = disc_half_width(radius, dy);
        const long long inner =
            std::min({disc_half_width(radius, dy - 1), disc_half_width(radius, dy + 1), w - 1});
        if (inner < 0) {
            kit::hline(mode, c8, cx - w, cx + w, cy + dy); // the whole row is edge
        } else {
            kit::hline(mode, c8, cx - w, cx - inner - 1, cy + dy);
            kit::hline(mode, c8, cx + inner + 1, cx + w, cy + dy);
        }
    }
}

void drwfillcircle(PixelMode mode, int colour, int cx, int cy, int radius) {
    if (radius < 0) return;
    long long from, to;
    disc_rows(cy, radius, from, to);
    for (long long dy = from; dy <= to; ++dy) {
        const long long w = disc_half_width(radius, dy);
        kit::hline(mode, static_cast<uint8_t>(colour), cx - w, cx + w, cy + dy);
    }
}

void fillscreen(int colour) {
    const kit::Rect c = kit::clip();
    drwfillbox(SET, colour, c.x1, c.y1, c.x2, c.y2);
}

void fillpage(int colour) {
    const kit::Surface s = kit::surface();
    if (s.width == 0) return;
    std::fill(s.pixels, s.pixels + static_cast<std::size_t>(s.width) * s.height,
              static_cast<uint8_t>(colour));
    kit::touch(0, 0, s.width - 1, s.height - 1);
}
