// Shared by the kit's drawing modules: the clip rectangle and clipped
// pixel runs in either drawing mode.
#pragma once

#include <cstdint>

#include "kit/kit.h"
#include "kit/screen.h"

namespace kit {

// Corners inclusive; empty when x1 > x2 or y1 > y2.
struct Rect {
    int x1, y1, x2, y2;
    bool empty() const { return x1 > x2 || y1 > y2; }
};

// The current view, which always lies within the screen.
Rect clip();
// Back to the whole screen (after a mode set).
void reset_view();

// Writes n pixels of one colour.
void fill_run(uint8_t *dst, int n, uint8_t colour, PixelMode mode);

// A box with corners (x1, y1) and (x2, y2), inclusive, in any order, clipped.
void fill_box(PixelMode mode, uint8_t colour, long long x1, long long y1, long long x2,
              long long y2);
// A horizontal run from x1 to x2 (either order) on row y, clipped.
void hline(PixelMode mode, uint8_t colour, long long x1, long long x2, long long y);

// Copies a w x h picture (rows `stride` apart) to (x, y), clipped to the
// view; pixels equal to `transparent` (0..255) are skipped, -1 skips none.
void blit(PixelMode mode, long long x, long long y, int w, int h, const uint8_t *src, int stride,
          int transparent);

// Reads a w x h screen rectangle at (x, y); pixels off the screen read 0.
void grab(long long x, long long y, int w, int h, uint8_t *dst);

} // namespace kit
