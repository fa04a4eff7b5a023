// The MOD player, tick by tick: row timing, effects, song flow, mixing.
#include <gtest/gtest.h>

#include <vector>

#include "audio/channel.h"
#include "modplay.h"

namespace {

using modfile::Module;
using modplay::flat;
using modplay::rows;
using Row = std::pair<int, int>;

class Mod : public modplay::Player {};

TEST_F(Mod, FirstRowSixTicksAfterTheStartThenEverySixTicks) {
    Module m;
    m.samples = {flat(2000)};
    m.note(0, 0, 0, 1, 428);
    start(m);
    for (int i = 0; i < 6; i++) tick();
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(mix[0], 0);
    tick();
    ASSERT_EQ(rows, (std::vector<Row>{{0, 0}}));
    EXPECT_EQ(ch(0).period, 428);
    EXPECT_EQ(ch(0).volume, 64);
    EXPECT_EQ(ch(0).step, 3546894u / 428 * 256 / 11000);
    EXPECT_EQ(mix[0], 64); // full volume adds the sample itself
    for (int i = 0; i < 5; i++) tick();
    EXPECT_EQ(rows.size(), 1u);
    tick();
    EXPECT_EQ(rows.back(), Row(0, 1));
}

TEST_F(Mod, SpeedAndTempo) {
    struct Case {
        int param, ticks, bytes;
    } cases[] = {{0x06, 6, 220},  {0x01, 1, 220},        {0x00, 6, 220},
                 {0x20, 32, 220}, {0x7D, 6, 11000 / 50}, {0x21, 6, 11000 * 60 / 792},
                 {0xFF, 6, 220}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.param);
        Module m;
        m.note(0, 0, 0, 0, 0, 0xF, c.param);
        start(m);
        nextrow();
        EXPECT_EQ(mod_ticksperdivision, c.ticks);
        EXPECT_EQ(mod_bytespertick, c.bytes); // FFF: 172, held to the half-buffer
        TearDown();
        SetUp();
    }
}

// The output sample at which each row is read, counted over half-buffers.
uint32_t halves;
std::vector<uint32_t> rowtimes;
void timerow() {
    rowtimes.push_back(halves * dma_bufferlen + mod_currentbyte);
}

// Tempo 33 at 11000 a second: ticks of 833 1/3 samples, played as two of 833
// and one of 834, so that every three one-tick rows last 2500 samples.
TEST_F(Mod, TicksKeepTheTempoOnAverage) {
    Module m;
    m.note(0, 0, 0, 0, 0, 0xF, 0x21);
    m.note(0, 0, 1, 0, 0, 0xF, 0x01);
    start(m);
    dma_bufferlen = 100;
    mod_rowfunc = timerow;
    rowtimes.clear();
    for (halves = 0; halves < 400; halves++) tick();
    ASSERT_GE(rowtimes.size(), 40u);
    for (size_t i = 2; i + 3 < rowtimes.size(); i++) {
        EXPECT_NEAR(rowtimes[i + 1] - rowtimes[i], 833.5, 0.5) << i;
        EXPECT_EQ(rowtimes[i + 3] - rowtimes[i], 2500u) << i;
    }
}

TEST_F(Mod, TickBoundariesInsideAHalfBuffer) {
    // 100-sample halves against 220-sample ticks: the first row starts at
    // sample 6 x 220 = 1320, the 14th half's 21st sample.
    Module m;
    m.samples = {flat(4000)};
    m.note(0, 0, 0, 1, 428);
    start(m);
    dma_bufferlen = 100;
    int first = -1;
    for (int call = 0; call < 20 && first < 0; call++) {
        tick();
        for (int k = 0; k < 100; k++)
            if (mix[k] && first < 0) first = call * 100 + k;
    }
    EXPECT_EQ(first, 1320);
}

// Period, step and volume of channel 0 at each tick of the first row.
struct Trace {
    std::vector<int> period, volume;
    std::vector<unsigned> step;
};

class Effects : public modplay::Player {
  protected:
    Trace trace(const Module &m, int ticks) {
        start(m);
        nextrow();
        Trace t;
        for (int i = 0; i < ticks; i++) {
            if (i) tick();
            t.period.push_back(ch(0).period);
            t.volume.push_back(ch(0).volume);
            t.step.push_back(ch(0).step);
        }
        return t;
    }
    static unsigned step(int period) { return 3546894u / period * 256 / 11000; }
};

