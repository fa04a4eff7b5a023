// Plays a fixture S3M tick by tick: the half-buffer is one tick long at
// tempo 125, so each call of the player is one tick boundary.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "audio/s3m.h"
#include "audio/sb.h"
#include "modfile.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "s3mfile.h"

namespace s3mplay {

// Order position and row of each row read, and the samples of the row before.
inline std::vector<std::pair<int, int>> rows;
inline std::vector<uint32_t> rowbytes;

inline void recordrow() {
    rows.emplace_back(s3m_order, s3m_division);
    rowbytes.push_back(s3m_rowbytes);
}

class Player : public ::testing::Test {
  protected:
    std::vector<int16_t> mix;
    S3M *song = nullptr;

    void SetUp() override {
        pc::reset();
        inits3m();
        sample_rate = 11000;
        dma_bufferlen = 220; // one tick at tempo 125
        mix.assign(dma_bufferlen + 5, 0);
        mix_buffer = mix.data();
        rows.clear();
        rowbytes.clear();
        s3m_rowfunc = recordrow;
    }
    void TearDown() override {
        S3MCommand(1);
        s3m_data = nullptr;
        FreeS3M(song);
        song = nullptr;
        s3m_rowfunc = nullptr;
        mix_buffer = nullptr;
    }

    // Loads and starts a song at full master volume.
    void start(const s3mfile::Module &m) {
        char err[s3m_errsize] = "";
        song = LoadS3M(modfile::save(m.bytes(), "play.s3m").c_str(), err);
        ASSERT_NE(song, nullptr) << err;
        s3m_data = song;
        s3m_volume = 100;
        S3MCommand(0);
    }
    // One half-buffer; the mix buffer holds only what the song added.
    void tick() {
        std::fill(mix.begin(), mix.end(), 0);
        if (s3m_on && s3m_data) s3mplayer();
    }
    // Ticks until the next row has been read (and its first tick run).
    void nextrow() {
        const size_t seen = rows.size();
        for (int i = 0; i < 1000 && rows.size() == seen; i++) tick();
        ASSERT_GT(rows.size(), seen) << "no row read";
    }
    const CHANNEL &ch(int i) const { return S3MChannels()[i]; }
};

} // namespace s3mplay
