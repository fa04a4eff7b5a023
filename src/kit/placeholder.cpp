// TODO(issue 2): placeholder graphics kit until the real one lands.
#include "kit/kit.h"

// Highest coordinates, not sizes: 799 and 599 fit an 800 x 600 screen.
int maxx = 799;
int maxy = 599;

int whichvga() { return 1; }
int res800() { return 1; }
int res1024() { return 1; }
int restext() { return 1; }
void drwpoint(PixelMode, int, int, int) {}
int getpoint(int, int) { return 0; }
void drwline(PixelMode, int, int, int, int, int) {}
void drwfillbox(PixelMode, int, int, int, int, int) {}
void drwcircle(PixelMode, int, int, int, int) {}
void drwfillcircle(PixelMode, int, int, int, int) {}
void fillscreen(int) {}
void fillpage(int) {}
// Reports success for whatever rectangle it gets and keeps none of it.
int setview(int, int, int, int) { return 1; }
// Fills in only the size and leaves the rest of the block as it was. Corners count as inclusive,
// so x1 = 10 and x2 = 19 give width 10.
int blkget(int x1, int y1, int x2, int y2, RasterBlock *b) {
    b->width = static_cast<int16_t>(x2 - x1 + 1);
    b->height = static_cast<int16_t>(y2 - y1 + 1);
    return 1;
}
void blkput(PixelMode, int, int, const RasterBlock *) {}
void spriteput(PixelMode, int, int, int, const RasterBlock *) {}
// 0 is the failure result, so a caller learns that no picture was drawn.
int pcxput(PixelMode, int, int, const char *) { return 0; }
int pcxmake(int, int, int, int, const char *) { return 0; }
void palset(const RGB *, int, int) {}
void palioauto(const RGB *, int, int, int) {}
void palchgauto(const RGB *, const RGB *, int, int, int) {}
void fontset(const Font *) {}
// Both pointers are written without a test, so neither may be null.
void fontgetinfo(int *w, int *h) { *w = 8; *h = 16; }
void drwstring(PixelMode, int, int, const char *, int, int) {}
void mousehide() {}
void mouseshow() {}
