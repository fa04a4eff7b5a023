// Bitmap blocks: screen rectangles copied out and put back.
#include <algorithm>
#include <cstdint>

#include "kit/kit.h"
#include "kit/raster.h"

// Captures a rectangle into a caller-allocated block and draws blocks back through one shared
// blit, whose last argument is the colour to skip, or -1 for none.
int blkget(int x1, int y1, int x2, int y2, RasterBlock *block) {
    if (block == nullptr) return 0;
    const long long left = std::min(x1, x2), top = std::min(y1, y2);
    // Corners 5 and 2 give left 2 and width 4; 64-bit sums keep far-apart corners from overflowing
    // int.
    const long long w = static_cast<long long>(std::max(x1, x2)) - left + 1;
    const long long h = static_cast<long long>(std::max(y1, y2)) - top + 1;
    // Tested before any write, so a refused call leaves block unchanged.
    if (w > INT16_MAX || h > INT16_MAX) return 0;
    block->width = static_cast<int16_t>(w);
    block->height = static_cast<int16_t>(h);
    kit::grab(left, top, static_cast<int>(w), static_cast<int>(h), block->data);
    return 1;
}

void blkput(PixelMode mode, int x, int y, const RasterBlock *block) {
    if (block == nullptr || block->width <= 0 || block->height <= 0) return;
    kit::blit(mode, x, y, block->width, block->height, block->data, block->width, -1);
}

void spriteput(PixelMode mode, int transparent, int x, int y, const RasterBlock *block) {
    if (block == nullptr || block->width <= 0 || block->height <= 0) return;
    // An out-of-range colour such as 256 skips nothing instead of wrapping to 0.
    const int skip = transparent >= 0 && transparent <= 255 ? transparent : -1;
    kit::blit(mode, x, y, block->width, block->height, block->data, block->width, skip);
}
