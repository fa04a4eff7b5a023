// The end of a song in both players, heard half-buffer by half-buffer with
// the rows ending inside the halves: the last row plays whole before the
// song stops, and a song that repeats or hands over to its chain goes on
// from a first row at once, with no gap.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/mod.h"
#include "audio/s3m.h"
#include "audio/sb.h"
#include "modfile.h"
#include "pc/machine.h"
#include "s3mfile.h"

namespace {

constexpr int half = 100;         // samples a half-buffer
constexpr uint32_t row = 6 * 220; // samples a row at speed 6, tempo 125 and 11000 Hz

// The half-buffer playing, and the half-buffers in which each end came.
uint32_t now;
std::vector<uint32_t> endedin;
template <class Song> void noteend(Song *) {
    endedin.push_back(now);
}

// One player as the mixing interrupt drives it.
template <class Song> struct Hooks {
    Song *(*load)(const char *, char *);
    void (*free)(Song *);
    void (*init)();
    void (*command)(int);
    void (*play)();
    Song *&data;
    int16_t &on;
    int16_t &volume;
};
const Hooks<MOD> modhooks{LoadMod,   FreeMod,  initmod, ModCommand,
                          modplayer, mod_data, mod_on,  mod_volume};
const Hooks<S3M> s3mhooks{LoadS3M,   FreeS3M,  inits3m, S3MCommand,
                          s3mplayer, s3m_data, s3m_on,  s3m_volume};

// A song's file: one looped note of `value` from the first row, the song
// `shape`d further by the caller.
std::string modsong(int value, const std::function<void(modfile::Module &)> &shape) {
    modfile::Module m;
    modfile::Sample s;
    s.data.assign(2000, static_cast<int8_t>(value));
    s.looplen = 2000;
    m.samples = {s};
    m.note(0, 0, 0, 1, 428);
    shape(m);
    return m.bytes();
}
std::string s3msong(int value, const std::function<void(s3mfile::Module &)> &shape) {
    s3mfile::Module m;
    s3mfile::Instrument s = s3mfile::flat(2000, value);
    s.flags = 1;
    s.loopend = 2000;
    m.instruments = {s};
    m.note(0, 0, 0, s3mfile::note(4, 0), 1);
    shape(m);
    return m.bytes();
}

// The output of `halves` half-buffers of the song in `bytes`, started
// with `repeat` plays more and, when given, `chained` after it.
template <class Song>
std::vector<int> listen(const Hooks<Song> &h, const std::string &bytes, int16_t repeat, int halves,
                        const std::string &chained = "") {
    pc::reset();
    h.init();
    sample_rate = 11000;
    dma_bufferlen = half;
    std::vector<int16_t> mix(half + 5);
    mix_buffer = mix.data();
    endedin.clear();
    char err[100] = "";
    Song *song = h.load(modfile::save(bytes, "first").c_str(), err);
    Song *next = chained.empty() ? nullptr : h.load(modfile::save(chained, "next").c_str(), err);
    EXPECT_NE(song, nullptr) << err;
    if (!song) return {};
    song->repeatmusic = repeat;
    song->chainfunc = noteend<Song>;
    song->chain = next;
    h.data = song;
    h.volume = 100;
    h.command(0);
    std::vector<int> out;
    for (now = 0; now < static_cast<uint32_t>(halves); now++) {
        std::fill(mix.begin(), mix.end(), 0);
        if (h.on && h.data) h.play();
        out.insert(out.end(), mix.begin(), mix.begin() + half);
    }
    h.command(1);
    h.data = nullptr;
    h.free(song);
    h.free(next);
    mix_buffer = nullptr;
    return out;
}

// The half-buffer in which a row boundary at output sample `at` falls.
uint32_t halfof(uint32_t at) {
    return (at - 1) / half;
}

// Where a song's output differs from `value` in [from, to): -1 nowhere.
int64_t differs(const std::vector<int> &out, uint32_t from, uint32_t to, int value) {
    for (uint32_t i = from; i < to; i++)
        if (out[i] != value) return i;
    return -1;
}

struct Case {
    const char *what;
    std::function<std::vector<int>(int16_t repeat, int halves)> play;
    int rows;  // a play of the song
    int value; // the note's output
};

const std::vector<Case> &cases() {
    static const std::vector<Case> all{
        {"MOD to the end of its order list",
         [](int16_t r, int n) { return listen(modhooks, modsong(64, [](auto &) {}), r, n); }, 64,
         64},
        {"MOD jump past its order list",
         [](int16_t r, int n) {
             return listen(modhooks, modsong(64, [](auto &m) { m.note(0, 1, 2, 0, 0, 0xB, 0x7F); }),
                           r, n);
         },
         2, 64},
        {"MOD break on its last position",
         [](int16_t r, int n) {
             return listen(modhooks, modsong(64, [](auto &m) { m.note(0, 2, 3, 0, 0, 0xD, 0); }), r,
                           n);
         },
         3, 64},
        {"S3M to the end of its order list, past a skip marker",
         [](int16_t r, int n) {
             return listen(s3mhooks, s3msong(64, [](auto &m) { m.order = {0, 254}; }), r, n);
         },
         64, 64},
        {"S3M jump past its order list",
         [](int16_t r, int n) {
             return listen(s3mhooks, s3msong(64, [](auto &m) { m.command(0, 1, 2, 'B', 9); }), r,
                           n);
         },
         2, 64},
        {"S3M break on its last position",
         [](int16_t r, int n) {
             return listen(s3mhooks, s3msong(64, [](auto &m) { m.command(0, 2, 3, 'C', 0); }), r,
                           n);
         },
         3, 64},
    };
    return all;
}

TEST(SongEnd, TheLastRowPlaysWholeBeforeTheSongStops) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.what);
        // The first row six ticks after the start; the end after the last row.
        const uint32_t end = row + c.rows * row;
        const std::vector<int> out = c.play(0, static_cast<int>(end / half + 20));
        EXPECT_EQ(differs(out, 0, row, 0), -1) << "before the first row";
        EXPECT_EQ(differs(out, row, end, c.value), -1) << "until the last row's end";
        EXPECT_EQ(differs(out, end, static_cast<uint32_t>(out.size()), 0), -1) << "after it";
        EXPECT_EQ(endedin, (std::vector<uint32_t>{halfof(end)}));
    }
}

