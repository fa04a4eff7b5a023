// The kit's only contact with the video hardware: the framebuffer of the
// current mode, the rows it has changed, the DAC and the retrace.
#pragma once

#include <cstdint>

#include "kit/kit.h"

namespace kit {

// The current mode's framebuffer, one byte per pixel, rows `width` apart.
// Text mode has no pixels (width and height 0).
struct Surface {
    uint8_t *pixels;
    int width;
    int height;
};
Surface surface();

// Sets a graphics mode (false when there is no such mode) or text mode.
// A graphics mode starts with every pixel 0.
bool set_graphics(int width, int height);
void set_text();

// The rectangle (x1, y1) to (x2, y2), corners inclusive and on the
// screen, was written row by row.
void touch(int x1, int y1, int x2, int y2);

// DAC entries first .. first + count - 1, three 6-bit components each.
void dac_write(int first, int count, const RGB *entries);
void dac_read(int first, int count, RGB *entries);

// Returns at the start of the next vertical retrace.
void wait_retrace();

} // namespace kit
