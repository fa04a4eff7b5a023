/*
 * Animates up to fifty dots that eat away the picture and pile up below. Each step launches at
 * most one dot from a free slot and moves all active ones. A dot rises unseen until it meets a
 * coloured pixel, takes that colour, then falls, erasing the pixel as it leaves. The screen itself
 * is the collision map: colour 0 means free.
 */
#include "frontend/egg.h"

#include "engine/random.h"
#include "engine/render.h"
#include "kit/kit.h"

int voidcolor = 1;

namespace {

DOT d[50];
int test;

bool isfree(int x, int y) {
    return getpoint(x, y) == 0;
}

void settle(DOT *dot) {
    drwpoint(1, dot->c, dot->x, dot->y);
    dot->ym = 0;
}

// Moves a falling dot one column to `side` when the way is clear.
bool slide(DOT *dot, int side) {
    // Both the cell beside and the one below it must be free, so a dot never cuts through a
    // corner.
    if (!isfree(dot->x + side, dot->y + 1) || !isfree(dot->x + side, dot->y)) return false;
    dot->x += side;
    if (dot->x < 0 || dot->x > maxx - 1) {
        dot->x = dot->x < 0 ? 0 : maxx - 1;
        settle(dot);
    } else {
        drwpoint(1, dot->c, dot->x, dot->y);
    }
    // Also true when the dot settled at the screen edge, so movedot does not handle it twice.
    return true;
}

} // namespace

void resetegg() {
    test = 0;
    voidcolor = 1;
    for (DOT &dot : d) dot = DOT{};
}

void egg2() {
    // Only a rand15 result of 37 gives 22 here (37 x 20000 / 32768 = 22.6), a chance of 1 in
    // 32768.
    if (randint(20000) == 22) voidcolor = randint(215);
    if (!test) {
        test = 1;
        for (DOT &dot : d) dot.ym = 0;
    }
    for (DOT &dot : d)
        if (dot.ym == 0) {
            newdot(&dot);
            break;
        }
    for (DOT &dot : d)
        if (dot.ym != 0) movedot(&dot);
}

void newdot(DOT *dot) {
    dot->x = randint(800) + screenleft();
    dot->y = 135;
    dot->ym = -1;
}

void movedot(DOT *dot) {
    drwpoint(1, 0, dot->x, dot->y);
    dot->y += dot->ym;
    if (dot->ym < 0) {
        if (dot->y < 0) {
            // Past the top without a hit, so the dot falls in voidcolor instead.
            dot->ym = 1;
            dot->c = static_cast<uint8_t>(voidcolor);
        } else {
            dot->c = static_cast<uint8_t>(getpoint(dot->x, dot->y));
            if (dot->c != 0) dot->ym = 1;
        }
        return;
    }
    if (dot->y == maxy - 1) return settle(dot);
    if (isfree(dot->x, dot->y + 1)) {
        drwpoint(1, dot->c, dot->x, dot->y);
        return;
    }
    if (!isfree(dot->x + 1, dot->y + 1) && !isfree(dot->x - 1, dot->y + 1)) return settle(dot);
    int first = randint(2) ? 1 : -1;
    if (slide(dot, first) || slide(dot, -first)) return;
    settle(dot);
}
