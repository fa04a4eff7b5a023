/*
 * Paints the pits and their panels, turning grid cells into pixels with each player's own origin
 * and block size. A full redraw clears the screen and, for each living player, lays down the
 * frame, the pit, the panel with its labels and last the figures. Cells and pieces can also be
 * drawn or wiped singly; wiping puts back the background tile of that very cell, so the pattern
 * stays unbroken. Later drawing covers earlier drawing, so the order of calls matters.
 */
#include "engine/render.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "engine/random.h"
#include "engine/score.h"
#include "io/text.h"

namespace {

int cellx(const PLAYER *p, int x) {
    return p->gridx + x * p->bw;
}
int celly(const PLAYER *p, int y) {
    return p->gridy + y * p->bh;
}

// Background sets repeat every two cells both ways. A set that was never
// loaded has no tiles (the kit puts nothing for a null block).
const RasterBlock *tile(int set, int x, int y) {
    if (set < 0 || set >= static_cast<int>(std::size(bgrnd)) || !bgrnd[set]) return nullptr;
    return bgrnd[set]->b[x & 1][y & 1];
}

// Fill, then bw nested lines: bottom and right in `lowright`, left and
// top in `upleft`, the later lines overdrawing the corners.
void bevelbox(int x1, int y1, int x2, int y2, int bw, int lowright, int upleft, int bc) {
    drwfillbox(1, bc, x1, y1, x2, y2);
    for (int i = 0; i < bw; i++) {
        drwline(1, lowright, x1 + i, y2 - i, x2 - i, y2 - i);
        drwline(1, lowright, x2 - i, y2 - i, x2 - i, y1 + i);
        drwline(1, upleft, x1 + i, y2 - i, x1 + i, y1 + i);
        drwline(1, upleft, x1 + i, y1 + i, x2 - i, y1 + i);
    }
}

} // namespace

// 0 when maxx is 800; 112 when it is 1024.
int screenleft() {
    return (maxx - 800) / 2;
}

int screentop() {
    return (maxy - 600) / 2;
}

int panely(const PLAYER *p) {
    return p->gridy + grid_height * p->bh;
}

void drawblock(int x, int y, PLAYER *p) {
    int s = p->spot[y * grid_width + x];
    // Only 1..7 are plain blocks. Specials (40..61) fall outside the range and keep their look
    // under either affliction.
    bool ordinary = s >= 1 && s < 8;
    if (ordinary && (p->afflicted & afflict_freezedried)) {
        // Moves 1..7 to the shapes 8..14. The tile must be put back first, or the old block would
        // show through the see-through pixels.
        s += 7;
        eraseblock(x, y, p);
    } else if (ordinary && (p->afflicted & afflict_transparency)) {
        s = 15;
        eraseblock(x, y, p);
    }
    // Colour 255 is see-through, so the tile shows through 8..15.
    spriteput(1, 255, cellx(p, x), celly(p, y), shape[s]);
}

void eraseblock(int x, int y, PLAYER *p) {
    blkput(1, cellx(p, x), celly(p, y), tile(p->background, x, y));
}

void drawgrid(PLAYER *p) {
    for (int x = 0; x < grid_width; x++) {
        for (int y = 0; y < grid_height; y++) {
            if (p->spot[y * grid_width + x]) {
                drawblock(x, y, p);
            } else {
                eraseblock(x, y, p);
            }
        }
    }
    if (p->active.type != 255) {
        drawpiece(&p->active, cellx(p, p->px), celly(p, p->py), p->bw, p->bh, p->gridy);
    }
    // Comes last so that it acts on the finished pit. The colour is drawn from the game's one
    // random source, so each such redraw also shifts the numbers that later callers get.
    if (p->afflicted & afflict_psycho) {
        drwfillbox(2, randint(256), p->gridx, p->gridy, cellx(p, grid_width),
                   celly(p, grid_height));
    }
}

// Pieces are drawn opaque and without the affliction looks.
void drawpiece(PIECE *p, int x, int y, int w, int h, int top) {
    // The mask wraps the unsigned rotation both ways: 4 becomes 0, and 255, one step below 0,
    // becomes 3.
    const int16_t *cells = p->bloc[p->rotation & 3];
    for (int i = 0; i < 4; i++) {
        int px = x + cells[2 * i] * w;
        int py = y + cells[2 * i + 1] * h;
        // Cells above `top` are skipped, so a piece entering the pit shows only the rows already
        // inside it.
        if (py >= top) blkput(1, px, py, shape[p->type]);
    }
    p->visible = 1;
}