TEST_F(Effects, Portamentos) {
    Module m;
    m.samples = {flat(4000)};
    m.note(0, 0, 0, 1, 428, 0x1, 10);
    EXPECT_EQ(trace(m, 3).period, (std::vector<int>{418, 408, 398}));
    TearDown(), SetUp();

    m.note(0, 0, 0, 1, 1995, 0x2, 3);
    Trace t = trace(m, 3);
    EXPECT_EQ(t.period, (std::vector<int>{1998, 2000, 2000}));
    EXPECT_EQ(t.step.back(), step(2000));
    TearDown(), SetUp();

    // Tone portamento: the note keeps sounding, the period walks to the
    // target and stops there.
    m.note(0, 0, 0, 1, 400);
    m.note(0, 1, 0, 0, 428, 0x3, 12);
    start(m);
    nextrow();
    nextrow();
    EXPECT_EQ(ch(0).period, 412);
    EXPECT_GT(ch(0).count(), 0u); // not restarted
    tick(), tick();
    EXPECT_EQ(ch(0).period, 428);
    EXPECT_EQ(ch(0).step, step(428));
    TearDown(), SetUp();

    // With a volume slide (5) the same: no restart, the target set.
    m.note(0, 1, 0, 0, 428, 0x5, 0x01);
    start(m);
    nextrow();
    nextrow();
    EXPECT_EQ(ch(0).target, 428);
    EXPECT_EQ(ch(0).period, 400); // no speed given yet
    EXPECT_GT(ch(0).count(), 0u);
}

TEST_F(Effects, SampleNumbersPastTheModulesAreIgnored) {
    Module m;
    m.sig = ""; // 15 samples
    modfile::Sample s = flat(4000);
    s.volume = 30;
    m.samples = {s};
    m.note(0, 0, 0, 1, 428);
    m.note(0, 1, 0, 16, 428); // no sample 16
    start(m);
    nextrow();
    nextrow();
    EXPECT_EQ(ch(0).sample, 1);
    EXPECT_EQ(ch(0).volume, 30);
    EXPECT_EQ(ch(0).data, song->sdata[0]);
}

TEST_F(Effects, GlissandoMovesInSemitones) {
    Module m;
    m.samples = {flat(4000)};
    m.note(0, 0, 0, 1, 428, 0xE, 0x31);
    m.note(0, 1, 0, 0, 0, 0x1, 1);
    start(m);
    nextrow();
    nextrow();
    EXPECT_EQ(mod_glissando, 1);
    EXPECT_EQ(ch(0).period, 428 * 256 * 944 / 1000 / 256); // 404
    tick();
    EXPECT_EQ(ch(0).period, 404 * 256 * 944 / 1000 / 256);

    // The next song slides in plain periods again.
    ModCommand(1);
    mod_data = nullptr;
    FreeMod(song);
    Module next;
    next.samples = {flat(4000)};
    next.note(0, 0, 0, 1, 428, 0x1, 1);
    start(next);
    nextrow();
    EXPECT_EQ(ch(0).period, 427);
}

// Found by fuzzing: a semitone slide far past 32 bits wrapped round to a
// negative period that no limit caught.
TEST_F(Effects, GlissandoSlidesPastThirtyTwoBitsStayInRange) {
    Module m;
    m.samples = {flat(4000)};
    m.note(0, 0, 0, 1, 428, 0xE, 0x31);
    m.note(0, 1, 0, 0, 0, 0x2, 0xFA);
    start(m);
    nextrow();
    nextrow();
    EXPECT_EQ(ch(0).period, 2000);
    tick();
    EXPECT_EQ(ch(0).period, 2000);
}

// Found by fuzzing: a period slid far out swung past 32 bits on its way
// through the vibrato.
// At clock 16 and speed 1 the swing is at its top: depth 15 adds 15.
TEST(Vibrato, PeriodsOfAnySizeSwingWithoutWrapping) {
    EXPECT_EQ(vibratoperiod(16, 428, 1, 15), 443);
    EXPECT_EQ(vibratoperiod(16, 10'000'000, 1, 15), 10'000'015);
    EXPECT_EQ(vibratoperiod(16, -10'000'000, 1, 15), -9'999'985);
    EXPECT_EQ(vibratoperiod(16, INT32_MAX, 1, 15), INT32_MAX);
    EXPECT_EQ(vibratoperiod(16, 0, 1, 10'000'000), 10'000'000);
}

