// A round with a MOD tune from tumblox.cfg, as the sound card plays it:
// music from the round's first frame to the fade at its end, then silence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "audio/modfile.h"
#include "engine/gameseg.h"
#include "engine/playgame.h"
#include "engine/records.h"
#include "gamefolder.h"
#include "host/headless/run.h"

namespace {

// Loudness of the capture in tenths of a second (16-bit mono, 44-byte header).
std::vector<double> loudness(const char *wav, int rate) {
    std::ifstream in(wav, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<double> out;
    const size_t count = (bytes.size() - 44) / 2, window = rate / 10;
    for (size_t at = 0; at + window <= count; at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; i++) {
            int16_t v;
            std::memcpy(&v, &bytes[44 + 2 * i], 2);
            sum += double{v} * v;
        }
        out.push_back(std::sqrt(sum / window));
    }
    return out;
}

TEST(RoundMusic, HeardFromTheFirstFrameToTheFade) {
    resetrecords();
    resetgamesegment();
    GameFolder folder("tumblox_round_music");
    // One looped square wave at full volume on every row of every channel.
    modfile::Module m;
    modfile::Sample s;
    for (int i = 0; i < 64; i++) s.data.push_back(static_cast<int8_t>(i < 32 ? 60 : -60));
    s.looplen = 64;
    m.samples = {s};
    for (int c = 0; c < 4; c++) m.note(0, 0, c, 1, 428);
    std::filesystem::create_directory("Tunes");
    {
        std::ofstream("Tunes/Loop.MOD", std::ios::binary) << m.bytes();
        std::ofstream cfg("tumblox.cfg", std::ios::app);
        cfg << "MOD tunes\\loop.mod\nNUMROUNDS 1\n";
        std::ofstream keys("keys.txt");
        // Past the greeting, into a game at 3 s; Esc ends the round at 10 s.
        keys << "1000 tap Enter\n3000 tap Enter\n10000 tap Esc\n";
    }
    const char *args[] = {"tumblox",       "--headless", "--script", "keys.txt",
                          "--max-seconds", "14",         "--wav",    "round.wav"};
    headless::Parsed p = headless::parse_command_line(8, args);
    ASSERT_EQ(p.error, "");
    testing::internal::CaptureStdout();
    EXPECT_EQ(headless::run(p.options, gamemain, gameshutdown), 0);
    testing::internal::GetCapturedStdout();

    const std::vector<double> level = loudness("round.wav", 44100);
    ASSERT_GE(level.size(), 140u);
    for (int t = 0; t < 30; t++) EXPECT_LT(level[t], 300) << "before the round, at " << t;
    // The menu's click at 3 s fills the tenth at 30; the round's music follows.
    int first = 31;
    while (first < 40 && level[first] < 1000) first++;
    EXPECT_LT(first, 34) << "the music starts with the round";
    for (int t = first; t < 100; t++) EXPECT_GT(level[t], 1000) << "in play, at " << t;
    EXPECT_LT(level[108], level[101]) << "fading";
    for (int t = 115; t < 140; t++) EXPECT_EQ(level[t], 0) << "after the stop, at " << t;
}

} // namespace
