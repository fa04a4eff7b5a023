/*
 * Draws clipped boxes, runs and pictures straight into the framebuffer and reads rectangles back
 * from it. The drawing calls cut their area to the view, return early if nothing is left, write
 * row by row and then report the changed rectangle once through touch. The view is shared state,
 * set by setview or reset_view and empty until one of them has run in a graphics mode.
 */
#include "kit/raster.h"

#include <algorithm>
#include <cstring>

namespace kit {
namespace {

Rect view{0, 0, -1, -1};

// The rectangle limited to the screen of the current mode.
Rect on_screen(Rect r) {
    // In text mode the surface is 0 x 0, so x2 and y2 become -1 and the result is empty.
    const Surface s = surface();
    return {std::max(r.x1, 0), std::max(r.y1, 0), std::min(r.x2, s.width - 1),
            std::min(r.y2, s.height - 1)};
}

} // namespace

// The stored view is cut again at each call, because the mode may have changed since it was set:
// one reaching x = 1023 ends at 799 on an 800-wide screen.
Rect clip() {
    return on_screen(view);
}

void reset_view() {
    const Surface s = surface();
    view = {0, 0, s.width - 1, s.height - 1};
}

// Does no clipping: n must not be negative and the run must lie inside the buffer. XOR with the
// same colour twice restores the pixels.
void fill_run(uint8_t *dst, int n, uint8_t colour, PixelMode mode) {
    if (mode == XOR) {
        for (int i = 0; i < n; ++i) dst[i] ^= colour;
    } else {
        std::memset(dst, colour, static_cast<std::size_t>(n));
    }
}

void hline(PixelMode mode, uint8_t colour, long long x1, long long x2, long long y) {
    fill_box(mode, colour, x1, y, x2, y);
}

void fill_box(PixelMode mode, uint8_t colour, long long x1, long long y1, long long x2,
              long long y2) {
    const Rect c = clip();
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const long long left = std::max<long long>(x1, c.x1), right = std::min<long long>(x2, c.x2);
    const long long top = std::max<long long>(y1, c.y1), bottom = std::min<long long>(y2, c.y2);
    // This return also covers text mode, where the pixel pointer is null.
    if (left > right || top > bottom) return;
    const Surface s = surface();
    const int n = static_cast<int>(right - left + 1);
    for (long long row = top; row <= bottom; ++row)
        fill_run(s.pixels + row * s.width + left, n, colour, mode);
    touch(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
          static_cast<int>(bottom));
}

void blit(PixelMode mode, long long x, long long y, int w, int h, const uint8_t *src, int stride,
          int transparent) {
    const Rect c = clip();
    const long long x1 = std::max<long long>(x, c.x1), x2 = std::min<long long>(x + w - 1, c.x2);
    const long long y1 = std::max<long long>(y, c.y1), y2 = std::min<long long>(y + h - 1, c.y2);
    if (x1 > x2 || y1 > y2) return;
    const Surface s = surface();
    const int n = static_cast<int>(x2 - x1 + 1);
    for (long long row = y1; row <= y2; ++row) {
        // Skips the source rows and columns that were clipped away: with x = -3 and the view
        // starting at 0, each row is read from its fourth pixel.
        const uint8_t *from = src + (row - y) * stride + (x1 - x);
        uint8_t *to = s.pixels + row * s.width + x1;
        if (transparent < 0 && mode != XOR) {
            std::memcpy(to, from, static_cast<std::size_t>(n));
        } else if (transparent < 0) {
            for (int i = 0; i < n; ++i) to[i] ^= from[i];
        } else if (mode != XOR) {
            const uint8_t t = static_cast<uint8_t>(transparent);
            for (int i = 0; i < n; ++i) to[i] = from[i] == t ? to[i] : from[i];
        } else {
            const uint8_t t = static_cast<uint8_t>(transparent);
            // XOR with 0 leaves the screen pixel unchanged, which is how a transparent pixel is
            // skipped here.
            for (int i = 0; i < n; ++i) to[i] ^= from[i] == t ? 0 : from[i];
        }
    }
    touch(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2));
}

// Limited by the screen, not the view. Rows in dst are w apart, and clearing it first gives the
// off-screen parts their 0.
void grab(long long x, long long y, int w, int h, uint8_t *dst) {
    const Surface s = surface();
    std::memset(dst, 0, static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const long long x1 = std::max<long long>(x, 0),
                    x2 = std::min<long long>(x + w - 1, s.width - 1);
    const long long y1 = std::max<long long>(y, 0),
                    y2 = std::min<long long>(y + h - 1, s.height - 1);
    if (x1 > x2 || y1 > y2) return;
    for (long long row = y1; row <= y2; ++row)
        std::memcpy(dst + (row - y) * w + (x1 - x), s.pixels + row * s.width + x1,
                    static_cast<std::size_t>(x2 - x1 + 1));
}

} // namespace kit

int setview(int x1, int y1, int x2, int y2) {
    const kit::Rect r =
        kit::on_screen({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    // A rectangle wholly off the screen is refused and the previous view stays. One partly off is
    // stored already cut: (700, 500) to (900, 700) becomes (700, 500) to (799, 599) at 800 x 600.
    if (r.empty()) return 0;
    kit::view = r;
    return 1;
}
