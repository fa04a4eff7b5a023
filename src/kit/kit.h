// The SVGA graphics kit: 256-colour modes on the virtual VGA framebuffer.
// Every drawing call clips to the current view and to the screen;
// coordinates may be negative or past the edges.
#pragma once

#include <cstdint>

// Drawing modes: SET writes the colour, XOR combines it with the pixel.
using PixelMode = int;
inline constexpr PixelMode SET = 1;
inline constexpr PixelMode XOR = 2;

// A palette entry of three 6-bit components.
struct RGB {
    uint8_t r, g, b;
};

// A bitmap block: width and height in pixels, then width * height pixel
// bytes row by row. The caller allocates it; blkget fills it.
struct RasterBlock {
    int16_t width;
    int16_t height;
    uint8_t data[];
};

// A bitmap font: character width (<= 8) and height (<= 16), then 256
// glyphs of 16 bytes, one byte per pixel row, bit 7 leftmost.
struct Font {
    uint8_t width;
    uint8_t height;
    uint8_t data[4096];
};
static_assert(sizeof(Font) == 4098);

// The largest screen coordinates of the current mode.
extern int maxx;
extern int maxy;

// Modes. The res* calls return 1 on success and 0 when the mode cannot
// be set; restext returns to the 80 x 25 text mode.
int whichvga();
int res800();
int res1024();
int restext();

void drwpoint(PixelMode mode, int colour, int x, int y);
int getpoint(int x, int y);
void drwline(PixelMode mode, int colour, int x1, int y1, int x2, int y2);
void drwfillbox(PixelMode mode, int colour, int x1, int y1, int x2, int y2);
void drwcircle(PixelMode mode, int colour, int cx, int cy, int radius);
void drwfillcircle(PixelMode mode, int colour, int cx, int cy, int radius);
void fillscreen(int colour);  // the view
void fillpage(int colour);    // the whole screen
// Limits every later drawing call to the rectangle (corners inclusive).
// Returns 1, or 0 when the rectangle is not on the screen.
int setview(int x1, int y1, int x2, int y2);

// Copies the screen rectangle (corners inclusive) into block; 1 on success.
int blkget(int x1, int y1, int x2, int y2, RasterBlock *block);
void blkput(PixelMode mode, int x, int y, const RasterBlock *block);
// As blkput, but pixels of colour `transparent` are skipped.
void spriteput(PixelMode mode, int transparent, int x, int y, const RasterBlock *block);

// PCX pictures (8 bits per pixel, RLE, 256-colour palette trailer).
// pcxput draws the picture with its top-left corner at (x, y); it does not
// touch the palette. Both return 1 on success, 0 on any failure.
int pcxput(PixelMode mode, int x, int y, const char *file);
int pcxmake(int x1, int y1, int x2, int y2, const char *file);

// Palettes. palset loads entries first..last into the DAC. palioauto fades
// entries first..last from black to pal (speed > 0) or from pal to black
// (speed < 0); palchgauto fades from one palette to another. Fades step in
// virtual time, yielding between steps; a larger |speed| is faster.
void palset(const RGB *pal, int first, int last);
void palioauto(const RGB *pal, int first, int last, int speed);
void palchgauto(const RGB *from, const RGB *to, int first, int last, int speed);

// Fonts. fontset copies the font into the kit; drwstring draws opaque text
// in it (foreground and background colours) with its top-left at (x, y).
// A built-in 8 x 16 font is in use until fontset is called.
void fontset(const Font *font);
void fontgetinfo(int *width, int *height);
void drwstring(PixelMode mode, int fc, int bc, const char *text, int x, int y);

// No pointer is ever shown; these exist for the programs that call them.
void mousehide();
void mouseshow();
