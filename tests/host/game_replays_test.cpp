// A window run's games, each kept as a replay of its own: the run is
// driven as the window drives it, the user's keys typed onto a tape at
// their virtual times, and each replay is played back headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/playgame.h"
#include "frontend/hiscore.h"
#include "gamefolder.h"
#include "host/common/game_replays.h"
#include "host/common/key_pump.h"
#include "host/common/power_on.h"
#include "host/common/read_file.h"
#include "host/headless/run.h"
#include "pc/dosfile.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

namespace fs = std::filesystem;

// The user's keys, typed at their times onto the run's tape.
common::Script typing;
std::size_t typed = 0;
common::KeyTape *tape = nullptr;
common::GameReplays *games = nullptr;

void type_next() {
    const common::KeyEvent &e = typing.events[typed];
    tape->type(e.bytes.data(), e.bytes.size());
    if (++typed < typing.events.size())
        pc::schedule(common::KeyPump::tick_of(0, typing.events[typed].ms), type_next);
}

// The game under a window's keys: a tape the games are kept from, and a
// game cut short kept when the run ends.
void typed_game() {
    common::KeyTape own(pc::now());
    tape = &own;
    typed = 0;
    games->watch(tape);
    pc::schedule(common::KeyPump::tick_of(0, typing.events[0].ms), type_next);
    try {
        gamemain();
    } catch (const pc::Exit &) {
        games->game_ended();
        games->watch(nullptr);
        throw;
    }
}

// The screen and the time at each game's end.
struct End {
    uint64_t tick;
    std::vector<uint8_t> screen;
};
std::vector<End> ends;
void note_end() {
    const pc::Framebuffer fb = pc::vga_framebuffer();
    ends.push_back({pc::now(), std::vector<uint8_t>(fb.pixels, fb.pixels + fb.width * fb.height)});
}

std::time_t clock_now;
std::time_t hour_later() {
    return clock_now += 3600;
}

// A run as the first of its process: the high scores read from disk again.
void fresh_program() {
    resetgame();
    scores = nullptr;
    ends.clear();
}

TEST(GameReplays, EachGameItsOwnReplayFromPowerOnToItsEnd) {
    GameFolder folder("tumblox_game_replays");
    std::ofstream("tumblox.cfg", std::ios::app) << "NUMROUNDS 1\n";
    // Two games of a few moves, each ended by Esc and three keys through
    // its results; then a third cut short by the end of the run.
    typing = common::parse_script("1000 tap Enter\n3000 tap Enter\n4000 tap Left\n"
                                  "4500 tap Space\n8000 tap Esc\n11000 tap Enter\n"
                                  "14000 tap Enter\n17000 tap Enter\n19000 tap Enter\n"
                                  "20000 tap Right\n20500 tap Space\n21000 tap Space\n"
                                  "24000 tap Esc\n27000 tap Enter\n30000 tap Enter\n"
                                  "33000 tap Enter\n35000 tap Enter\n");
    ASSERT_EQ(typing.error, "");

    // The folder's first run: its title has no key yet, and the live run
    // makes one (a draw of the generator) that its replays must make too.
    fresh_program();
    clock_now = 1765800000;
    common::GameReplays kept(common::start_replay({pc::SoundCard{}, std::nullopt, 77}, false, false,
                                                  pc::KeyRepeat::Game),
                             "home", hour_later);
    games = &kept;
    gamestarts = [] { games->game_started(); };
    gameends = [] {
        note_end();
        games->game_ended();
    };
    common::Options live;
    live.seed = 77;
    live.max_seconds = 38;
    live.keyboard = pc::KeyRepeat::Game;
    testing::internal::CaptureStdout();
    EXPECT_EQ(headless::run(live, typed_game, gameshutdown), 0);
    testing::internal::GetCapturedStdout();
    const std::vector<End> played = ends;
    ASSERT_EQ(played.size(), 2u);

    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator("home/replays"))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    // Named for the hour each game started: 1765803600 and on, local time.
    ASSERT_EQ(names.size(), 3u);
    for (std::size_t game = 0; game < names.size(); ++game) {
        SCOPED_TRACE(names[game]);
        std::string text;
        ASSERT_EQ(common::read_file("home/replays/" + names[game], common::max_replay_bytes, text),
                  "");
        common::Replay replay = common::parse_replay(text);
        ASSERT_EQ(replay.script.error, "");
        ASSERT_TRUE(replay.end_ms);
        // Played back over its own files, the replay goes through the
        // games before its own, alike, and stops with its game's end.
        const std::string layer = common::lay_out_replay(replay, "", "");
        ASSERT_NE(layer, "");
        fresh_program();
        gamestarts = nullptr;
        gameends = note_end;
        common::Options back;
        back.seed = replay.seed;
        back.keyboard = replay.keyboard;
        back.max_seconds = *replay.end_ms / 1000;
        testing::internal::CaptureStdout();
        EXPECT_EQ(headless::run(back, std::move(replay.script), gamemain, gameshutdown), 0);
        testing::internal::GetCapturedStdout();
        pc::set_dosfolders({""});
        fs::remove_all(layer);
        ASSERT_EQ(ends.size(), std::min<std::size_t>(game + 1, 2));
        for (std::size_t i = 0; i < ends.size(); ++i) {
            EXPECT_EQ(ends[i].tick, played[i].tick) << "game " << i + 1;
            EXPECT_TRUE(ends[i].screen == played[i].screen) << "game " << i + 1;
        }
        if (game < 2) {
            EXPECT_GE(common::stop_tick(back.max_seconds.value()), played[game].tick);
            EXPECT_LE(common::stop_tick(back.max_seconds.value()), played[game].tick + 1);
        }
    }
    gamestarts = gameends = nullptr;
    games = nullptr;
}

} // namespace
