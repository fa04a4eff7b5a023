// The length of a song played once through, as the tune player reports it.
#include <gtest/gtest.h>

#include "audio/modplay.h"
#include "audio/s3mplay.h"
#include "frontend/songwatch.h"

namespace {

using modfile::Module;

class Watch : public modplay::Player {
  protected:
    // Rows of 6 ticks of 220 samples each, unless the song changes them.
    uint64_t rowsamples(int rows) { return uint64_t{6} * 220 * rows; }

    uint64_t length(const Module &m) {
        start(m);
        watchmod(song);
        for (int i = 0; i < 100000 && !modwatch.ended && mod_on; i++) tick();
        EXPECT_TRUE(modwatch.ended);
        return modwatch.samples;
    }
};

TEST_F(Watch, ToTheEndOfTheOrderList) {
    Module m;
    m.order = {0, 0};
    EXPECT_EQ(length(m), rowsamples(128));
    EXPECT_EQ(mod_rowbytes, rowsamples(1)) << "the end is seen once the last row has played";
}

TEST_F(Watch, ToTheFirstRowPlayedAgain) {
    Module m;
    m.order = {0, 1};
    m.patterns.resize(2);
    m.note(1, 10, 2, 0, 0, 0xB, 0x00);
    EXPECT_EQ(length(m), rowsamples(64 + 11));
    TearDown(), SetUp();

    Module back; // a break into a later row... of the next position, played already
    back.order = {0, 0};
    back.note(0, 5, 0, 0, 0, 0xB, 0x00);
    EXPECT_EQ(length(back), rowsamples(6));
}

TEST_F(Watch, PatternLoopsAreNotAReturn) {
    Module m;
    m.note(0, 2, 0, 0, 0, 0xE, 0x60);
    m.note(0, 4, 0, 0, 0, 0xE, 0x62);
    EXPECT_EQ(length(m), rowsamples(64 + 3 + 3));
}

TEST_F(Watch, SpeedTempoAndDelaysCount) {
    Module m;
    m.note(0, 0, 0, 0, 0, 0xF, 0x03);  // 3 ticks a row from the first row on
    m.note(0, 1, 1, 0, 0, 0xE, 0xE2);  // row 1 three times as long
    m.note(0, 62, 0, 0, 0, 0xF, 0x50); // the last two rows at tempo 80
    // Ticks of 343 3/4 samples: row 62 as played, its last two ticks a
    // sample longer; the last row at the tempo's whole samples.
    const uint64_t tick80 = 11000 * 60 / (80 * 24);
    EXPECT_EQ(length(m), 220 * 3 * (61 + 3) + (3 * tick80 + 2) + 3 * tick80);
}

class S3MWatch : public s3mplay::Player {
  protected:
    uint64_t length(const s3mfile::Module &m) {
        start(m);
        watchs3m(song);
        for (int i = 0; i < 100000 && !s3mwatch.ended && s3m_on; i++) tick();
        EXPECT_TRUE(s3mwatch.ended);
        return s3mwatch.samples;
    }
};

TEST_F(S3MWatch, OrderListReturnsLoopsAndTempo) {
    struct Case {
        const char *what;
        std::vector<uint8_t> order;
        std::vector<s3mfile::Event> events; // in pattern 0
        uint64_t samples;
    } cases[] = {
        {"to the end, past a skip marker", {0, 254, 0}, {}, 6 * 220 * 128},
        {"back to a row played", {0, 0}, {{10, 0, 255, 0, -1, 'B' - 'A' + 1, 0}}, 6 * 220 * 11},
        {"a loop is no return",
         {0},
         {{2, 0, 255, 0, -1, 'S' - 'A' + 1, 0xB0}, {4, 0, 255, 0, -1, 'S' - 'A' + 1, 0xB1}},
         6 * 220 * (64 + 3)},
        // Tempo 150 from row 62: 183 1/3 samples a tick on average; the
        // last row counts at the tick length it starts with.
        {"tempo", {0}, {{62, 0, 255, 0, -1, 'T' - 'A' + 1, 150}}, 6 * 220 * 62 + 1100 + 6 * 183},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown(), SetUp();
        dma_bufferlen = 100;
        s3mfile::Module m;
        m.order = c.order;
        m.patterns[0].events = c.events;
        EXPECT_EQ(length(m), c.samples);
    }
}

} // namespace
