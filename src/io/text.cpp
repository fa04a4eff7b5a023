#include "io/text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/timer.h"
#include "pc/dos.h"

Font font;
const Font *fontpointer;

namespace {

char printbuffer[1024];

// The installed font's cell size, kept within what a glyph can hold so
// that drwchar never reads past the font block.
void fontsize(int *w, int *h) {
    fontgetinfo(w, h);
    *w = std::clamp(*w, 0, 8);
    *h = std::clamp(*h, 0, 16);
}

const uint8_t *fontblock() {
    if (!fontpointer) fontpointer = fontinuse();
    return reinterpret_cast<const uint8_t *>(fontpointer);
}

} // namespace

void print(PixelMode pmode, int color, int x, int y, const char *s, ...) {
    va_list ap;
    va_start(ap, s);
    std::vsnprintf(printbuffer, sizeof printbuffer, s, ap);
    va_end(ap);
    int w, h;
    fontsize(&w, &h);
    int px = x, py = y;
    for (const char *c = printbuffer; *c; c++) {
        if (*c == '\t') {
            px += 6 * w;
        } else if (*c == '\n') {
            px = x + w; // following lines start one cell in
            py += h;
        } else {
            drwchar(pmode, color, px, py, *c);
            px += w;
        }
    }
}

// Row r shows byte 16 * n + r of the block: the glyph stands two rows
// down, under the last two bytes of the glyph before it (for character 0,
// the two size bytes).
void drwchar(PixelMode pmode, int color, int x, int y, char c) {
    const uint8_t *block = fontblock();
    int w, h;
    fontsize(&w, &h);
    int n = static_cast<uint8_t>(c);
    for (int r = 0; r < h + 2; r++) {
        uint8_t bits = block[16 * n + r];
        for (int col = 0; col < w; col++) {
            if (bits & (0x80 >> col)) drwpoint(pmode, color, x + col, y + r);
        }
    }
}

int textwidth(const char *string) {
    int w, h;
    fontsize(&w, &h);
    return static_cast<int>(std::strlen(string)) * w;
}

int textheight(const char *string) {
    int w, h;
    fontsize(&w, &h);
    return h * (1 + static_cast<int>(std::count(string, string + std::strlen(string), '\n')));
}

void setcol(RGB *p, int r, int g, int b) {
    p->r = static_cast<uint8_t>(r);
    p->g = static_cast<uint8_t>(g);
    p->b = static_cast<uint8_t>(b);
}

void getinput(int x, int y, int fc, int bc, const char *prompt, char *string, int maxlength) {
    maxlength = std::clamp(maxlength, 0, 253);
    mousehide();
    int w = textwidth("A");
    int h = textheight("A");
    int wx = x + textwidth(prompt);

    char buffer[255];
    std::snprintf(buffer, sizeof buffer, "%.*s", maxlength, string);
    drwstring(1, fc, bc, (std::string(prompt) + buffer).c_str(), x, y);
    int pos = static_cast<int>(std::strlen(buffer));

    int blink = 0;
    for (;;) {
        int cx = wx + pos * w;
        drwfillbox(1, blink > 100 ? fc : bc, cx, y, cx + w, y + h);
        MilliDelay(10);
        blink += 5;
        if (blink > 199) blink = 0;

        auto key = static_cast<uint8_t>(inkey());
        if (key >= 32 && key <= 127) {
            // On a full field the character lands in the cell after the
            // last one and is cut off the result.
            buffer[pos] = static_cast<char>(key);
            buffer[pos + 1] = 0;
            drwfillbox(1, bc, cx, y, cx + w, y + h);
            drwfillbox(1, bc, wx, y, wx + maxlength * w + w, y + h);
            drwstring(1, fc, bc, buffer, wx, y);
            if (pos < maxlength) pos++;
        } else if (key == 13) {
            break;
        } else if (key == 8) {
            drwfillbox(1, bc, cx, y, cx + w, y + h);
            if (pos > 0) pos--;
            buffer[pos] = 0;
            drwfillbox(1, bc, wx + w, y, wx + maxlength * w + w, y + h);
            drwstring(1, fc, bc, buffer, wx, y);
        } else if (key == 27) {
            buffer[0] = 0;
            break;
        }
    }
    std::snprintf(string, static_cast<size_t>(maxlength) + 1, "%s", buffer);
    mouseshow();
}

// An extended key (0, then its scan code) is not a character: both
// bytes are taken and 0 is returned.
char inkey() {
    if (!kbhit()) return 0;
    int c = getch();
    if (c == 0) getch();
    return static_cast<char>(c);
}
