#include "kit/raster.h"

#include <algorithm>
#include <cstring>

namespace kit {
namespace {

Rect view{0, 0, -1, -1};

// The rectangle limited to the screen of the current mode.
Rect on_screen(Rect r) {
    const Surface s = surface();
    return {std::max(r.x1, 0), std::max(r.y1, 0), std::min(r.x2, s.width - 1),
            std::min(r.y2, s.height - 1)};
}

} // namespace

Rect clip() {
    return on_screen(view);
}

void reset_view() {
    const Surface s = surface();
    view = {0, 0, s.width - 1, s.height - 1};
}

void fill_run(uint8_t *dst, int n, uint8_t colour, PixelMode mode) {
    if (mode == XOR) {
        for (int i = 0; i < n; ++i) dst[i] ^= colour;
    } else {
        std::memset(dst, colour, static_cast<std::size_t>(n));
    }
}

void hline(PixelMode mode, uint8_t colour, long long x1, long long x2, long long y) {
    const Rect c = clip();
    if (x1 > x2) std::swap(x1, x2);
    if (y < c.y1 || y > c.y2 || x2 < c.x1 || x1 > c.x2) return;
    const int a = static_cast<int>(std::max<long long>(x1, c.x1));
    const int b = static_cast<int>(std::min<long long>(x2, c.x2));
    const Surface s = surface();
    const int row = static_cast<int>(y);
    fill_run(s.pixels + static_cast<std::size_t>(row) * s.width + a, b - a + 1, colour, mode);
    touch(row, row);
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
        const uint8_t *from = src + (row - y) * stride + (x1 - x);
        uint8_t *to = s.pixels + row * s.width + x1;
        if (transparent < 0 && mode != XOR) {
            std::memcpy(to, from, static_cast<std::size_t>(n));
        } else {
            for (int i = 0; i < n; ++i) {
                if (from[i] == transparent) continue;
                to[i] = mode == XOR ? static_cast<uint8_t>(to[i] ^ from[i]) : from[i];
            }
        }
    }
    touch(static_cast<int>(y1), static_cast<int>(y2));
}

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
    if (r.empty()) return 0;
    kit::view = r;
    return 1;
}
