// The records every part of the game works on: pieces, players, the
// computer's scratch record, the four player slots, the piece table, the
// global tunables of play and the shared picture tables.
#pragma once

#include <cstdint>

#include "kit/kit.h"

struct PIECE {
    int16_t bloc[4][8]; // per rotation: x0, y0, x1, y1, x2, y2, x3, y3 in the 5 x 5 frame
    uint8_t rotation;
    uint8_t type; // 1..7; 255 = empty slot
    uint8_t visible;
};

// A computer player's working record (PLAYER::brain).
struct THINK {
    uint8_t grid[250]; // scratch copy of the pit, rebuilt for every placement tried
    PIECE holdpiece;   // (unused by the computer player)
    int16_t exx, exy;  // (unused)
    int16_t phase;     // 0 a new search is due, 1 searching, 3 the plan is complete
    // Every ticksperturn frames (thinktick counts them down) up to
    // thinksperturn placements are tried; turnthink is unused.
    int16_t ticksperturn, thinksperturn, thinktick, turnthink;
    int16_t rowscleared; // full rows the best placement makes
    int16_t gx, grot;    // the placement being tried: target px, left rotations
    int16_t empties;     // (unused)
    // The best placement so far: its px, left rotations and lowest row
    // (-1000 while there is none).
    int16_t bestmovex, bestmoverot, bestmovelow;
    int16_t movespecial; // the special (40..61) in its last full row, 0 for none
    // Its score (-1000: none yet); cscore, the plan's score as last
    // confirmed in position; cxscore is unused.
    double bestmovescore, cscore, cxscore;
    int16_t planrate; // Master: the gravity period its plan was timed for
};

struct PLAYER;
using GRIDANIMATION = void (*)(PLAYER *p);

// What each of a player's keys does: pkey[act_left] is the scan code that
// moves its piece left, and so on.
inline constexpr int act_left = 0;
inline constexpr int act_right = 1;
inline constexpr int act_down = 2;
inline constexpr int act_drop = 3;
inline constexpr int act_rotateleft = 4;
inline constexpr int act_rotateright = 5;
inline constexpr int act_victim = 6;
inline constexpr int act_antedote = 7;
inline constexpr int numactions = 8;

// The bits of PLAYER::afflicted, one for each lasting special.
inline constexpr uint32_t afflict_freezedried = 0x01;
inline constexpr uint32_t afflict_transparency = 0x02;
inline constexpr uint32_t afflict_blindness = 0x04;
inline constexpr uint32_t afflict_nohints = 0x08;
inline constexpr uint32_t afflict_crazyivan = 0x10;
inline constexpr uint32_t afflict_zeevirus = 0x20;
inline constexpr uint32_t afflict_psycho = 0x40;

// PLAYER::controltype: who presses the keys.
inline constexpr char control_computer = 'C';
inline constexpr char control_human = 'H';

struct PLAYER {
    uint8_t dummtdata[50]; // five hidden rows ahead of spot; byte 5: the round's high-score rank
    uint8_t spot[250];     // the pit, row by row (cellcount() cells)
    int16_t gridx, gridy;  // screen pixel of the pit's top-left cell
    int16_t bw, bh;        // block size in pixels
    int16_t plaindraw;     // (set, never read)
    int16_t background;    // the pit's tile set in bgrnd, chosen each round
    char name[20];
    int16_t scoreblock[10]; // the round's score, kept obscured (score.h)
    int32_t lastscore;      // the score's tamper check
    int16_t tainted;        // 1 once the check failed: no high score
    int32_t rows;           // rows cleared this round
    int32_t tscore;         // score and rows over the game's rounds
    int32_t trows;
    int16_t wins; // rounds won in this game
    int16_t pkey[numactions];
    // A computer player's own keys while a game runs; pkey then holds codes
    // from 120 up that no keyboard sends.
    int16_t storekey[numactions];
    int16_t alive;               // still in the round
    int16_t win;                 // the only one left alive
    PIECE active;                // the falling piece (type 255: none)
    PIECE buffer;                // the next piece
    int16_t px, py;              // the falling piece's cell
    int16_t count;               // frames to the next step down
    int16_t countmaster;         // the player's gravity period in frames
    int16_t countrate;           // the period count restarts at: countmaster, or 1 while dropping
    int16_t special_probability; // frames to the next try at seeding a special
    uint16_t special_lifetime;   // frames a seeded special lives
    uint16_t special_counter;    // frames left to the live special, 0 for none
    int16_t fallstart;           // py when drop was pressed; grid_height while not dropping
    uint32_t afflicted;          // afflict_* bits in force
    int16_t antedotes;           // antidotes held
    uint16_t specialgrid[60];    // specials left to seed, from the global template each round
    int16_t timer[5];            // affliction timers; timer[0] the ZAM-O-Matic bar
    GRIDANIMATION gridanimation; // the pit animation under way, or null
    int16_t ganimdata[10];       // its parameters and state
    PLAYER *enemy;               // the victim, or null
    THINK brain;
    char controltype;             // control_computer or control_human
    int32_t computer_counter;     // the key clock: -1 at round start, then down one a frame
    int16_t computer_speed;       // key presses per 600 frames
    int16_t computer_accuracy;    // 0..1000, lowered by afflictions
    int16_t accstore;             // the round's own accuracy, restored by an antidote
    int16_t computer_smarts;      // skill level 0..10 (numlevels)
    int16_t computer_translation; // the plan's target px
    int16_t computer_rotations;   // rotate-left presses still to make
    int16_t computer_droptime;    // key ticks to wait in place before drop; 10000 while searching
    // 0 while moving; 1 once the key clock finds the piece in place with no
    // rotation left; 2 once thinking has taken that in.
    int16_t computer_inposition;
    // 0; 1 when the chosen move will clear a row holding a special; 2 once
    // the lock really cleared rows, so the next search picks a new victim.
    int16_t computer_justhosed;
};

// A background tile set: b[column][row] tiles a pattern two cells square.
struct BGROUND {
    RasterBlock *b[2][2];
};

extern PLAYER *person[4];

extern const int16_t piecedata[8][4][8];
extern const int16_t maxrotations[8];

// Global tunables of play (the configuration file may change several).
extern int16_t grid_width;
extern int16_t grid_height;
// The number of cells of a pit: grid_width * grid_height.
int cellcount();
extern int16_t block_width;
extern int16_t block_height;
extern int16_t startspeed;
extern double speedup;
extern int16_t frames_per_speedup;
extern int16_t gamespeed;
extern int16_t special_lifetime;
extern int16_t maxtime_to_special;
extern int16_t antedote_probability;
extern int16_t tetrisspecial;
extern int16_t totalrounds;
extern int16_t currentround;
extern int16_t numbackgrounds;
extern int16_t pprob[8];
extern int16_t repeatprob[8];
extern uint16_t specialgrid[60];
extern uint32_t current_frame;
extern int16_t turbo;
extern int16_t stressmode;
extern int16_t snapshotmode;

// Shared picture tables, filled once at start-up.
extern RasterBlock *shape[256];
extern BGROUND *bgrnd[50];
extern RasterBlock *dummy[2];
extern RGB palette[256];
extern uint8_t bwfade[256];

// Puts every global of this module back to its program-start value
// (tests).
void resetrecords();
