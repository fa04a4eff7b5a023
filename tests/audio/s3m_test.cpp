// The S3M player, tick by tick: pitch, timing, commands, song flow,
// mixing, and playing beside the MOD player.
#include <gtest/gtest.h>

#include <vector>

#include "modplay.h"
#include "s3mplay.h"

namespace {

using s3mfile::Event;
using s3mfile::Instrument;
using s3mfile::Module;
using s3mfile::note;
using s3mplay::rowbytes;
using s3mplay::rows;
using Row = std::pair<int, int>;

class S3MPlay : public s3mplay::Player {
  protected:
    // Rows read (order position, row) until `count` rows have been read.
    std::vector<Row> flow(const Module &m, int count) {
        start(m);
        for (int i = 0; i < count; i++) nextrow();
        return rows;
    }
};

Instrument looped(int frames, int value = 64) {
    Instrument s = s3mfile::flat(frames, value);
    s.flags = 1;
    s.loopend = static_cast<uint32_t>(frames);
    return s;
}

TEST_F(S3MPlay, FirstRowAfterTheInitialSpeedThenPitchFromNoteOctaveAndC2Speed) {
    Module m;
    m.instruments = {looped(4000)};
    m.note(0, 0, 0, note(4, 0), 1);
    start(m);
    for (int i = 0; i < 6; i++) tick();
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(mix[0], 0);
    tick();
    ASSERT_EQ(rows, (std::vector<Row>{{0, 0}}));
    EXPECT_EQ(ch(0).period, 1712); // 14317056 / 1712 = 8362 Hz
    EXPECT_EQ(ch(0).step, 8362u * 256 / 11000);
    EXPECT_EQ(ch(0).volume, 64);
    EXPECT_EQ(mix[0], 64); // full volume adds the sample itself
    EXPECT_EQ(mix[219], 64);

    struct Case {
        int note;
        uint32_t c2spd;
        int period;
    } cases[] = {{note(4, 0), 8363, 1712},
                 {note(5, 0), 8363, 856},
                 {note(3, 11), 8363, 1814},
                 {note(4, 0), 16726, 856},
                 {note(4, 0), 0, 0}}; // C2 speed 0: no note
    for (const Case &c : cases) {
        SCOPED_TRACE(c.c2spd);
        TearDown(), SetUp();
        Module p;
        p.instruments = {looped(100)};
        p.instruments[0].c2spd = c.c2spd;
        p.note(0, 0, 0, c.note, 1);
        start(p);
        nextrow();
        EXPECT_EQ(ch(0).period, c.period);
        EXPECT_EQ(mix[0] != 0, c.period != 0);
    }
}

TEST_F(S3MPlay, TempoSetsTickLengthsThatKeepTimeOnAverage) {
    struct Case {
        int tempo;
        int first;          // the first tick's samples
        uint32_t threerows; // three one-tick rows
    } cases[] = {{125, 11000 / 50, 660}, {150, 11000 * 60 / 3600, 550}, {0x96, 183, 550}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tempo);
        TearDown(), SetUp();
        dma_bufferlen = 100;
        Module m;
        m.command(0, 0, 0, 'A', 1);
        m.tempo = c.tempo;
        start(m);
        tick();
        EXPECT_EQ(s3m_bytespertick, c.first);
        for (int i = 0; i < 60; i++) tick();
        ASSERT_GE(rowbytes.size(), 8u);
        EXPECT_EQ(rowbytes[5] + rowbytes[6] + rowbytes[7], c.threerows);
    }
    TearDown(), SetUp();
    Module t; // T60 from the first row on: tempo 96
    t.command(0, 0, 0, 'T', 0x60);
    t.command(0, 0, 1, 'A', 1);
    start(t);
    for (int i = 0; i < 7; i++) tick();
    EXPECT_EQ(s3m_bytespertick, 11000 * 60 / (96 * 24));
}

// Volume and period of channel 0 after each tick of a three-tick row that
// starts C-4 at volume 32 (or the given volume column) with a command.
struct Trace {
    char command;
    int info;
    int volume;
    std::vector<int> volumes, periods;
};

