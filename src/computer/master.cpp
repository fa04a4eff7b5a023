#include "computer/master.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "computer/computer.h"
#include "engine/gameseg.h"
#include "engine/pieces.h"
#include "engine/render.h"

const double masterdefaults[numfeatures] = {-7.32, 3.87,  -3.10, -6.26, -2.24,
                                            -1.04, -0.56, 0.83,  14.33};
double masterweights[numfeatures];

namespace {

// The weights start at their defaults before main runs.
const bool initialised = (resetmaster(), true);

constexpr double impossible = -1e30;

// What a special does for the player who fires it: harms the victim,
// helps the player itself, swaps the two pits, or nothing that counts.
enum Use { harms, helps, swaps, none };
constexpr Use specialuse[22] = {harms, helps, harms, harms, harms, harms, swaps, harms,
                                harms, harms, harms, harms, none,  helps, harms, harms,
                                helps, harms, harms, harms, harms, harms};

// The live opponents whose pits stand worst and best.
struct OPPONENTS {
    PLAYER *weakest = nullptr, *strongest = nullptr;
    double weakworth = 0, strongworth = 0;
};

OPPONENTS sizeup(const PLAYER *p) {
    OPPONENTS o;
    for (PLAYER *q : person) {
        if (!q || q == p || !q->alive) continue;
        double w = pitworth(q->spot);
        if (!o.weakest || w < o.weakworth) {
            o.weakest = q;
            o.weakworth = w;
        }
        if (!o.strongest || w > o.strongworth) {
            o.strongest = q;
            o.strongworth = w;
        }
    }
    return o;
}

// Worth of firing the special block (40..61, 0 for none) after the
// placement left the pit g, in the evaluation's units.
double specialworth(int block, const uint8_t *g, const OPPONENTS &o) {
    if (block < 40) return 0;
    switch (specialuse[block - 40]) {
    case harms:
        return o.weakest ? masterweights[feat_special] : 0;
    case helps:
        return masterweights[feat_special];
    case swaps:
        return o.strongest ? o.strongworth - pitworth(g) : 0;
    default:
        return 0;
    }
}

struct PLAN {
    int rotations, tx;
    double score;
    int special; // the special block it fires, 0 for none
};

// The plan that brings the piece to (x, y): the piece set on a copy of the
// pit, full rows cleared and what is left scored.
PLAN judge(const PLAYER *p, int rotations, int tx, const PIECE *piece, int x, int y,
           const OPPONENTS &o) {
    uint8_t g[250];
    const int n = cellcount();
    std::memcpy(g, p->spot, static_cast<size_t>(n));
    PIECE placed = *piece;
    setpiece(x, y, &placed, g);

    double f[numfeatures] = {};
    const int16_t *cell = placed.bloc[placed.rotation];
    int eroded = 0;
    for (int k = 0; k < 4; k++) {
        const int cy = y + cell[2 * k + 1];
        f[feat_landing] += grid_height - cy;
        if (cy < 0) continue;
        const uint8_t *row = g + cy * grid_width;
        if (std::find(row, row + grid_width, 0) == row + grid_width) eroded++;
    }
    f[feat_landing] /= 4;
    const int rows = condenseminigrid(g, 0);
    f[feat_eroded] = rows * eroded;
    pitfeatures(g, f);

    double score = 0;
    for (int i = 0; i < feat_special; i++) score += masterweights[i] * f[i];
    const int special = rows ? x_special : 0;
    return {rotations, tx, score + specialworth(special, g, o), special};
}

// Plans the active piece's course from where it is now.
void plan(PLAYER *p) {
    THINK *t = &p->brain;
    const OPPONENTS o = sizeup(p);
    PLAN best{0, p->px, impossible, 0};
    for (int r = 0; r <= maxrotations[p->active.type]; r++) {
        for (int tx = -2; tx < grid_width; tx++) {
            PIECE piece = p->active;
            int x, y;
            if (!reachplacement(p, r, tx, &piece, &x, &y)) continue;
            const PLAN c = judge(p, r, tx, &piece, x, y, o);
            if (c.score > best.score) best = c;
        }
    }

    PLAYER *victim =
        best.special >= 40 && specialuse[best.special - 40] == swaps ? o.strongest : o.weakest;
    if (victim && victim != p->enemy) {
        p->enemy = victim;
        dostats(p);
    }
    p->computer_rotations = static_cast<int16_t>(best.rotations);
    p->computer_translation = static_cast<int16_t>(best.tx);
    p->computer_droptime = 1;
    p->computer_inposition = 0;
    t->bestmovex = static_cast<int16_t>(best.tx);
    t->planrate = p->countrate;
    std::memcpy(t->grid, p->spot, static_cast<size_t>(cellcount()));
    t->phase = 3;
}

// The plan no longer fits: the pit changed, a press was blocked or the
// gravity period changed. A dropping piece is left to fall.
bool stale(const PLAYER *p) {
    const THINK *t = &p->brain;
    if (t->phase != 3) return true;
    if (p->fallstart != grid_height) return false;
    return p->computer_translation != t->bestmovex || p->countrate != t->planrate ||
           std::memcmp(t->grid, p->spot, static_cast<size_t>(cellcount())) != 0;
}

} // namespace

