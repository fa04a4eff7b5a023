// Plays a fixture module tick by tick: the half-buffer is one tick long,
// so each call of the player is one tick boundary.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "audio/mod.h"
#include "audio/sb.h"
#include "modfile.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace modplay {

// Order position and row of each row read.
inline std::vector<std::pair<int, int>> rows;

inline void recordrow() {
    rows.emplace_back(mod_tablepos, static_cast<int>((mod_pattern - (mod_pstop - 1024)) / 16));
}

class Player : public ::testing::Test {
  protected:
    std::vector<int16_t> mix;
    MOD *song = nullptr;

    void SetUp() override {
        pc::reset();
        initmod();
        sample_rate = 11000;
        dma_bufferlen = 220; // one tick at 50 ticks a second
        mix.assign(dma_bufferlen + 5, 0);
        mix_buffer = mix.data();
        rows.clear();
        mod_rowfunc = recordrow;
    }
    void TearDown() override {
        ModCommand(1);
        mod_data = nullptr;
        FreeMod(song);
        song = nullptr;
        mod_rowfunc = nullptr;
        mix_buffer = nullptr;
    }

    MOD *load(const modfile::Module &m) {
        const std::string path = modfile::save(m.bytes(), "play.mod");
        char err[mod_errsize] = "";
        MOD *loaded = LoadMod(path.c_str(), err);
        EXPECT_NE(loaded, nullptr) << err;
        return loaded;
    }
    // Loads and starts a song at full master volume.
    void start(const modfile::Module &m) {
        song = load(m);
        ASSERT_NE(song, nullptr);
        mod_data = song;
        mod_volume = 100;
        ModCommand(0);
    }
    // One tick; the mix buffer holds only what the song added.
    void tick() {
        std::fill(mix.begin(), mix.end(), 0);
        if (mod_on && mod_data) modplayer();
    }
    // Ticks until the next row has been read (and its first tick run).
    void nextrow() {
        const size_t seen = rows.size();
        for (int i = 0; i < 1000 && rows.size() == seen; i++) tick();
        ASSERT_GT(rows.size(), seen) << "no row read";
    }
    const CHANNEL &ch(int i) const { return ModChannels()[i]; }
};

// A sample of `bytes` bytes, all `value`.
inline modfile::Sample flat(int bytes, int value = 64) {
    modfile::Sample s;
    s.data.assign(static_cast<size_t>(bytes), static_cast<int8_t>(value));
    return s;
}

} // namespace modplay