TEST_F(S3MPlay, CommandsRowAndTicks) {
    const Trace cases[] = {
        {'D', 0x1F, 32, {33, 33, 33}, {1712, 1712, 1712}}, // fine up once
        {'D', 0xF1, 32, {31, 31, 31}, {1712, 1712, 1712}}, // fine down once
        {'D', 0xF0, 32, {47, 62, 63}, {1712, 1712, 1712}}, // up 15 a tick
        {'D', 0x0F, 32, {17, 2, 0}, {1712, 1712, 1712}},   // down 15 a tick
        {'D', 0x05, 32, {27, 22, 17}, {1712, 1712, 1712}},
        {'D', 0xFF, 32, {47, 62, 63}, {1712, 1712, 1712}}, // not fine: up 15 a tick
        {'D', 0x00, 64, {63, 63, 63}, {1712, 1712, 1712}}, // volume column 64 is 63
        {'Q', 0xF0, 20, {40, 63, 63}, {1712, 1712, 1712}}, // x 2 every tick
        {'Q', 0x60, 20, {13, 8, 5}, {1712, 1712, 1712}},   // x 2/3
        {'Q', 0x11, 20, {19, 18, 17}, {1712, 1712, 1712}}, // -1
        {'E', 0x02, 32, {32, 32, 32}, {1718, 1724, 1730}},
        {'F', 0x02, 32, {32, 32, 32}, {1706, 1700, 1694}},
        {'E', 0xF2, 32, {32, 32, 32}, {1718, 1718, 1718}}, // fine: 3 x 2 once
        {'E', 0xE4, 32, {32, 32, 32}, {1716, 1716, 1716}}, // extra fine: 4 once
        {'F', 0xF2, 32, {32, 32, 32}, {1706, 1706, 1706}},
        {'S', 0xC2, 32, {32, 0, 0}, {1712, 1712, 1712}},   // cut at tick 2
        {'S', 0xD1, 32, {0, 32, 32}, {1712, 1712, 1712}},  // delayed a tick
        {'S', 0x72, 32, {32, 32, 32}, {1712, 1712, 1712}}, // below 0x80: nothing
    };
    for (const Trace &c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << std::hex << c.info);
        TearDown(), SetUp();
        Module m;
        m.speed = 3;
        m.instruments = {looped(4000)};
        m.note(0, 0, 0, note(4, 0), 1);
        Event &e = m.patterns[0].events.back();
        e.volume = c.volume;
        e.command = c.command - 'A' + 1;
        e.info = c.info;
        start(m);
        nextrow();
        Trace got{c.command, c.info, c.volume, {}, {}};
        for (int t = 0; t < 3; t++) {
            if (t) tick();
            got.volumes.push_back(ch(0).volume);
            got.periods.push_back(ch(0).period);
        }
        EXPECT_EQ(got.volumes, c.volumes);
        EXPECT_EQ(got.periods, c.periods);
    }
}

TEST_F(S3MPlay, TonePortamentoVibratoAndSampleOffset) {
    Module m;
    m.speed = 3;
    m.instruments = {looped(4000), s3mfile::flat(4000)};
    m.instruments[0].loopbegin = 100;
    m.instruments[0].loopend = 300;
    m.note(0, 0, 0, note(4, 0), 1);
    m.note(0, 1, 0, note(5, 0), 0, 'G' - 'A' + 1, 0x10);
    m.note(0, 0, 1, note(4, 0), 2, 'H' - 'A' + 1, 0x48);
    m.note(0, 0, 2, note(4, 0), 1, 'O' - 'A' + 1, 0x04); // 1024: back into the loop
    m.note(0, 0, 3, note(4, 0), 2, 'O' - 'A' + 1, 0x02);
    start(m);
    nextrow();
    const uint32_t played = 220 * 194 / 256; // the row's first tick
    EXPECT_EQ(ch(2).count(), 1024u - 4 * 200 + played - 200);
    EXPECT_EQ(ch(3).count(), 512u + played);
    const uint32_t still = ch(1).step;
    std::vector<uint32_t> steps;
    for (int t = 0; t < 3; t++) {
        steps.push_back(ch(1).step);
        tick();
    }
    EXPECT_EQ(ch(1).period, 1712); // vibrato leaves the period
    EXPECT_NE(steps, std::vector<uint32_t>(3, still));
    const uint32_t pos = ch(0).pos;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(ch(0).target, 856);
    EXPECT_GE(ch(0).pos, pos) << "not restarted";
    std::vector<int> periods{ch(0).period};
    tick(), periods.push_back(ch(0).period);
    tick(), periods.push_back(ch(0).period);
    EXPECT_EQ(periods, (std::vector<int>{1712 - 48, 1712 - 96, 1712 - 144}));
}

