/*
 * Holds the state that the engine shares and that other code reads and writes directly. One reset
 * routine gives the tunables their playing defaults, and a file-local constant runs it during
 * static initialisation; a value changed later, as the configuration reader does, stays until the
 * next reset.
 */
#include "engine/records.h"

#include <algorithm>
#include <iterator>

PLAYER *person[4];

// Indexed by type, then rotation, then x and y in turn: type 1 at rotation 0 is (2,1), (2,2),
// (2,3), (2,4), an upright bar. Types start at 1, so entry 0 is filled with -1.
const int16_t piecedata[8][4][8] = {
    {{-1, -1, -1, -1, -1, -1, -1, -1},
     {-1, -1, -1, -1, -1, -1, -1, -1},
     {-1, -1, -1, -1, -1, -1, -1, -1},
     {-1, -1, -1, -1, -1, -1, -1, -1}},
    {{2, 1, 2, 2, 2, 3, 2, 4},
     {0, 2, 1, 2, 2, 2, 3, 2},
     {2, 0, 2, 1, 2, 2, 2, 3},
     {1, 2, 2, 2, 3, 2, 4, 2}},
    {{1, 1, 1, 2, 2, 2, 2, 3},
     {2, 1, 3, 1, 1, 2, 2, 2},
     {2, 1, 2, 2, 3, 2, 3, 3},
     {2, 2, 3, 2, 1, 3, 2, 3}},
    {{3, 1, 2, 2, 3, 2, 2, 3},
     {1, 2, 2, 2, 2, 3, 3, 3},
     {2, 1, 1, 2, 2, 2, 1, 3},
     {1, 1, 2, 1, 2, 2, 3, 2}},
    {{2, 1, 2, 2, 1, 3, 2, 3},
     {1, 1, 1, 2, 2, 2, 3, 2},
     {2, 1, 3, 1, 2, 2, 2, 3},
     {1, 2, 2, 2, 3, 2, 3, 3}},
    {{2, 1, 2, 2, 2, 3, 3, 3},
     {1, 2, 2, 2, 3, 2, 1, 3},
     {1, 1, 2, 1, 2, 2, 2, 3},
     {3, 1, 1, 2, 2, 2, 3, 2}},
    {{1, 2, 2, 2, 3, 2, 2, 3},
     {2, 1, 1, 2, 2, 2, 2, 3},
     {2, 1, 1, 2, 2, 2, 3, 2},
     {2, 1, 2, 2, 3, 2, 2, 3}},
    {{1, 1, 2, 1, 1, 2, 2, 2},
     {1, 1, 2, 1, 1, 2, 2, 2},
     {1, 1, 2, 1, 1, 2, 2, 2},
     {1, 1, 2, 1, 1, 2, 2, 2}},
};
// The last rotation that gives a new outline. Types 1 to 3 stop at 1 because their rotations 2 and
// 3 repeat 0 and 1 one cell over; the square, type 7, stops at 0.
const int16_t maxrotations[8] = {0, 1, 1, 1, 3, 3, 3, 0};

int16_t grid_width;
int16_t grid_height;
int16_t block_width;
int16_t block_height;
int16_t startspeed;
double speedup;
int16_t frames_per_speedup;
int16_t gamespeed;
int16_t special_lifetime;
int16_t maxtime_to_special;
int16_t antedote_probability;
int16_t tetrisspecial;
int16_t totalrounds;
int16_t currentround;
int16_t numbackgrounds;
int16_t pprob[8];
int16_t repeatprob[8];
uint16_t specialgrid[60];
uint32_t current_frame;
int16_t turbo;
int16_t stressmode;
int16_t snapshotmode;

RasterBlock *shape[256];
BGROUND *bgrnd[50];
RasterBlock *dummy[2];
RGB palette[256];
uint8_t bwfade[256];

// The default 10 x 22 gives 220; PLAYER::spot has room for 250.
int cellcount() {
    return grid_width * grid_height;
}

// Player slots are set to null without freeing the records, and the picture tables are left alone.
void resetrecords() {
    std::fill(std::begin(person), std::end(person), nullptr);
    grid_width = 10;
    grid_height = 22;
    block_width = 19;
    block_height = 19;
    startspeed = 70;
    speedup = 0.95;
    frames_per_speedup = 700;
    gamespeed = 10;
    special_lifetime = 1200;
    maxtime_to_special = 200;
    antedote_probability = 25;
    tetrisspecial = 14;
    totalrounds = 5;
    currentround = 0;
    numbackgrounds = 18;
    const int16_t pdefault[8] = {0, 15, 10, 10, 15, 15, 10, 10};
    const int16_t rdefault[8] = {0, 45, 5, 5, 15, 15, 10, 10};
    std::copy(std::begin(pdefault), std::end(pdefault), pprob);
    std::copy(std::begin(rdefault), std::end(rdefault), repeatprob);
    std::fill(std::begin(specialgrid), std::end(specialgrid), 0);
    // Must follow the zero fill: it sets all sixteen bits in the first 22 entries and leaves the
    // other 38 at 0.
    std::fill(specialgrid, specialgrid + 22, 65535);
    current_frame = 0;
    turbo = 0;
    stressmode = 0;
    snapshotmode = 0;
}

namespace {
// The globals start at their defaults before main runs.
const bool initialised = (resetrecords(), true);
} // namespace
