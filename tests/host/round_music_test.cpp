// Rounds with music from tumblox.cfg, as the sound card plays them: music
// from the round's first frame to the fade at its end, then silence, with
// the effects over it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "audio/modfile.h"
#include "audio/sb.h"
#include "audio/wav.h"
#include "engine/playgame.h"
#include "frontend/config.h"
#include "gamefolder.h"
#include "host/command_line.h"
#include "host/headless/run.h"
#include "sfx/sfx.h"

namespace {

constexpr int wavrate = 44100;

// The capture's samples (16-bit mono behind a 44-byte header).
std::vector<int> samples(const char *wav) {
    std::ifstream in(wav, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int> out((bytes.size() - 44) / 2);
    for (size_t i = 0; i < out.size(); i++) {
        int16_t v;
        std::memcpy(&v, &bytes[44 + 2 * i], 2);
        out[i] = v;
    }
    return out;
}

// Loudness in tenths of a second.
std::vector<double> loudness(const std::vector<int> &s) {
    std::vector<double> out;
    const size_t window = wavrate / 10;
    for (size_t at = 0; at + window <= s.size(); at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; i++) sum += double(s[i]) * s[i];
        out.push_back(std::sqrt(sum / window));
    }
    return out;
}

// One headless run of the game in the current folder; its capture.
std::vector<int> play(std::vector<const char *> args) {
    resetgame();
    resetsounds();
    resetsb();
    resetwav();
    args.insert(args.begin(), "tumblox");
    args.insert(args.end(), {"--wav", "round.wav"});
    Parsed p = parse_args(static_cast<int>(args.size()), args.data());
    EXPECT_EQ(p.error, "");
    setcommandsound(p.options.nosound, p.options.nomusic);
    testing::internal::CaptureStdout();
    EXPECT_EQ(headless::run(p.options, gamemain, gameshutdown), 0);
    testing::internal::GetCapturedStdout();
    return samples("round.wav");
}

TEST(RoundMusic, HeardFromTheFirstFrameToTheFade) {
    GameFolder folder("tumblox_round_music");
    // One looped square wave at full volume on every row of every channel.
    modfile::Module m;
    modfile::Sample s;
    for (int i = 0; i < 64; i++) s.data.push_back(static_cast<int8_t>(i < 32 ? 60 : -60));
    s.looplen = 64;
    m.samples = {s};
    for (int c = 0; c < 4; c++) m.note(0, 0, c, 1, 428);
    std::filesystem::create_directories("tunes");
    {
        std::ofstream("tunes/Loop.MOD", std::ios::binary) << m.bytes();
        std::ofstream("tumblox.cfg") << "MOD tunes\\loop.mod\nNUMROUNDS 1\n";
        std::ofstream keys("keys.txt");
        // Past the greeting, into a game at 3 s; Esc ends the round at 10 s.
        keys << "1000 tap Enter\n3000 tap Enter\n10000 tap Esc\n";
    }
    const std::vector<double> level =
        loudness(play({"--headless", "--script", "keys.txt", "--max-seconds", "14"}));
    ASSERT_GE(level.size(), 140u);
    for (int t = 0; t < 30; t++) EXPECT_LT(level[t], 300) << "before the round, at " << t;
    // The menu's click at 3 s fills the tenth at 30; the round's music follows.
    int first = 31;
    while (first < 40 && level[first] < 1000) first++;
    EXPECT_LT(first, 34) << "the music starts with the round";
    for (int t = first; t < 100; t++) EXPECT_GT(level[t], 1000) << "in play, at " << t;
    // The fade goes straight down from the playing level to silence: the
    // area under it is half its length, which is the music volume's 50
    // steps of 20 ms.
    const double full = level[90];
    int fade = 91;
    while (fade < 130 && level[fade] > 0.99 * full) fade++;
    double area = 0;
    for (int t = fade; t < 140; t++) area += level[t] / full / 10;
    EXPECT_NEAR(2 * area, 1.0, 0.1) << "the fade's length in seconds";
    for (int t = 115; t < 140; t++) EXPECT_EQ(level[t], 0) << "after the stop, at " << t;
}

// Two rounds of the game as shipped, played twice: with music and with
// --nomusic. The game is the same, so the captures differ by the music
// alone: it plays through each round and fades at its end, and the effects
// of the second capture sound over it in the first.
TEST(RoundMusic, TwoRoundsOfTheGamesOwnTunes) {
    GameFolder folder("tumblox_round_tunes");
    {
        std::ofstream("tumblox.cfg", std::ios::app) << "NUMROUNDS 2\n";
        // Into a game at 3 s; Esc ends round 1 at 12 s, a key starts
        // round 2 at 15 s; Esc at 24 s, a key at 27 s ends the game.
        std::ofstream("keys.txt") << "1000 tap Enter\n3000 tap Enter\n12000 tap Esc\n"
                                     "15000 tap Enter\n24000 tap Esc\n27000 tap Enter\n";
    }
    const std::vector<int> withmusic =
        play({"--headless", "--script", "keys.txt", "--max-seconds", "30"});
    const std::vector<int> effects =
        play({"--headless", "--script", "keys.txt", "--max-seconds", "30", "--nomusic"});
    ASSERT_EQ(withmusic.size(), effects.size());
    std::vector<int> difference(withmusic.size());
    for (size_t i = 0; i < withmusic.size(); i++) difference[i] = withmusic[i] - effects[i];
    const std::vector<double> music = loudness(difference), fx = loudness(effects);
    ASSERT_GE(music.size(), 300u);

    for (int t = 0; t < 31; t++) EXPECT_EQ(music[t], 0) << "before the game, at " << t;
    for (int round = 0; round < 2; round++) {
        const int start = 30 + 120 * round, end = start + 90; // tenths: the keys' times
        for (int t = start + 3; t < end; t++)
            EXPECT_GT(music[t], 1000) << "round " << round + 1 << ", at " << t;
        // The fade: a second from the music volume down to silence.
        auto mean = [&](int from) { return (music[from] + music[from + 1] + music[from + 2]) / 3; };
        EXPECT_GT(mean(end + 1), mean(end + 4)) << "round " << round + 1;
        EXPECT_GT(mean(end + 4), mean(end + 7)) << "round " << round + 1;
        for (int t = end + 11; t < end + 30; t++)
            EXPECT_EQ(music[t], 0) << "after round " << round + 1 << ", at " << t;
        int heard = 0;
        for (int t = start + 3; t < end; t++) heard += fx[t] > 300;
        EXPECT_GT(heard, 0) << "effects over the music of round " << round + 1;
    }
}

} // namespace