void resetmaster() {
    std::copy(std::begin(masterdefaults), std::end(masterdefaults), masterweights);
}

void pitfeatures(const uint8_t *g, double *f) {
    const int w = grid_width, h = grid_height;
    auto filled = [&](int x, int y) { return x < 0 || x >= w || y >= h || g[y * w + x] != 0; };

    int rowtrans = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x <= w; x++) rowtrans += filled(x - 1, y) != filled(x, y);

    int coltrans = 0, holes = 0, wells = 0, highest = 0;
    bool holerow[250] = {};
    for (int x = 0; x < w; x++) {
        bool above = false, roofed = false;
        int depth = 0;
        for (int y = 0; y <= h; y++) {
            const bool c = filled(x, y);
            coltrans += c != above;
            above = c;
            if (y == h) break;
            if (c && !roofed) {
                roofed = true;
                highest = std::max(highest, h - y);
            }
            if (!c && roofed) {
                holes++;
                holerow[y] = true;
            }
            depth = !c && filled(x - 1, y) && filled(x + 1, y) ? depth + 1 : 0;
            wells += depth;
        }
    }
    f[feat_rowtrans] = rowtrans;
    f[feat_coltrans] = coltrans;
    f[feat_holes] = holes;
    f[feat_holerows] = static_cast<double>(std::count(holerow, holerow + h, true));
    f[feat_wells] = wells;
    f[feat_height] = highest;
}

double pitworth(const uint8_t *g) {
    double f[numfeatures] = {};
    pitfeatures(g, f);
    double score = 0;
    for (int i = feat_rowtrans; i < feat_special; i++) score += masterweights[i] * f[i];
    return score;
}

bool reachplacement(PLAYER *p, int rotations, int tx, PIECE *piece, int *px, int *py) {
    const int period = keyperiod(p);
    if (!period) return false;
    int x = p->px, y = p->py;
    int fall = p->count; // frames from now to the next step down
    // Frame 0 is this one: its step down is done, its key tick still to come.
    for (int f = 0;; f++) {
        if (f > 0 && f == fall) {
            if (collisioncheck(x, y + 1, piece, p->spot)) break; // locks where it is
            y++;
            fall += p->countrate;
        }
        if ((p->computer_counter - 1 - f) % period) continue;
        if (rotations) {
            rotatepieceleft(piece);
            rotations--;
        } else if (x != tx) {
            x += tx > x ? 1 : -1;
        } else {
            while (!collisioncheck(x, y + 1, piece, p->spot)) y++;
            break;
        }
        if (collisioncheck(x, y, piece, p->spot)) return false;
    }
    *px = x;
    *py = y;
    return true;
}

void masterthink(PLAYER *p) {
    if (stale(p)) plan(p);
}
