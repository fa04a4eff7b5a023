/*
 * Chooses where a computer player below Master puts its piece, by trying placements on a copy of
 * the pit and scoring each one. cogitate sets the shared p and t, then steps resolve and advance
 * through the phases: 0 asks for a new search, 1 tries columns and rotations, 3 watches the chosen
 * plan. A better placement goes into the player's computer_ fields as soon as it is found. trymove
 * leaves side results in x_height, x_row and x_special, which have to be read before the next
 * trymove overwrites them.
 */
#include "computer/computer.h"

#include <algorithm>
#include <cstring>

#include "computer/master.h"
#include "engine/pieces.h"
#include "engine/random.h"
#include "io/text.h"

const char *const ctypes[numlevels] = {
    "Senator", "DoorKnob",          "Moron", "Easy", "Ordinary", "Tough", "Tougher", "GLORK",
    "Mr. ZAM", "Completely unfair", "Master"};
const int16_t cspeed[numlevels] = {10, 15, 20, 25, 30, 40, 50, 60, 80, 100, 100};
const int16_t caccuracy[numlevels] = {500, 666, 800, 900, 950, 975, 983, 990, 995, 1000, 1000};
// Level 0 tries one candidate every 20 frames, level 9 sixteen in every frame.
const int16_t ispeedgrid[10][2] = {{20, 1}, {12, 1}, {8, 1}, {6, 1}, {4, 1},
                                   {2, 1},  {1, 1},  {1, 4}, {1, 8}, {1, 16}};
const char *const names[13] = {"Fred",     "Wilma",  "Betty", "Barney", "Pebbles", "BamBam", "Dino",
                               "Mr Slate", "George", "Jane",  "Elroy",  "Judy",    "Max"};

int16_t x_height;
int16_t x_row;
int16_t x_special;

namespace {

constexpr double impossible = -1000.0;
constexpr int switchscreensblock = 46;

PLAYER *p; // the player being served
THINK *t;  // its brain

} // namespace

void thinkfor(PLAYER *plyr) {
    p = plyr;
    t = &plyr->brain;
}

void cogitate(PLAYER *plyr) {
    if (!plyr) {
        print(SET, 13, 10, 10, "Yikes!");
        return;
    }
    // Master has to leave here, as ispeedgrid has no row for it.
    if (plyr->computer_smarts == master) {
        masterthink(plyr);
        return;
    }
    thinkfor(plyr);
    if (t->phase == 0) thinkinit();

    if (--t->thinktick > 0) return;
    t->thinktick = t->ticksperturn;
    for (int i = 0; i < t->thinksperturn; i++) {
        resolve();
        advance();
        // A finished search needs one check per turn, not several, and phase 0 has to wait for
        // thinkinit on the next call.
        if (t->phase == 3 || t->phase == 0) break;
    }
}

// Picks the earlier live opponent with the fewest blocks as the new victim.
static void retarget() {
    PLAYER *best = nullptr;
    int fewest = 1000;
    for (PLAYER *q : person) {
        if (!q || q == p || !q->alive) break;
        int n = countblocks(q->spot);
        if (n < fewest) {
            fewest = n;
            best = q;
        }
    }
    if (best) p->enemy = best;
}

void thinkinit() {
    t->phase = 1;
    t->ticksperturn = ispeedgrid[p->computer_smarts][0];
    t->thinksperturn = ispeedgrid[p->computer_smarts][1];
    t->thinktick = t->ticksperturn;
    t->gx = -2;
    t->grot = 0;

    t->bestmovex = static_cast<int16_t>(randint(10));
    t->bestmoverot = static_cast<int16_t>(randint(4));
    t->bestmovescore = impossible;
    t->bestmovelow = -1000;
    t->rowscleared = 0;

    // Starts high because thinkharder normally only lowers it.
    p->computer_droptime = 10000;
    p->computer_inposition = 0;

    if (p->computer_justhosed == 2 && p->computer_smarts > 4) retarget();
    p->computer_justhosed = 0;
}

// Evaluates one candidate; the best so far becomes the plan at once.
static void evaluatecandidate() {
    double score = trymove();
    // Equal scores keep the earlier candidate, and an impossible one can never become the plan.
    if (score <= t->bestmovescore) return;
    t->bestmoverot = t->grot;
    t->bestmovex = t->gx;
    t->bestmovescore = score;
    t->bestmovelow = x_height;

    p->computer_rotations = t->bestmoverot;
    p->computer_translation = t->bestmovex;
    p->computer_inposition = 0;
    // Marks the new plan as not yet checked, so watchplan takes a fresh reference score.
    t->cscore = impossible;
    t->rowscleared = x_row;
    t->movespecial = x_special;
}

// Checks the plan while the piece waits in position; the first check may
// shift it by a column, by the player's accuracy.
static void watchplan() {
    if (p->computer_inposition == 0) return;
    if (p->computer_inposition == 1) {
        p->computer_inposition = 2;
        if (randint(1000) > p->computer_accuracy) {
            p->computer_translation += randint(2) ? 1 : -1;
            t->bestmovex = p->computer_translation;
        }
    }

    t->gx = t->bestmovex;
    // trymove starts from the active piece as it now stands, already turned, so planned rotations
    // must not be applied again.
    t->grot = 0;
    double score = trymove();
    t->movespecial = x_special;

    if (t->cscore == impossible) {
        // The piece would now clear a different number of rows than the search found, so the plan
        // is dropped.
        if (t->rowscleared != x_row) {
            t->phase = 0;
            return;
        }
        t->cscore = score;
        thinkharder();
    }
    // The same placement scoring differently from the first check means the pit has changed, so
    // the search starts over.
    if (t->cscore != score) t->phase = 0;
    if (x_special != 0) thinkharder();
    if (p->py > grid_height / 3 + 10 - p->computer_smarts && p->computer_droptime > 2)
        p->computer_droptime = 2;
}