// Found by fuzzing: the vibrato depth of a period slid far out overflowed.
TEST_F(Effects, VibratoDepthOfAFarPeriod) {
    Module m;
    m.samples = {flat(4000)};
    m.note(0, 0, 0, 1, 428);
    m.note(0, 1, 0, 0, 0, 0x4, 0x1F);
    start(m);
    nextrow();
    ModChannels()[0].period = 10'000'000;
    nextrow();
    EXPECT_EQ(ch(0).vibdepth, 743'750); // 10 000 000 x 15 x 595 / 120 000
}

TEST_F(Effects, ArpeggioCyclesThreeSteps) {
    Module m;
    m.samples = {flat(4000)};
    m.note(0, 0, 0, 1, 428, 0x0, 0x47);
    const unsigned base = step(428);
    auto raised = [&](int n) {
        long long v = base * 256ll;
        for (int i = 0; i < n; i++) v = v * 1059 / 1000;
        return static_cast<unsigned>(v / 256);
    };
    EXPECT_EQ(trace(m, 4).step, (std::vector<unsigned>{raised(4), raised(7), base, raised(4)}));
}

TEST_F(Effects, VibratoSwingsTheStepNotThePeriod) {
    Module m;
    m.samples = {flat(4000)};
    m.note(0, 0, 0, 1, 428, 0x4, 0x88);
    Trace t = trace(m, 5);
    const int depth = 428 * 8 * 595 / 120000;
    for (int i = 0; i < 5; i++) {
        const int index = (i + 1) * 8 * 100 / 64 % 100;
        EXPECT_EQ(t.period[i], 428);
        EXPECT_EQ(t.step[i], step((428 * 256 + depth * vsin[index]) / 256)) << i;
    }
}

TEST_F(Effects, Volumes) {
    struct Case {
        int volume, effect, param;
        std::vector<int> ticks;
    } cases[] = {
        {40, 0xA, 0x20, {42, 44, 46}}, // slide up
        {3, 0xA, 0x02, {1, 0, 0}},     // slide down, stops at 0
        {63, 0xA, 0x00, {63, 63, 63}}, // A00 slides by 0
        {20, 0xC, 0x30, {48, 48, 48}}, // set
        {20, 0xC, 0x50, {64, 64, 64}}, // set, held to 64
        {60, 0xE, 0xA8, {64, 64, 64}}, // fine up once, held to 64
        {10, 0xE, 0xB3, {7, 7, 7}},    // fine down once
        {30, 0xE, 0xC2, {30, 0, 0}},   // cut at tick 2
        {30, 0xE, 0xD2, {0, 0, 30}},   // delayed to tick 3
        {32, 0x8, 0x55, {32, 32, 32}}, // 8 does nothing
        {32, 0x7, 0x4F, {32, 32, 32}}, // tremolo, see below
        {50, 0x5, 0x01, {49, 48, 47}}, // with a tone portamento
        {50, 0x6, 0x30, {53, 56, 59}}, // with vibrato
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.effect << c.param);
        Module m;
        modfile::Sample s = flat(4000);
        s.volume = c.volume;
        m.samples = {s};
        m.note(0, 0, 0, 1, 0x7 == c.effect || 0x5 == c.effect ? 0 : 428, c.effect, c.param);
        if (c.effect == 0x5 || c.effect == 0x7) m.note(0, 0, 0, 1, 0, c.effect, c.param);
        Trace t = trace(m, 3);
        if (c.effect == 0x7) {
            // Swung by depth x sine / 64 around the saved volume, one
            // cycle in 64 / 4 ticks of the vibrato clock (7 at the row).
            for (int i = 0; i < 3; i++) {
                const int v = (32 * 256 + 60 * vsin[(7 + i) * 4 * 100 / 64 % 100]) / 256;
                EXPECT_EQ(t.volume[i], v > 64 ? 64 : v) << i;
            }
        } else {
            EXPECT_EQ(t.volume, c.ticks);
        }
        TearDown(), SetUp();
    }
}