// Commands heard against other ways of playing the same sound: two songs
// on a looped saw (so that position and pitch are heard), rendered tick by
// tick from a row on, must sound alike or apart.
class Heard : public s3mplay::Player {
  protected:
    struct Case {
        const char *what;
        Module a, b;
        int arow, brow; // rendered from these rows on
        bool alike;
    };

    static Module song(int speed) {
        Module m;
        m.speed = speed;
        Instrument saw;
        for (int i = 0; i < 1000; i++) saw.data.push_back(static_cast<uint8_t>(128 - 50 + i % 100));
        saw.flags = 1;
        saw.loopend = 1000;
        saw.volume = 63; // where any volume change holds it
        m.instruments = {saw};
        return m;
    }
    // Channel 0 at `row`: a note (C-4 of the saw, or none), a volume (-1 none)
    // and a command.
    static void cell(Module &m, int row, bool strike, int volume, char command = 0, int info = 0) {
        Event &e = m.event(0, row, 0);
        if (strike) e.note = note(4, 0), e.instrument = 1;
        e.volume = volume;
        if (command) e.command = command - 'A' + 1, e.info = info;
    }

    std::vector<int> heard(const Module &m, int row, int ticks) {
        TearDown(), SetUp();
        start(m);
        while (rows.size() <= static_cast<size_t>(row)) nextrow();
        std::vector<int> out;
        for (int t = 0; t < ticks; t++) {
            if (t) tick();
            out.insert(out.end(), mix.begin(), mix.begin() + dma_bufferlen);
        }
        return out;
    }
};

TEST_F(Heard, CommandsAgainstTheirEquivalents) {
    std::vector<Case> cases;
    {
        // U: H's depth from a quarter of the period, so U84 is H81.
        Case c{"U84 as H81", song(6), song(6), 0, 0, true};
        cell(c.a, 0, true, -1, 'U', 0x84);
        cell(c.b, 0, true, -1, 'H', 0x81);
        cases.push_back(c);
        Case apart{"U81 not as H81", song(6), song(6), 0, 0, false};
        cell(apart.a, 0, true, -1, 'U', 0x81);
        cell(apart.b, 0, true, -1, 'H', 0x81);
        cases.push_back(apart);
    }
    {
        // Q03: the note struck again on ticks 3 and 6.
        Case c{"Q03 as notes on rows 0, 2 and 5", song(6), song(1), 0, 0, true};
        cell(c.a, 0, true, -1, 'Q', 0x03);
        for (int row : {0, 2, 5}) cell(c.b, row, true, -1);
        cases.push_back(c);
    }
    {
        // K and L: the vibrato or the tone portamento running on, with the
        // volume slid on every tick (a row of one tick: the volume column).
        Case k{"K02 as H00 with falling volumes", song(1), song(1), 0, 0, true};
        Case l{"L02 as G00 with falling volumes", song(1), song(1), 0, 0, true};
        for (Module *m : {&k.a, &k.b}) cell(*m, 0, true, 40, 'H', 0x48);
        for (Module *m : {&l.a, &l.b}) {
            cell(*m, 0, true, 40);
            Event &e = m->event(0, 1, 0);
            e.note = note(5, 0), e.command = 'G' - 'A' + 1, e.info = 0x10;
        }
        for (int row = 1; row < 7; row++) {
            cell(k.a, row, false, -1, 'K', 0x02);
            cell(k.b, row, false, 40 - 2 * row, 'H', 0x00);
        }
        for (int row = 2; row < 8; row++) {
            cell(l.a, row, false, -1, 'L', 0x02);
            cell(l.b, row, false, 42 - 2 * row, 'G', 0x00);
        }
        cases.push_back(k);
        cases.push_back(l);
    }
    {
        // SD2: the note falls silent and starts again from its beginning
        // on the row's third tick.
        Case c{"SD2 as silence, then the note again", song(3), song(1), 0, 0, true};
        cell(c.a, 0, true, -1);
        cell(c.a, 1, false, -1, 'S', 0xD2);
        cell(c.b, 0, true, -1);
        cell(c.b, 3, false, 0);
        cell(c.b, 5, true, -1);
        cases.push_back(c);
    }
    {
        // H restarts the vibrato's cycle, wherever in the song it comes.
        Case c{"H48 on row 0 as on row 1", song(5), song(5), 0, 1, true};
        cell(c.a, 0, true, -1, 'H', 0x48);
        cell(c.b, 1, true, -1, 'H', 0x48);
        cases.push_back(c);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> a = heard(c.a, c.arow, 8), b = heard(c.b, c.brow, 8);
        EXPECT_NE(a, std::vector<int>(a.size(), 0)); // something is heard
        EXPECT_EQ(a == b, c.alike);
    }
}

