// Players and pits for the specials tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/random.h"
#include "engine/records.h"
#include "engine/score.h"
#include "frontend/config.h"
#include "kit/kit.h"
#include "pc/machine.h"
#include "specials/animations.h"

// Picture colours: shape[i] is a 19 x 19 square of colour i, except the
// two sweep pictures, 16 x 19 with one colour per column; background tiles
// are colour `tilecolour`; the grey map divides by 16.
inline constexpr int tilecolour = 250;
inline constexpr int leftsweep = 100;  // shape[201], columns 100..115
inline constexpr int rightsweep = 120; // shape[200], columns 120..135

class Pictures {
  public:
    Pictures() {
        for (int i = 0; i < 256; i++) shape[i] = block(19, 19, static_cast<uint8_t>(i));
        shape[201] = sweep(leftsweep);
        shape[200] = sweep(rightsweep);
        for (auto &g : backs) {
            for (auto &column : g.b) {
                for (auto &tile : column) tile = block(19, 19, tilecolour);
            }
        }
        for (int i = 0; i < 50; i++) bgrnd[i] = &backs[i];
        dummy[0] = block(1100, 1, 0);
        for (int v = 0; v < 256; v++) bwfade[v] = static_cast<uint8_t>(v / 16);
    }

  private:
    RasterBlock *sweep(int first) {
        RasterBlock *b = block(16, 19, 0);
        for (int i = 0; i < 16 * 19; i++) b->data[i] = static_cast<uint8_t>(first + i % 16);
        return b;
    }
    RasterBlock *block(int w, int h, uint8_t colour) {
        store.emplace_back(sizeof(RasterBlock) + w * h, colour);
        auto *b = reinterpret_cast<RasterBlock *>(store.back().data());
        b->width = static_cast<int16_t>(w);
        b->height = static_cast<int16_t>(h);
        return b;
    }
    std::vector<std::vector<uint8_t>> store;
    BGROUND backs[50];
};

// Cells past the pit and the hidden rows before it hold this mark; no
// animation may change them.
inline constexpr uint8_t outside = 0xEE;

inline void makeplayer(PLAYER &p, int slot) {
    std::memset(&p, 0, sizeof p);
    std::memset(p.dummtdata, outside, sizeof p.dummtdata);
    std::memset(p.spot, outside, sizeof p.spot);
    std::memset(p.spot, 0, static_cast<size_t>(cellcount()));
    p.gridx = static_cast<int16_t>(10 + slot * 200);
    p.gridy = 10;
    p.bw = 19;
    p.bh = 19;
    p.active.type = 255;
    p.buffer.type = 255;
    p.alive = 1;
    p.controltype = control_human;
    p.countmaster = 70;
    p.countrate = 70;
    p.special_lifetime = 1200;
    p.computer_accuracy = 1000;
    p.accstore = 1000;
    std::memset(p.specialgrid, 0, sizeof p.specialgrid);
    std::snprintf(p.name, sizeof p.name, "Player %d", slot + 1);
    setscore(&p, 0);
}

inline uint8_t &at(PLAYER &p, int x, int y) {
    return p.spot[y * grid_width + x];
}

// Row y as text: '.' empty, '#' a random block 1..7, '*' any other value.
inline std::string row(PLAYER &p, int y) {
    std::string s;
    for (int x = 0; x < grid_width; x++) {
        const int v = at(p, x, y);
        s += v == 0 ? '.' : v <= 7 ? '#' : '*';
    }
    return s;
}

inline int blocksin(PLAYER &p, int y) {
    int n = 0;
    for (int x = 0; x < grid_width; x++) n += at(p, x, y) != 0;
    return n;
}

inline int blocks(PLAYER &p) {
    int n = 0;
    for (int y = 0; y < grid_height; y++) n += blocksin(p, y);
    return n;
}

inline void fillrow(PLAYER &p, int y, uint8_t v) {
    for (int x = 0; x < grid_width; x++) at(p, x, y) = v;
}

// Nothing outside the pit was written.
inline bool outsideuntouched(const PLAYER &p) {
    for (uint8_t b : p.dummtdata) {
        if (b != outside) return false;
    }
    for (int i = cellcount(); i < 250; i++) {
        if (p.spot[i] != outside) return false;
    }
    return true;
}

// Calls the animation until it ends; the number of calls, or -1 past limit.
inline int runtoend(PLAYER &p, int limit = 100000) {
    for (int calls = 1; calls <= limit; calls++) {
        p.gridanimation(&p);
        if (!p.gridanimation) return calls;
    }
    return -1;
}

class PitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::reset();
        kit::reset();
        ASSERT_EQ(res800(), 1);
        resetrecords();
        seedrandom(1234);
        soundtype = sound_blaster;
        makeplayer(a, 0);
        makeplayer(b, 1);
    }
    void TearDown() override {
        kit::reset();
        pc::reset();
    }
    void reshape(int w, int h) {
        grid_width = static_cast<int16_t>(w);
        grid_height = static_cast<int16_t>(h);
        makeplayer(a, 0);
        makeplayer(b, 1);
    }
    void start(PLAYER &p, GRIDANIMATION anim, int d0, int d1 = 0) {
        p.gridanimation = anim;
        p.ganimdata[0] = static_cast<int16_t>(d0);
        p.ganimdata[1] = static_cast<int16_t>(d1);
    }
    Pictures pictures;
    PLAYER a, b;
};