TEST(SongEnd, ARepeatingSongGoesOnFromItsFirstRowWithoutAGap) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.what);
        const uint32_t play = c.rows * row;
        const std::vector<int> out = c.play(-1, static_cast<int>((row + 3 * play) / half + 2));
        EXPECT_EQ(differs(out, row, static_cast<uint32_t>(out.size()), c.value), -1);
        EXPECT_EQ(endedin, (std::vector<uint32_t>{halfof(row + play), halfof(row + 2 * play),
                                                  halfof(row + 3 * play)}));
    }
}

// The chained song takes over where the first one's last row ends, from
// its own first row at once.
TEST(SongEnd, TheChainTakesOverAtTheLastRowsEnd) {
    const uint32_t end = row + 2 * row;
    auto twice = [](auto &m) { m.order = {0, 0}; };
    auto short2 = [](auto &m) { m.note(0, 1, 2, 0, 0, 0xD, 0); };
    const std::vector<int> mod = listen(modhooks, modsong(64, short2), 0, 60, modsong(32, twice));
    EXPECT_EQ(differs(mod, row, end, 64), -1);
    EXPECT_EQ(differs(mod, end, 6000, 32), -1);
    EXPECT_EQ(endedin, (std::vector<uint32_t>{halfof(end)}));

    auto s3mshort = [](auto &m) { m.command(0, 1, 2, 'C', 0); };
    const std::vector<int> s3m = listen(s3mhooks, s3msong(64, s3mshort), 0, 60, s3msong(32, twice));
    EXPECT_EQ(differs(s3m, row, end, 64), -1);
    EXPECT_EQ(differs(s3m, end, 6000, 32), -1);
    EXPECT_EQ(endedin, (std::vector<uint32_t>{halfof(end)}));
}

} // namespace