TEST_F(S3MPlay, NoteOffSilencesTheChannel) {
    Module m;
    m.instruments = {looped(100)};
    m.note(0, 0, 0, note(4, 0), 1);
    m.note(0, 1, 0, 254, 0);
    start(m);
    nextrow();
    EXPECT_NE(mix[100], 0);
    nextrow();
    EXPECT_EQ(ch(0).data, nullptr);
    EXPECT_EQ(mix[100], 0);
}

TEST_F(S3MPlay, BreaksJumpsAndSkipMarkers) {
    struct Case {
        const char *what;
        std::vector<uint8_t> order;
        std::vector<std::pair<char, int>> row0; // commands in row 0 of pattern 0
        Row second;                             // the row read after it
    } cases[] = {
        {"C10: row 16 of the next", {0, 1, 2}, {{'C', 0x10}}, {1, 16}},
        {"C50: past the last row, row 0", {0, 1, 2}, {{'C', 0x50}}, {1, 0}},
        {"B02", {0, 1, 2, 3}, {{'B', 2}}, {2, 0}},
        {"B02 with C05: the one after the target", {0, 1, 2, 3}, {{'B', 2}, {'C', 5}}, {3, 0}},
        {"C00 over a skip marker", {0, 254, 1}, {{'C', 0}}, {2, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown(), SetUp();
        Module m;
        m.order = c.order;
        m.patterns.resize(3);
        for (size_t i = 0; i < c.row0.size(); i++)
            m.command(0, 0, static_cast<int>(i), c.row0[i].first, c.row0[i].second);
        EXPECT_EQ(flow(m, 2)[1], c.second);
    }
    // After a break into row 16, the pattern still ends after its 64th row.
    TearDown(), SetUp();
    Module m;
    m.order = {0, 1, 2};
    m.patterns.resize(3);
    m.command(0, 0, 0, 'C', 0x10);
    const std::vector<Row> played = flow(m, 50);
    EXPECT_EQ(played[48], Row(1, 63));
    EXPECT_EQ(played[49], Row(2, 0));

    TearDown(), SetUp();
    Module marker;
    marker.order = {0, 254, 1};
    EXPECT_EQ(flow(marker, 65)[64], Row(2, 0));
}

TEST_F(S3MPlay, PatternLoopAndDelay) {
    Module m;
    m.command(0, 2, 0, 'S', 0xB0);
    m.command(0, 4, 0, 'S', 0xB2);
    m.command(0, 5, 1, 'S', 0xE2); // row 5 three times as long
    const std::vector<Row> played = flow(m, 13);
    std::vector<int> order;
    for (const Row &r : played) order.push_back(r.second);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 5, 6}));
    EXPECT_EQ(rowbytes[12], 3u * 6 * 220);
    EXPECT_EQ(rowbytes[11], 6u * 220);

    TearDown(), SetUp();
    Module whole; // a loop back to the pattern's start
    whole.command(0, 1, 0, 'S', 0xB1);
    const std::vector<Row> again = flow(whole, 5);
    EXPECT_EQ(again, (std::vector<Row>{{0, 0}, {0, 1}, {0, 0}, {0, 1}, {0, 2}}));
}

