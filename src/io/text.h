// The game's own text: formatted text in the game font, text sizes, a
// palette-entry setter, a one-line editor and a BIOS key read.
#pragma once

#include "kit/kit.h"

extern Font font;               // the game font as loaded at start-up
extern const Font *fontpointer; // the font installed in the kit

void print(PixelMode pmode, int color, int x, int y, const char *s, ...)
    __attribute__((format(printf, 5, 6)));
void drwchar(PixelMode pmode, int color, int x, int y, char c);
int textwidth(const char *string);
int textheight(const char *string);
void setcol(RGB *p, int r, int g, int b);
void getinput(int x, int y, int fc, int bc, const char *prompt, char *string, int maxlength);
char inkey();
