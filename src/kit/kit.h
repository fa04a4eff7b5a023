// The SVGA graphics kit: 256-colour modes on the virtual VGA framebuffer.
// Every drawing call clips to the current view and to the screen;
// coordinates may be negative or past the edges.
#pragma once

#include <cstdint>

// Drawing modes: SET writes the colour, XOR combines it with the pixel.
// Any other value draws as SET. Colours are taken modulo 256.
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
// be set; a mode set clears the screen and makes the view the whole
// screen. restext returns to the 80 x 25 text mode, where there are no
// pixels to draw and maxx, maxy are -1.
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
void fillscreen(int colour); // the view
void fillpage(int colour);   // the whole screen
// Limits every later drawing call to the part of the rectangle (corners
// inclusive, any order) on the screen. Returns 1, or 0 when no part is on
// the screen, leaving the view as it was.
int setview(int x1, int y1, int x2, int y2);

// Copies the screen rectangle (corners inclusive, any order) into block;
// pixels off the screen read 0. Reads ignore the view. 1 on success, 0
// when a side is longer than 32767.
int blkget(int x1, int y1, int x2, int y2, RasterBlock *block);
void blkput(PixelMode mode, int x, int y, const RasterBlock *block);
// As blkput, but pixels of colour `transparent` are skipped.
void spriteput(PixelMode mode, int transparent, int x, int y, const RasterBlock *block);

// PCX pictures (8 bits per pixel, RLE, 256-colour palette trailer).
// pcxput draws the picture with its top-left corner at (x, y); it does not
// touch the palette. pcxmake saves the rectangle with the DAC's palette,
// through a temporary file renamed over the old one. Both return 1 on
// success, 0 on any failure (missing or bad file, picture over 4096 pixels
// either way), leaving screen and file as they were.
int pcxput(PixelMode mode, int x, int y, const char *file);
int pcxmake(int x1, int y1, int x2, int y2, const char *file);

// Palettes; pal[i] is DAC entry i. palset loads entries first..last into
// the DAC. palioauto fades entries first..last from black to pal (speed > 0)
// or from pal to black (speed < 0); palchgauto fades from one palette to
// another. A fade takes ceil(64 / |speed|) steps, one per vertical retrace,
// each moving about |speed| 6-bit levels, and ends exactly on its target;
// speed 0 loads the target at once.
void palset(const RGB *pal, int first, int last);
void palioauto(const RGB *pal, int first, int last, int speed);
void palchgauto(const RGB *from, const RGB *to, int first, int last, int speed);

// Fonts. fontset copies the font into the kit (sizes over 8 x 16 are cut);
// drwstring draws opaque text in it with its top-left at (x, y): every cell
// is filled, ink in fc and the rest in bc (XOR mode XORs both). A built-in
// 8 x 16 font is in use until fontset is called; fontinuse is the kit's
// copy of the font in use, which follows later fontset calls.
void fontset(const Font *font);
void fontgetinfo(int *width, int *height);
const Font *fontinuse();
void drwstring(PixelMode mode, int fc, int bc, const char *text, int x, int y);

// No pointer is ever shown; these exist for the programs that call them.
void mousehide();
void mouseshow();

namespace kit {
// Power-on state for tests: text mode, the built-in font.
void reset();
} // namespace kit
