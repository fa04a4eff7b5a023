// Whole runs of the program from key scripts: start-up, the menu and its
// pages, the roster, a two-round game of a human and a computer player,
// the results, Q, the menu again and QUIT; then a second run that reads
// the high scores back.
//
// The screens are compared with golden pictures by a hash of the pixels and
// the palette. To redraw the pictures after a deliberate change of the
// look or of the game:
//   TUMBLOX_GOLDEN=/tmp/golden build/tests/test_frontend --gtest_filter='Session.*'
//   for f in /tmp/golden/*.pcx; do build/tools/pcx2png $f docs/$(basename $f .pcx).png; done
// and put the hashes the failing test reports into the table below.
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "audio/timer.h"
#include "engine/gameseg.h"
#include "engine/pieces.h"
#include "engine/playgame.h"
#include "host/headless/run.h"
#include "io/frameclock.h"
#include "kit/kit.h"
#include "screens.h"

namespace {

// The key script of the first run, with the times at which the screens
// are pictured. The human only drops its pieces (Space) and so loses.
const char *const firstrun = R"(500 tap Enter
# PLAYER SET UP, two rounds, the first player's editor
2100 tap Down
2300 tap Enter
3100 tap Down
3200 tap Down
3300 tap Down
3400 tap Down
3500 tap Enter
3700 tap 2
3800 tap Enter
4000 tap Up
4100 tap Up
4200 tap Up
4300 tap Up
4400 tap Enter
6000 tap Esc
6300 tap Esc
# INSTRUCTIONS, HIGH SCORES, ABOUT
6600 tap Down
6800 tap Enter
8000 tap Space
8300 tap Down
8500 tap Enter
9500 tap Esc
9800 tap Down
10000 tap Enter
11000 tap Space
# PLAY
11300 tap Up
11400 tap Up
11500 tap Up
11600 tap Up
11800 tap Enter
)";

// A pixel a reader can check against the drawing code.
struct Spot {
    int x, y, colour;
};

struct Picture {
    uint64_t ms;
    const char *name;
    uint64_t hash;
    std::vector<Spot> spots;
};

const Picture firstpictures[] = {
    // The cleared menu box.
    {2000, "menu", 0x1e5b3df09fa695, {{5, 590, 0}}},
    // The line under the headings, colour 180.
    {3000, "roster", 0x53e54f85a1017a44, {{240, 278, 180}}},
    {5500, "player-editor", 0x672efb51b2d32b8c, {}},
    {7500, "instructions", 0x54659fc521702ff9, {}},
    // Inside the about box: its background.
    {10500, "about", 0xa1a78633f8cb479a, {{495, 485, 43}}},
    {15000, "game", 0xa469f400c4704fe1, {}},
    // First-place box from (149, 199), background colour 2.
    {41500, "first-place", 0x1f97babe211c870f, {{640, 390, 2}}},
    // Results box of 12 lines from (99, 179), background colour 6.
    {73000, "results", 0x7bbda42fa0e8569a, {{690, 410, 6}}},
};

// Second run: HIGH SCORES, then QUIT.
const char *const secondrun = R"(500 tap Enter
2100 tap Down
2200 tap Down
2300 tap Down
2500 tap Enter
4000 tap Esc
4200 tap Up
4300 tap Up
4400 tap Up
4500 tap Up
4600 tap Enter
)";

const Picture secondpictures[] = {
    // The line under the heading, colour 35.
    {3500, "highscores", 0x71d3f168b3e769b0, {{200, 265, 35}}},
};

// Appends the rounds: drops every half second, Esc to end each round, a
// key for the first-place box and for the results, Q after the second.
std::string gamekeys() {
    std::string s;
    auto tap = [&s](int ms, const char *key) { s += std::to_string(ms) + " tap " + key + "\n"; };
    for (int round = 0; round < 2; round++) {
        int start = round == 0 ? 13000 : 45000;
        for (int i = 0; i < 40; i++) tap(start + 500 * i, "Space");
    }
    tap(36000, "Esc");
    tap(42000, "Enter");
    tap(44000, "Enter");
    tap(68000, "Esc");
    tap(74000, "Enter");
    tap(77000, "q");
    tap(79000, "Up");
    tap(79500, "Enter");
    return s;
}