// After C10 has set the volume to 16, a row with a period and no sample
// number: 5, 6 and A go back to the sample's volume (40), the others keep
// the channel's. Heard on a flat sample at full master volume.
TEST_F(Effects, SlidesTakeTheSamplesVolumeWhenTheRowGivesAPeriod) {
    struct Case {
        int effect, period, heard;
    } cases[] = {{0x5, 428, 40}, {0x6, 428, 40}, {0xA, 428, 40},
                 {0xA, 0, 16},   {0x8, 428, 16}, {0x4, 428, 16}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.effect << " " << std::dec << c.period);
        Module m;
        modfile::Sample s = flat(4000);
        s.volume = 40;
        s.looplen = 4000;
        m.samples = {s};
        m.note(0, 0, 0, 1, 428, 0xC, 16);
        m.note(0, 1, 0, 0, c.period, c.effect, 0x00);
        start(m);
        nextrow();
        EXPECT_EQ(mix[0], 16);
        nextrow();
        EXPECT_EQ(mix[0], c.heard);
        TearDown(), SetUp();
    }
}

// A note at volume 32 under 64 rows of 748: one cycle in 16 ticks, so each
// eight rows (48 ticks) are heard at the same average loudness, and the
// row after the tremolo at the note's own volume.
TEST_F(Effects, TremoloSwingsAboutTheRowsVolume) {
    Module m;
    modfile::Sample s = flat(4000);
    s.volume = 32;
    s.looplen = 4000;
    m.samples = {s};
    m.order = {0, 1};
    m.patterns.resize(2);
    m.note(0, 0, 0, 1, 428, 0x7, 0x48);
    for (int row = 1; row < 64; row++) m.note(0, row, 0, 0, 0, 0x7, 0x48);
    start(m);
    nextrow();
    std::vector<int> sums(8);
    for (int t = 0; t < 64 * 6; t++) {
        if (t) tick();
        sums[t / 48] += mix[0]; // a flat sample at full master volume: its volume
    }
    EXPECT_EQ(sums, std::vector<int>(8, sums[0]));
    EXPECT_NEAR(sums[0] / 48.0, 32, 0.5);
    tick();
    EXPECT_EQ(rows.back(), Row(1, 0));
    EXPECT_EQ(mix[0], 32);
}

TEST_F(Effects, FineTuningAndFinePortamentos) {
    Module m;
    modfile::Sample s = flat(4000);
    s.finetune = -3;
    m.samples = {s};
    m.note(0, 0, 0, 1, 428, 0xE, 0x15);
    m.note(0, 1, 0, 0, 0, 0xE, 0x23);
    m.note(0, 2, 0, 1, 0, 0xE, 0x57); // finetune of sample 1 becomes 7
    m.note(0, 3, 0, 1, 428);
    start(m);
    nextrow();
    EXPECT_EQ(ch(0).period, 428 - 3 - 5);
    EXPECT_EQ(ch(0).step, step(420));
    nextrow();
    EXPECT_EQ(ch(0).period, 423);
    nextrow();
    EXPECT_EQ(mod_data->finetune[0], 7);
    nextrow();
    EXPECT_EQ(ch(0).period, 435);
    EXPECT_EQ(ch(0).step, step(428)); // the step comes from the written period
}

TEST_F(Effects, RetriggerSampleOffsetAndNothingEffects) {
    Module m;
    m.samples = {flat(4000)};
    m.note(0, 0, 0, 1, 428, 0xE, 0x92);
    start(m);
    nextrow();
    const unsigned per_tick = 220 * step(428) / 256;
    // Each tick mixes after its boundary: the count is one tick on from a
    // restart at ticks 2 and 4, two ticks at tick 3.
    for (unsigned ticks : {1u, 1u, 2u, 1u}) {
        EXPECT_NEAR(ch(0).count(), ticks * per_tick, 1);
        tick();
    }
    TearDown(), SetUp();

    m.note(0, 0, 0, 1, 428, 0x9, 0x10);
    start(m);
    nextrow();
    EXPECT_EQ(ch(0).count(), 0x10u * 256);
    TearDown(), SetUp();

    for (int e : {0x00, 0x40, 0x70, 0x80, 0xF0}) {
        m.note(0, 0, 0, 1, 428, 0xE, e | 0x9);
        Trace t = trace(m, 3);
        EXPECT_EQ(t.period, (std::vector<int>{428, 428, 428})) << e;
        EXPECT_EQ(t.volume, (std::vector<int>{64, 64, 64})) << e;
        EXPECT_EQ(mod_patterndelay, 0);
        EXPECT_EQ(mod_glissando, 0);
        TearDown(), SetUp();
    }
}

