// Players for tests: the engine at its start-of-program state with a
// fixed seed, pictures for the drawing code and the screen in graphics
// mode; player records in the slots with the defaults a new player gets;
// small helpers to fill and read pits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/gameseg.h"
#include "engine/pieces.h"
#include "engine/playgame.h"
#include "engine/random.h"
#include "engine/records.h"
#include "frontend/config.h"
#include "pc/machine.h"
#include "specials/specials.h"

namespace testplayers {

inline PLAYER table[4];

inline RasterBlock *pictureblock(std::vector<uint8_t> &bytes, int w, int h, uint8_t colour) {
    bytes.assign(sizeof(RasterBlock) + static_cast<size_t>(w * h), colour);
    auto *b = reinterpret_cast<RasterBlock *>(bytes.data());
    b->width = static_cast<int16_t>(w);
    b->height = static_cast<int16_t>(h);
    return b;
}

// Pictures for the drawing code: shape i a 19 x 19 block of colour i,
// background tiles of colour 250, a strip as wide as any screen, and a
// grey map.
inline void setpictures() {
    static std::vector<uint8_t> shapes[256], tile, strip;
    static BGROUND backs[50];
    for (int i = 0; i < 256; i++)
        shape[i] = pictureblock(shapes[i], 19, 19, static_cast<uint8_t>(i));
    RasterBlock *t = pictureblock(tile, 19, 19, 250);
    for (BGROUND &g : backs)
        for (auto &column : g.b)
            for (RasterBlock *&cell : column) cell = t;
    for (int i = 0; i < 50; i++) bgrnd[i] = &backs[i];
    dummy[0] = pictureblock(strip, 1100, 1, 0);
    for (int v = 0; v < 256; v++) bwfade[v] = static_cast<uint8_t>(v / 16);
}

// Leaves the picture tables empty, as at program start, for suites that
// run after ours in the same program.
inline void clearpictures() {
    std::fill(std::begin(shape), std::end(shape), nullptr);
    std::fill(std::begin(bgrnd), std::end(bgrnd), nullptr);
    dummy[0] = nullptr;
}

// Frames run unpaced (stress mode) and round ends wait for no key; no
// tunes, effects on the speaker, no high-score file written.
inline void resetengine(uint32_t seed = 1) {
    resetrecords();
    resetgamesegment();
    resetpieces();
    seedrandom(seed);
    setpictures();
    pc::reset();
    res800();
    stressmode = 1;
    highscoreson = 0;
    soundtype = sound_speaker;
    numtunes = 0;
    musicon = 1;
    soundon = 1;
}

// Keys of a slot: 16 + 8 * slot .. 23 + 8 * slot, in pkey order.
inline int keyof(int slot, int control) {
    return 16 + 8 * slot + control;
}

// A player in `slot` as a new player is created, reset for a round.
inline PLAYER *addplayer(int slot, char controltype = control_human) {
    PLAYER *p = &table[slot];
    *p = PLAYER{};
    p->gridx = static_cast<int16_t>(5 + 200 * slot);
    p->gridy = 20;
    p->bw = block_width;
    p->bh = block_height;
    std::snprintf(p->name, sizeof p->name, "Player %d", slot + 1);
    for (int j = 0; j < numactions; j++) p->pkey[j] = static_cast<int16_t>(keyof(slot, j));
    p->controltype = controltype;
    p->special_probability = maxtime_to_special;
    p->special_lifetime = static_cast<uint16_t>(special_lifetime);
    p->computer_speed = 100;
    p->computer_accuracy = 1000;
    person[slot] = p;
    playerinit(p);
    return p;
}

// Players in the given slots (control_human or control_computer each), then a round started as
// the round driver starts it.
inline void setupround(std::initializer_list<std::pair<int, char>> slots) {
    for (auto [slot, type] : slots) addplayer(slot, type);
    startround();
}

// Fills the bottom rows of a pit: '.' empty, a digit that value, '*' a
// block of type 1, a letter a..v special 0..21 (value 40..61).
inline void fillrows(PLAYER *p, std::initializer_list<const char *> rows) {
    int y = grid_height - static_cast<int>(rows.size());
    for (const char *row : rows) {
        for (int x = 0; x < grid_width && row[x]; x++) {
            char c = row[x];
            int v = c == '.' ? 0 : c == '*' ? 1 : c >= 'a' && c <= 'v' ? 40 + c - 'a' : c - '0';
            p->spot[y * grid_width + x] = static_cast<uint8_t>(v);
        }
        y++;
    }
}

// One pit row as text: '.' empty, '#' occupied.
inline std::string rowtext(PLAYER *p, int y) {
    std::string s;
    for (int x = 0; x < grid_width; x++) s += p->spot[y * grid_width + x] ? '#' : '.';
    return s;
}

inline void press(int code, int times = 1) {
    charbuffer[code] = static_cast<uint8_t>(charbuffer[code] + times);
}

} // namespace testplayers