// A `background` of 0 or more is an index into shape; a negative one names tile set -background -
// 1, so -1 is set 0 and -4 is set 3. gx and gy are the piece's grid cell, needed to pick the tile
// of the right parity.
void erasepiece(PIECE *p, int x, int y, int gx, int gy, int w, int h, int top, int background) {
    const int16_t *cells = p->bloc[p->rotation & 3];
    for (int i = 0; i < 4; i++) {
        int cx = cells[2 * i], cy = cells[2 * i + 1];
        int px = x + cx * w;
        int py = y + cy * h;
        if (py < top) continue;
        const RasterBlock *picture =
            background >= 0 ? shape[background] : tile(-background - 1, gx + cx, gy + cy);
        blkput(1, px, py, picture);
    }
    p->visible = 0;
}

void drawbox(int x1, int y1, int x2, int y2, int bw, int hc, int sc, int bc) {
    bevelbox(x1, y1, x2, y2, bw, sc, hc, bc);
}

// The same box as drawbox with the two edge colours swapped, so it looks sunken instead of raised.
void drawpit(int x1, int y1, int x2, int y2, int bw, int hc, int sc, int bc) {
    bevelbox(x1, y1, x2, y2, bw, hc, sc, bc);
}

void prepgrids() {
    palioauto(palette, 0, 255, -10);
    fillscreen(0);
    for (PLAYER *p : person) {
        if (!p || !p->alive) continue;
        int x = p->gridx, y = p->gridy;
        int w = grid_width * p->bw, h = grid_height * p->bh;
        // The frame is filled as well as outlined, so it has to come before drawgrid or it would
        // cover the cells.
        drawbox(x - 4, y - 4, x + w + 4, y + h + 4, 3, 228, 218, 227);
        drawgrid(p);
        drawbox(x - 4, y + h + 5, x + w + 4, maxy - screentop(), 3, 228, 218, bgcolor);
        drawpit(x + 5, y + h + 58, x + 85, y + h + 145, 2, 228, 218, 216);
        drawpit(x + 90, y + h + 120, x + 189, y + h + 142, 2, 228, 218, 216);
        // Half the name's width, which centres the name near x + 100. With t = 30 the name starts
        // at x + 70 and the bars beside it span x + 5 to x + 65 and x + 133 to x + 190.
        int t = textwidth(p->name) / 2;
        // The same text one pixel right and down, drawn first, serves as the shadow of the next
        // line's.
        print(1, 21, x + 101 - t, y + h + 12, "%s", p->name);
        print(1, 28, x + 100 - t, y + h + 11, "%s", p->name);
        drawpit(x + 5, y + h + 15, x + 95 - t, y + h + 25, 1, 230, 219, 14);
        drawpit(x + t + 103, y + h + 15, x + 190, y + h + 25, 1, 230, 219, 14);
        print(1, labelcolor, x + 9, y + h + 128, "Next");
        print(1, labelcolor, x + 5, y + h + 33, "Victim:");
        print(1, labelcolor, x + 90, y + h + 55, " Rows");
        print(1, labelcolor, x + 90, y + h + 70, "Score");
        dostats(p);
    }
    palioauto(palette, 0, 255, 8);
}

namespace {

// Values are drawn opaque and padded with blanks, which wipes the old ones.
void drawvalue(const std::string &value, int width, int x, int y) {
    // Room for 15 characters and the zero, so `width` may be at most 15. At width 7, "42" is
    // followed by five blanks.
    char text[16];
    std::snprintf(text, sizeof text, "%-*.*s", width, width, value.c_str());
    drwstring(1, valuecolor, bgcolor, text, x, y);
}

} // namespace

void dostats(PLAYER *p) {
    if (!p) return;
    int x = p->gridx;
    int y = panely(p);
    // The length is bounded by the field, so a name that fills all 20 bytes is not read past its
    // end.
    std::string victim =
        p->enemy ? std::string(p->enemy->name, strnlen(p->enemy->name, sizeof p->enemy->name))
                 : "[*NOBODY*]";
    drawvalue(victim, 15, x + 65, y + 35);
    drawvalue(std::to_string(p->rows), 7, x + 135, y + 57);
    // getscore also checks the score block and may mark the player tainted, which is why `p` is
    // not const.
    drawvalue(std::to_string(getscore(p)), 7, x + 135, y + 72);
}
