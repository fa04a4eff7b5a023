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

struct THINK {
    uint8_t grid[250];
    PIECE holdpiece;
    int16_t exx, exy;
    int16_t phase;
    int16_t ticksperturn, thinksperturn, thinktick, turnthink;
    int16_t rowscleared;
    int16_t gx, grot;
    int16_t empties;
    int16_t bestmovex, bestmoverot, bestmovelow;
    int16_t movespecial;
    double bestmovescore, cscore, cxscore;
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
    uint8_t dummtdata[50];
    uint8_t spot[250];
    int16_t gridx, gridy;
    int16_t bw, bh;
    int16_t plaindraw;
    int16_t background;
    char name[20];
    int16_t scoreblock[10];
    int32_t lastscore;
    int16_t tainted;
    int32_t rows;
    int32_t tscore;
    int32_t trows;
    int16_t wins;
    int16_t pkey[numactions];
    int16_t storekey[numactions];
    int16_t alive;
    int16_t win;
    PIECE active;
    PIECE buffer;
    int16_t px, py;
    int16_t count;
    int16_t countmaster;
    int16_t countrate;
    int16_t special_probability;
    uint16_t special_lifetime;
    uint16_t special_counter;
    int16_t fallstart;
    uint32_t afflicted;
    int16_t antedotes;
    uint16_t specialgrid[60];
    int16_t timer[5];
    GRIDANIMATION gridanimation;
    int16_t ganimdata[10];
    PLAYER *enemy;
    THINK brain;
    char controltype;
    int32_t computer_counter;
    int16_t computer_speed;
    int16_t computer_accuracy;
    int16_t accstore;
    int16_t computer_smarts;
    int16_t computer_translation;
    int16_t computer_rotations;
    int16_t computer_droptime;
    int16_t computer_inposition;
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
