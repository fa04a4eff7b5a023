/*
 * Fits the picture into the window and copies its pixels there by nearest neighbour, in whole
 * numbers throughout. window_rows inverts the row mapping that scale_rows draws with, so a caller
 * can turn changed picture rows into window rows and redraw just those; the two formulas must
 * change together.
 */
#include "host/sdl/scale.h"

namespace sdl {

Area fit_4_3(int w, int h) {
    Area a{0, 0, w, h};
    // Compares w / h with 4 / 3 without dividing: 1000 x 600 gives 3000 > 2400, so the width
    // becomes 800 and x 100.
    if (static_cast<long>(w) * 3 > static_cast<long>(h) * 4)
        a.w = h * 4 / 3;
    else
        a.h = w * 3 / 4;
    a.x = (w - a.w) / 2;
    a.y = (h - a.h) / 2;
    return a;
}

Placement place_window(int scale, Area usable) {
    while (scale > 1 && (800 * scale > usable.w || 600 * scale > usable.h)) --scale;
    const int w = 800 * scale, h = 600 * scale;
    return {{usable.x + (usable.w - w) / 2, usable.y + (usable.h - h) / 2, w, h}, scale};
}

// Window row r of the area shows picture row (r - to.y) * height / to.h.
void window_rows(int y1, int y2, int height, Area to, int *first, int *last) {
    // Rounds row * to.h / height up: with 600 rows shown in 900, picture row 1 starts at window
    // row 2.
    auto first_showing = [&](long row) {
        return static_cast<int>((row * to.h + height - 1) / height);
    };
    *first = to.y + first_showing(y1);
    *last = to.y + first_showing(y2 + 1L) - 1;
}

void scale_rows(const uint32_t *picture, int width, int height, std::size_t pitch, Area to,
                int first, int last, uint32_t *out, std::size_t out_pitch) {
    if (to.w <= 0 || to.h <= 0) return;
    if (first < to.y) first = to.y;
    if (last > to.y + to.h - 1) last = to.y + to.h - 1;
    for (int r = first; r <= last; ++r) {
        const uint32_t *src =
            picture + static_cast<std::size_t>(static_cast<long>(r - to.y) * height / to.h) * pitch;
        uint32_t *dst = out + static_cast<std::size_t>(r) * out_pitch + to.x;
        if (to.w == width) {
            for (int x = 0; x < width; ++x) dst[x] = src[x];
            continue;
        }
        // Column x shows picture column x * width / to.w, stepped exactly.
        int column = 0, rest = 0;
        for (int x = 0; x < to.w; ++x) {
            dst[x] = src[column];
            // The remainder carries over: 800 columns shown in 1200 give 0, 0, 1, 2 and so on.
            for (rest += width; rest >= to.w; rest -= to.w) ++column;
        }
    }
}

} // namespace sdl