// The rows a song plays, in order (position, row), up to `count` rows.
class Flow : public modplay::Player {
  protected:
    std::vector<Row> play(const Module &m, size_t count) {
        start(m);
        for (int i = 0; i < 100000 && rows.size() < count && mod_on; i++) tick();
        return rows;
    }
    static std::vector<Row> run(int pos, int from, int to) {
        std::vector<Row> r;
        for (int i = from; i <= to; i++) r.emplace_back(pos, i);
        return r;
    }
};

std::vector<Row> operator+(std::vector<Row> a, const std::vector<Row> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Flow, PatternLoop) {
    Module m;
    m.note(0, 2, 1, 0, 0, 0xE, 0x60);
    m.note(0, 4, 3, 0, 0, 0xE, 0x62);
    EXPECT_EQ(play(m, 12), run(0, 0, 4) + run(0, 2, 4) + run(0, 2, 4) + run(0, 5, 5));
    TearDown(), SetUp();

    Module fromstart; // no E60: back to the pattern's first row
    fromstart.note(0, 1, 0, 0, 0, 0xE, 0x61);
    EXPECT_EQ(play(fromstart, 5), run(0, 0, 1) + run(0, 0, 2));
    TearDown(), SetUp();

    // Two channels end the loop in one row: no jump, on to the next pattern.
    Module twice;
    twice.order = {0, 0};
    twice.note(0, 63, 0, 0, 0, 0xE, 0x61);
    twice.note(0, 63, 1, 0, 0, 0xE, 0x61);
    EXPECT_EQ(play(twice, 65), run(0, 0, 63) + run(1, 0, 0));
}

TEST_F(Flow, BreaksAndJumps) {
    Module m;
    m.order.assign(20, 0);
    m.note(0, 3, 0, 0, 0, 0xB, 0x10);
    m.note(0, 3, 2, 0, 0, 0xD, 0x00);
    EXPECT_EQ(play(m, 5), run(0, 0, 3) + run(17, 0, 0));
    TearDown(), SetUp();

    Module b;
    b.order = {0, 1};
    b.patterns.resize(2);
    b.note(0, 1, 0, 0, 0, 0xD, 0x20); // the row is not used
    b.note(1, 2, 1, 0, 0, 0xB, 0x00);
    EXPECT_EQ(play(b, 6), run(0, 0, 1) + run(1, 0, 2) + run(0, 0, 0));
}

TEST_F(Flow, PatternDelayLengthensTheRow) {
    Module m;
    m.note(0, 1, 0, 0, 0, 0xE, 0xE2);
    start(m);
    nextrow();
    nextrow();
    int ticks = 0;
    do {
        tick();
        ticks++;
    } while (rows.size() == 2);
    EXPECT_EQ(ticks, 18);
}

// Counts the ends of a song and what was chained.
int ends;
MOD *ended;
void countend(MOD *m) {
    ends++;
    ended = m;
}

TEST_F(Flow, EndOfSong) {
    struct Case {
        int repeat, plays;
    } cases[] = {{0, 1}, {2, 3}, {-1, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.repeat);
        Module m;
        m.note(0, 0, 0, 0, 0, 0xF, 1);
        m.note(0, 1, 0, 0, 0, 0xD, 0); // two rows a play
        start(m);
        song->repeatmusic = static_cast<int16_t>(c.repeat);
        song->chainfunc = countend;
        ends = 0;
        for (int i = 0; i < 200 && mod_on && ends < 10; i++) tick();
        EXPECT_EQ(ends, c.plays);
        EXPECT_EQ(ended, song);
        // Played on, the song has read its first row again at once.
        EXPECT_EQ(rows.size(), 2u * c.plays + (c.repeat < 0 ? 1 : 0));
        EXPECT_EQ(mod_on != 0, c.repeat < 0);
        TearDown(), SetUp();
    }
}

