// Video modes and the screen limits.
#include "kit/font.h"
#include "kit/kit.h"
#include "kit/raster.h"
#include "kit/screen.h"

int maxx = -1;
int maxy = -1;

namespace {

int set_mode(int width, int height) {
    if (!kit::set_graphics(width, height)) return 0;
    maxx = width - 1;
    maxy = height - 1;
    kit::reset_view();
    return 1;
}

} // namespace

// Every card we drive is a VESA-compatible SVGA with both modes.
int whichvga() {
    return 1;
}

int res800() {
    return set_mode(800, 600);
}
int res1024() {
    return set_mode(1024, 768);
}

int restext() {
    kit::set_text();
    maxx = -1;
    maxy = -1;
    kit::reset_view();
    return 1;
}

void mousehide() {}
void mouseshow() {}

void kit::reset() {
    restext();
    fontset(&kit::builtin_font());
}
