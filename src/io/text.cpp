// TODO(issue 4): placeholder until text output lands.
#include "io/text.h"

Font font;
const Font *fontpointer;

void print(PixelMode, int, int, int, const char *, ...) {}
void drwchar(PixelMode, int, int, int, char) {}
int textwidth(const char *) { return 0; }
int textheight(const char *) { return 0; }
void setcol(RGB *p, int r, int g, int b) {
    p->r = static_cast<uint8_t>(r);
    p->g = static_cast<uint8_t>(g);
    p->b = static_cast<uint8_t>(b);
}
void getinput(int, int, int, int, const char *, char *string, int) { string[0] = 0; }
char inkey() { return 0; }