TEST_F(S3MPlay, SpeedCommand) {
    Module m;
    m.command(0, 0, 0, 'A', 3);
    flow(m, 3);
    EXPECT_EQ(rowbytes[1], 3u * 220);
    EXPECT_EQ(s3m_ticksperdivision, 3);
}

int ended;
void countend(S3M *) {
    ended++;
}

TEST_F(S3MPlay, EndOfTheOrderList) {
    struct Case {
        int16_t repeat;
        int16_t on; // after the end
    } cases[] = {{0, 0}, {2, 1}, {-1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.repeat);
        TearDown(), SetUp();
        Module m;
        m.order = {0, 254};
        start(m);
        song->repeatmusic = c.repeat;
        song->chainfunc = countend;
        ended = 0;
        for (int i = 0; i < 6 + 64 * 6; i++) tick();
        EXPECT_EQ(ended, 0) << "the last row plays whole";
        tick(); // the last row's end is the song's
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(s3m_on, c.on);
        // Played on, the song has read its first row again at once.
        EXPECT_EQ(s3m_reset, c.on ? 0 : 1);
        EXPECT_EQ(rows.size(), c.on ? 65u : 64u);
        EXPECT_EQ(rows.back(), c.on ? Row(0, 0) : Row(0, 63));
        EXPECT_EQ(song->repeatmusic, c.repeat > 0 ? c.repeat - 1 : c.repeat);
    }
}

TEST_F(S3MPlay, MasterVolumeAndChannelSelect) {
    Module m;
    m.instruments = {looped(100), s3mfile::flat(10)};
    m.note(0, 0, 0, note(4, 0), 1);
    start(m);
    s3m_volume = 50;
    nextrow();
    EXPECT_EQ(mix[0], 32);
    s3m_channelselect[0] = 0;
    tick(); // the tick mutes; what it mixed before still sounds
    tick();
    EXPECT_EQ(mix[0], 0);

    TearDown(), SetUp();
    Module once; // without a loop: the sample ends
    once.instruments = {s3mfile::flat(10)};
    once.note(0, 0, 0, note(4, 0), 1);
    start(once);
    nextrow();
    EXPECT_EQ(mix[0], 64);
    EXPECT_EQ(mix[12], 64); // 10 bytes at 194/256 a sample
    EXPECT_EQ(mix[14], 0);
}

TEST_F(S3MPlay, Commands) {
    struct Case {
        int command;
        int16_t on;
        int32_t reset;
    } cases[] = {{0, 1, 1}, {1, 0, 1}, {2, 0, 0}, {3, 1, 0}, {4, 0, 1}, {5, 0, 0}};
    for (const Case &c : cases) {
        s3m_on = 0, s3m_reset = 0;
        S3MCommand(c.command);
        EXPECT_EQ(s3m_on, c.on) << c.command;
        EXPECT_EQ(s3m_reset, c.reset) << c.command;
    }
}

// The S3M player adds its song to what the MOD player mixed, each with
// its own channels and state.
TEST_F(S3MPlay, BesideTheModPlayer) {
    Module m;
    m.instruments = {looped(100, 20)};
    m.note(0, 0, 0, note(4, 0), 1);
    modfile::Module mod;
    modfile::Sample s;
    s.data.assign(1000, 10);
    s.looplen = 1000;
    mod.samples = {s};
    mod.note(0, 0, 0, 1, 428);
    char err[mod_errsize];
    MOD *modsong = LoadMod(modfile::save(mod.bytes(), "beside.mod").c_str(), err);
    ASSERT_NE(modsong, nullptr) << err;
    initmod();
    mod_data = modsong;
    mod_volume = 100;
    ModCommand(0);
    start(m);
    for (int i = 0; i < 7; i++) {
        std::fill(mix.begin(), mix.end(), 0);
        modplayer();
        s3mplayer();
    }
    EXPECT_EQ(mix[0], 30);
    EXPECT_EQ(ModChannels()[0].period, 428);
    EXPECT_EQ(ch(0).period, 1712);
    ModCommand(1);
    mod_data = nullptr;
    FreeMod(modsong);
}

} // namespace