TEST_F(Flow, ChainedSongStartsFromItsBeginning) {
    Module first, second;
    first.note(0, 0, 0, 0, 0, 0xF, 1);
    first.note(0, 1, 0, 0, 0, 0xB, 7); // a jump past the end ends it too
    second.order = {0, 0, 0};
    MOD *next = load(second);
    start(first);
    song->chain = next;
    for (int i = 0; i < 40; i++) tick();
    EXPECT_EQ(mod_data, next);
    EXPECT_EQ(rows[2], Row(0, 0));
    EXPECT_EQ(rows.back().first, 0);
    mod_data = nullptr;
    FreeMod(next);
}

TEST_F(Flow, CommandsStopPauseContinueRewind) {
    Module m;
    m.note(0, 0, 0, 0, 0, 0xF, 1);
    start(m);
    for (int i = 0; i < 10; i++) tick();
    ModCommand(2);
    tick();
    EXPECT_EQ(rows.size(), 4u);
    ModCommand(3);
    tick();
    EXPECT_EQ(rows.size(), 5u);
    ModCommand(4);
    tick();
    EXPECT_EQ(mod_currenttick, 1); // restarted
    ModCommand(9);
    ModCommand(1);
    tick();
    EXPECT_EQ(mod_on, 0);
    EXPECT_EQ(mod_reset, 1);
}

class Mixing : public modplay::Player {};

TEST_F(Mixing, MasterVolumeAndChannelSelect) {
    Module m;
    m.samples = {flat(4000, 100)};
    for (int c = 0; c < 4; c++) m.note(0, 0, c, 1, 428);
    struct Case {
        int master, expected;
    } cases[] = {{100, 4 * 100}, {50, 4 * (100 * 32 >> 6)}, {0, 0}};
    for (const Case &c : cases) {
        start(m);
        mod_volume = static_cast<int16_t>(c.master);
        nextrow();
        EXPECT_EQ(mix[0], c.expected) << c.master;
        tick();
        EXPECT_EQ(rows.size(), 1u);
        TearDown(), SetUp();
    }

    start(m);
    nextrow();
    mod_channelselect[2] = 0;
    EXPECT_EQ(ch(2).volume, 64);
    tick();
    EXPECT_EQ(ch(2).volume, 0);
    EXPECT_EQ(mix[0], 300);
}

TEST_F(Mixing, LoopsAndEnds) {
    // A sample 0 1 2 ... 19 looping over 10..19 at one byte a sample.
    modfile::Sample s;
    for (int i = 0; i < 20; i++) s.data.push_back(static_cast<int8_t>(i));
    s.loopstart = 10;
    s.looplen = 10;
    Module m;
    m.samples = {s};
    m.note(0, 0, 0, 1, 428, 0x8); // no effect to touch the step
    start(m);
    nextrow();
    ModChannels()[0].step = 256;
    ModChannels()[0].pos = 0;
    tick();
    for (int k = 0; k < 40; k++) EXPECT_EQ(mix[k], k < 10 ? k : 10 + (k - 10) % 10) << k;

    // Without the loop the sample plays once and the channel falls silent.
    s.looplen = 0;
    m.samples = {s};
    TearDown(), SetUp();
    start(m);
    nextrow();
    ModChannels()[0].step = 256;
    ModChannels()[0].pos = 0;
    tick();
    for (int k = 0; k < 40; k++) EXPECT_EQ(mix[k], k < 20 ? k : 0) << k;

    // A step of many loop lengths stays inside the loop.
    s.looplen = 2;
    s.loopstart = 10;
    s.lengthwords = 0;
    m.samples = {s};
    m.samples[0].looplen = 4;
    TearDown(), SetUp();
    start(m);
    nextrow();
    ModChannels()[0].step = 37 * 256;
    tick();
    for (int k = 0; k < 220; k++) EXPECT_GE(mix[k], 0);
    EXPECT_LT(ModChannels()[0].count(), 14u);
    EXPECT_GE(ModChannels()[0].count(), 10u);
}

} // namespace