void resolve() {
    if (t->phase == 1)
        evaluatecandidate();
    else if (t->phase == 3)
        watchplan();
}

void advance() {
    if (t->phase != 1) return;
    // Columns run from -2 to grid_width - 3, which is -2 to 7 in a pit 10 wide, and then the next
    // rotation begins.
    if (++t->gx == grid_width - 2) {
        t->gx = -2;
        t->grot++;
    }
    if (t->grot > maxrotations[p->active.type]) {
        t->phase = 3;
        thinkharder();
        t->gx = -2;
        t->grot = 0;
    }
}

void thinkharder() {
    int old = p->computer_droptime;
    const int smarts = p->computer_smarts;
    const int low = t->bestmovelow;

    if (t->movespecial != 0) p->computer_justhosed = 1;

    int droptime = 10;
    // Row 0 is the top, so a small low means a high landing. The tests below override this wait
    // when the landing is high, four rows clear or another reason for haste holds.
    if (smarts > 7 && t->rowscleared > 0 && t->movespecial == 0) droptime = 1000;

    if ((low < grid_height / 2 && t->rowscleared == 0) || low < grid_height / 3 ||
        (smarts > 3 && t->movespecial != 0) || t->rowscleared == 4 ||
        (smarts > 2 && p->timer[0] != 0) || p->win)
        droptime = 2;

    // A Switch Screens block is worth keeping while the victim's pit is fuller.
    if (smarts > 3 && t->movespecial == switchscreensblock && p->enemy &&
        countblocks(p->enemy->spot) > countblocks(p->spot)) {
        droptime = 1000;
        // Raising old as well lets the wait win over a shorter time set earlier.
        old = 1000;
    }
    // Taking the smaller value keeps a decision to hurry: after 2, a later 10 still gives 2.
    p->computer_droptime = static_cast<int16_t>(std::min(droptime, old));
}

double trymove() {
    PIECE piece;
    copypiece(&piece, &p->active);
    copygrid(t->grid, p->spot);
    int x = p->px;
    int y = p->py;

    if (t->grot < 0 || t->grot > 3 || t->gx < -2 || t->gx > 10) return impossible;

    // csetpiece only ever raises x_height, so it has to start below any row.
    x_height = -1000;
    // The moves follow the order of play: all turns on the spot, then the slide along the current
    // row, then the fall. A collision in the turns or the slide rules the candidate out.
    for (int i = 0; i < t->grot; i++) {
        rotatepieceleft(&piece);
        if (collisioncheck(x, y, &piece, t->grid)) return impossible;
    }
    while (x != t->gx) {
        x += t->gx > x ? 1 : -1;
        if (collisioncheck(x, y, &piece, t->grid)) return impossible;
    }
    while (!collisioncheck(x, y, &piece, t->grid)) y++;
    y--;

    csetpiece(x, y, &piece, t->grid);
    // The density has to be taken first, because condenseminigrid removes the full rows from the
    // same grid.
    double score = 1000 - countdensity(t->grid);
    x_row = static_cast<int16_t>(condenseminigrid(t->grid, 0));
    return score;
}

int countblocks(uint8_t *spot) {
    return static_cast<int>(
        std::count_if(spot, spot + cellcount(), [](uint8_t c) { return c != 0; }));
}

void copygrid(uint8_t *g1, uint8_t *g2) {
    std::memcpy(g1, g2, static_cast<size_t>(cellcount()));
}

// Lower is better: the stack's height times the width, plus 10 for each column with a gap under
// its top block. In a pit 10 wide, a stack of 5 rows with two such columns gives 70.
int countdensity(uint8_t *g) {
    int top = 0;
    while (top < grid_height && std::all_of(g + top * grid_width, g + (top + 1) * grid_width,
                                            [](uint8_t c) { return c == 0; }))
        top++;

    int holes = 0;
    for (int x = 0; x < grid_width; x++) {
        int y = top;
        while (y < grid_height && g[y * grid_width + x] == 0) y++;
        for (y++; y < grid_height; y++) {
            if (g[y * grid_width + x] == 0) {
                holes += 10;
                break;
            }
        }
    }
    return holes + (grid_height - top) * grid_width;
}

void csetpiece(int px, int py, PIECE *piece, uint8_t *g) {
    const int16_t *cell = piece->bloc[piece->rotation];
    for (int k = 0; k < 4; k++) {
        int y = py + cell[2 * k + 1];
        // Cells above the pit are not written, but still count towards x_height.
        if (y >= 0) g[y * grid_width + px + cell[2 * k]] = piece->type;
        if (y > x_height) x_height = static_cast<int16_t>(y);
    }
}

int condenseminigrid(uint8_t *spot, int preserve) {
    x_special = 0;
    int total = 0;
    for (int i = 0; i < grid_height; i++) {
        uint8_t *row = spot + i * grid_width;
        if (std::find(row, row + grid_width, 0) != row + grid_width) continue;
        total++;
        for (int j = grid_width - 1; j >= 0; j--) {
            // Values from 40 up are special blocks. The rightmost one in a row is taken, and a
            // lower full row that has one replaces it.
            if (row[j] >= 40) {
                x_special = row[j];
                break;
            }
        }
        if (!preserve) {
            // Only the rows above i move down, so the rows still to be visited stay in place and
            // one pass from the top is enough. The ranges overlap, hence memmove.
            std::memmove(spot + grid_width, spot, static_cast<size_t>(i) * grid_width);
            std::memset(spot, 0, static_cast<size_t>(grid_width));
        }
    }
    return total;
}