const Picture *pictures = nullptr;
std::size_t picturecount = 0, nextpicture = 0;
std::vector<uint64_t> hashes;
std::vector<std::vector<int>> spotcolours;

void picture() {
    const Picture &p = pictures[nextpicture++];
    hashes.push_back(screens::screenhash());
    screens::savegolden(p.name);
    spotcolours.emplace_back();
    for (const Spot &s : p.spots) spotcolours.back().push_back(getpoint(s.x, s.y));
    if (nextpicture < picturecount)
        pc::schedule(pictures[nextpicture].ms * pc::pit_hz / 1000, picture);
}

void pictured() {
    pc::schedule(pictures[0].ms * pc::pit_hz / 1000, picture);
    gamemain();
}

class Session : public screens::Screens {
  protected:
    void SetUp() override {
        Screens::SetUp();
        screens::copyshippedconfig();
        std::filesystem::copy_file(screens::datadir() / "players.cfg", "players.cfg");
        freescores();
    }
    void TearDown() override {
        freescores();
        Screens::TearDown();
    }
    static void freescores() {
        while (scores) {
            HISCORE *next = scores->next;
            freescore(scores);
            scores = next;
        }
    }

    // One run of the program; returns its exit code and keeps its text.
    int run(const std::string &keys, const Picture *list, std::size_t count) {
        writefile("keys.txt", keys);
        resetgame();
        freescores();
        pictures = list;
        picturecount = count;
        nextpicture = 0;
        hashes.clear();
        spotcolours.clear();
        common::Options options;
        options.headless = true;
        options.script = "keys.txt";
        testing::internal::CaptureStdout();
        int code = headless::run(options, pictured);
        text = testing::internal::GetCapturedStdout();
        EXPECT_EQ(nextpicture, count) << "the run ended before its last picture";
        return code;
    }

    void expectpictures(const Picture *list, std::size_t count) {
        for (std::size_t i = 0; i < count && i < hashes.size(); i++)
            EXPECT_EQ(hashes[i], list[i].hash)
                << list[i].name << ": 0x" << std::hex << hashes[i] << " (see the top of this file)";
        for (std::size_t i = 0; i < count && i < spotcolours.size(); i++)
            for (std::size_t j = 0; j < list[i].spots.size(); j++)
                EXPECT_EQ(spotcolours[i][j], list[i].spots[j].colour)
                    << list[i].name << " at " << list[i].spots[j].x << "," << list[i].spots[j].y;
    }

    std::string text;
};

TEST_F(Session, TwoRoundsThenScoresReadBack) {
    ASSERT_EQ(run(firstrun + gamekeys(), firstpictures, std::size(firstpictures)), 0);
    expectpictures(firstpictures, std::size(firstpictures));
    // QUIT ran the program's own ending.
    EXPECT_NE(text.find("Thanks for playing Gadwick's Tumblox!"), std::string::npos);

    // The human's two rounds are in the table, the first of them also in
    // the web score; the computer never enters.
    HISCORE *first = scores;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    ASSERT_NE(first->next->next, nullptr);
    EXPECT_STREQ(first->name, "You");
    EXPECT_STREQ(first->next->name, "You");
    EXPECT_STREQ(first->next->next->name, "Glork");
    EXPECT_EQ(first->next->next->next, nullptr);
    const int32_t best = first->score, second = first->next->score;
    EXPECT_GT(best, second);
    std::string web = readfile("webscore.txt");
    EXPECT_EQ(web.rfind("High Score information.\n", 0), 0u) << web;
    EXPECT_NE(web.find("\nScore: " + std::to_string(best) + "\n"), std::string::npos) << web;
    // The roster was not saved: its file is as shipped.
    EXPECT_EQ(readfile("players.cfg"), readfile((screens::datadir() / "players.cfg").string()));

    // The next run starts from the file.
    ASSERT_EQ(run(secondrun, secondpictures, std::size(secondpictures)), 0);
    expectpictures(secondpictures, std::size(secondpictures));
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(scores->score, best);
    ASSERT_NE(scores->next, nullptr);
    EXPECT_EQ(scores->next->score, second);
}

} // namespace
