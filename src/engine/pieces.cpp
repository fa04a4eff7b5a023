/*
 * Holds the rules for pieces and the pit they fall into. A piece carries the cell offsets of all
 * four rotations, so turning changes only an index, and testing or writing it adds four offsets to
 * a position. Pit cells store the piece type, with 0 for empty and 40 or more for a special, which
 * is how full rows and the specials in them are recognised.
 */
#include "engine/pieces.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/random.h"
#include "engine/render.h"
#include "specials/animations.h"
#include "specials/specials.h"

// The last piece drawn in each slot, which pickpiece may repeat.
int16_t last_pick[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};

void resetpieces() {
    std::fill(std::begin(last_pick), std::end(last_pick), 2);
}

void generatepiece(PIECE *p, uint8_t pnum) {
    std::memcpy(p->bloc, piecedata[pnum], sizeof p->bloc);
    p->rotation = 0;
    p->type = pnum;
    p->visible = 0;
}

void copypiece(PIECE *p1, PIECE *p2) {
    *p1 = *p2;
}

void rotatepieceright(PIECE *p) {
    p->rotation = (p->rotation + 1) & 3;
}

void rotatepieceleft(PIECE *p) {
    // Adding 3 is one step back modulo 4 without going negative: 0 becomes 3.
    p->rotation = (p->rotation + 3) & 3;
}

int collisioncheck(int px, int py, PIECE *p, uint8_t *spot) {
    const int16_t *cell = p->bloc[p->rotation];
    for (int k = 0; k < 4; k++) {
        int cx = px + cell[2 * k];
        int cy = py + cell[2 * k + 1];
        // Walls and floor block, but there is no upper limit, so a piece may hang above the pit.
        if (cx < 0 || cx >= grid_width || cy >= grid_height) return 1;
        if (cy >= 0 && spot[cy * grid_width + cx]) return 1;
    }
    return 0;
}

// Tests only the top edge; the position must already have passed collisioncheck or the write could
// leave the pit.
void setpiece(int px, int py, PIECE *p, uint8_t *spot) {
    const int16_t *cell = p->bloc[p->rotation];
    for (int k = 0; k < 4; k++) {
        int y = py + cell[2 * k + 1];
        if (y >= 0) spot[y * grid_width + px + cell[2 * k]] = p->type;
    }
}

void setanddrawpiece(PIECE *piece, PLAYER *p) {
    const int16_t *cell = piece->bloc[piece->rotation];
    for (int k = 0; k < 4; k++) {
        int x = p->px + cell[2 * k];
        int y = p->py + cell[2 * k + 1];
        if (y >= 0) {
            p->spot[y * grid_width + x] = piece->type;
            drawblock(x, y, p);
        }
    }
}

// First gives the last piece a chance to repeat, then draws by weight. With weights 10 and 5 for
// pieces 1 and 2, a draw of 12 passes piece 1 and falls within the running sum of 15, giving 2.
int pickpiece(int p) {
    if (randint(100) < repeatprob[last_pick[p]]) return last_pick[p];
    int total = 0;
    for (int i = 0; i < 8; i++) total += pprob[i];
    int num = randint(total) + 1;
    int s = 0;
    for (int i = 1; i <= 7; i++) {
        if (s + pprob[i] >= num) {
            last_pick[p] = static_cast<int16_t>(i);
            return i;
        }
        s += pprob[i];
    }
    return 7;
}

int condensegrid(PLAYER *p) {
    int tot = 0;
    int fired = 0;
    for (int i = 0; i < grid_height; i++) {
        uint8_t *row = p->spot + i * grid_width;
        int rowspecial = 0;
        int j = 0;
        for (; j < grid_width && row[j]; j++)
            if (row[j] >= 40) rowspecial = row[j];
        if (j < grid_width) continue;

        finishanimation(p);
        // A lower row overwrites a higher one, so at most one special fires however many rows are
        // full.
        if (rowspecial) fired = rowspecial;
        tot++;
        if (tot <= 8) p->ganimdata[tot] = static_cast<int16_t>(i);
        // Only rows above the full one shift down, so the rows still to be scanned keep their
        // numbers.
        std::memmove(p->spot + grid_width, p->spot, static_cast<size_t>(i) * grid_width);
        std::memset(p->spot, 0, static_cast<size_t>(grid_width));
    }
    if (tot > 0) {
        // Hands the row list to the animation: full rows 17 and 19 give 2, 17, 19, 0.
        p->ganimdata[0] = static_cast<int16_t>(tot);
        if (tot < 8) p->ganimdata[tot + 1] = 0;
        p->ganimdata[9] = 5;
        p->gridanimation = standardgridanimation;
    }
    // Fired after the rows are gone, so the special meets the pit in its settled state.
    if (fired) activatespecial(fired - 40, p);
    return tot;
}

int gridhaspieces(PLAYER *p) {
    int n = 0;
    for (int k = 0; k < cellcount(); k++)
        if (p->spot[k]) n++;
    return n;
}

int countbits(uint32_t num) {
    int n = 0;
    for (; num; num >>= 1) n += static_cast<int>(num & 1);
    return n;
}
