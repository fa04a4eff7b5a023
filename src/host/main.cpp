// tumblox: the game on the virtual PC.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/playgame.h"
#include "frontend/config.h"
#include "frontend/match.h"
#include "frontend/release.h"
#include "frontend/tune.h"
#include "host/common/folders.h"
#include "host/common/game_replays.h"
#include "host/common/options.h"
#include "host/common/read_file.h"
#include "host/common/replay.h"
#include "host/common/sound_setup.h"
#include "host/common/stop_signal.h"
#include "host/headless/run.h"
#include "host/net/play.h"
#include "pc/dosfile.h"
#include "pc/tempnames.h"
#ifdef TUMBLOX_HAVE_SDL
#include "host/sdl/run.h"
#include "host/sdl/waiting_screen.h"
#endif

namespace {

// A window when one is built in, a display is there and nothing asks for
// a headless run (a script, a time limit, a screenshot, a WAV or a match).
bool in_window(const common::Options &o) {
#ifdef TUMBLOX_HAVE_SDL
    if (o.headless || !o.script.empty() || o.max_seconds || !o.screenshot.empty() ||
        !o.wav.empty() || !o.match.empty())
        return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
#else
    (void)o;
    return false;
#endif
}

// A replay's folder, removed however the replay ends.
struct ReplayFolder {
    std::string path;
    ~ReplayFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

#ifdef TUMBLOX_HAVE_SDL
// A window's power-on: the calendar clock starts at the time of day
// unless a seed is given.
common::PowerOn window_power_on(const common::Options &o) {
    return common::power_on_of(o, static_cast<uint32_t>(std::time(nullptr)));
}
#endif

// Plays a replay with its own files over the user's and the game's, so
// those stay as they are: in the window at its pace, headless until its end.
int play_replay(const common::Options &o, const common::Folders &folders) {
    std::string text;
    if (std::string error = common::read_file(o.replay, common::max_replay_bytes, text);
        !error.empty()) {
        std::fprintf(stderr, "tumblox: %s\n", error.c_str());
        return 2;
    }
    common::Replay replay = common::parse_replay(text);
    if (!replay.script.error.empty()) {
        std::fprintf(stderr, "tumblox: %s: %s\n", o.replay.c_str(), replay.script.error.c_str());
        return 2;
    }
    const ReplayFolder folder{common::lay_out_replay(replay, folders.home, folders.data)};
    if (folder.path.empty()) {
        std::fprintf(stderr, "tumblox: no room for the replay's files\n");
        return 1;
    }
    setcommandsound(replay.nosound, replay.nomusic);
    common::Options run = o;
    run.seed = replay.seed;
    run.blaster = replay.blaster;
    if (replay.card) run.sound_card = *common::sound_card_named(*replay.card);
    run.keyboard = replay.keyboard;
    run.max_seconds = replay.end_ms ? std::optional<double>(*replay.end_ms / 1000) : std::nullopt;
#ifdef TUMBLOX_HAVE_SDL
    if (in_window(o)) {
        const std::string title =
            "Tumblox \u2014 replay of " + std::filesystem::path(o.replay).filename().string();
        return sdl::run(
            {o.fullscreen, o.scale, replay.keyboard, &replay.script, run.max_seconds, title},
            window_power_on(run), gamemain, gameshutdown);
    }
#endif
    return headless::run(run, std::move(replay.script), gamemain, gameshutdown);
}

#ifdef TUMBLOX_HAVE_SDL
std::time_t time_of_day() {
    return std::time(nullptr);
}

// A run in the window, each game played kept among the user's replays.
int play_in_window(const common::Options &o, const std::string &home) {
    const common::PowerOn power = window_power_on(o);
    const pc::KeyRepeat keyboard = o.keyboard.value_or(pc::KeyRepeat::Game);
    common::GameReplays games(common::start_replay(power, o.nosound, o.nomusic, keyboard), home,
                              time_of_day);
    gamestarts = [&games] { games.game_started(); };
    gameends = [&games] { games.game_ended(); };
    const int code =
        sdl::run({o.fullscreen, o.scale, keyboard}, power, gamemain, gameshutdown, &games);
    gamestarts = gameends = nullptr;
    return code;
}
#endif

// The tune player: in the window with its place shown, headless printing
// the title and the length.
int play_tune(const common::Options &o) {
    const uint16_t rate = o.rate.value_or(tunedefaultrate);
#ifdef TUMBLOX_HAVE_SDL
    if (in_window(o)) {
        setcommandtune(o.tune.c_str(), rate, true);
        return sdl::run({o.fullscreen, o.scale, o.keyboard.value_or(pc::KeyRepeat::Game)},
                        window_power_on(o), tunemain);
    }
#endif
    setcommandtune(o.tune.c_str(), rate, false);
    return headless::run(o, tunemain);
}

#ifdef TUMBLOX_HAVE_SDL
// A network game in the window: the waiting screen, then the game, kept
// among the user's replays.
int play_networked_in_window(common::Options o, const common::Folders &folders) {
    if (o.host_port && !o.seed) o.seed = static_cast<uint32_t>(std::time(nullptr));
    std::string picture;
    common::read_file(dospath("title.pcx"), 1 << 20, picture);
    std::optional<sdl::WaitingScreen> waiting;
    try {
        waiting.emplace(o.scale, o.fullscreen, "network game",
                        std::vector<uint8_t>(picture.begin(), picture.end()),
                        o.host_port ? "Enter starts, Esc cancels" : "Esc leaves");
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "tumblox: %s (--headless runs without one)\n", e.what());
        return 1;
    }
    const net::WaitingScreen screen = [&](const std::string &heading,
                                          const std::vector<std::string> &lines, bool can_start) {
        switch (waiting->show(heading, lines, can_start, 1)) {
        case sdl::WaitingScreen::Answer::Start:
            return net::Waiting::Start;
        case sdl::WaitingScreen::Answer::Cancel:
            return net::Waiting::Cancel;
        default:
            return net::Waiting::Wait;
        }
    };
    const net::RunGame window_game = [&](const common::Options &run, common::Script,
                                         common::Link &link) {
        waiting.reset();
        sdl::WindowOptions window{o.fullscreen, o.scale, *run.keyboard};
        window.title =
            "Tumblox \u2014 network game, input delay " + std::to_string(link.delay_ms()) + " ms";
        window.link = &link;
        const int code = sdl::run(window, window_power_on(run), gamemain, gameshutdown);
        if (!common::keep_replay(folders.home, common::format_replay(link.replay()),
                                 std::time(nullptr)))
            std::fprintf(stderr, "tumblox: the game's replay could not be kept\n");
        return code;
    };
    return net::play(o, folders, window_game, screen);
}
#endif

// A network game: hosted, joined or watched.
int play_networked(const common::Options &o, const common::Folders &folders) {
#ifdef TUMBLOX_HAVE_SDL
    if (in_window(o)) return play_networked_in_window(o, folders);
#endif
    const net::RunGame headless_game = [](const common::Options &run, common::Script script,
                                          common::Link &link) {
        return headless::run(run, std::move(script), gamemain, gameshutdown, &link);
    };
    return net::play(o, folders, headless_game);
}

int tumblox(int argc, char **argv) {
    common::catch_stop_signals();
    common::Parsed parsed = common::parse_command_line(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tumblox: %s\n%s", parsed.error.c_str(), common::usage().c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(common::usage().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::printf("tumblox %s (Gadwick's Tumblox %s)\n", release_version, game_version);
        return 0;
    }
    const common::Folders folders =
        common::choose_folders({common::program_dir(), parsed.options.home, parsed.options.data,
                                std::getenv("XDG_DATA_HOME"), std::getenv("HOME")});
    pc::set_dosfolders({folders.home, folders.data});
    // What runs killed mid-way left: save temporaries, replay folders.
    removeorphans(folders.home, savetemp_prefix);
    removeorphans(common::replays_folder(folders.home), savetemp_prefix);
    common::remove_orphan_replays();
    setcommandsound(parsed.options.nosound, parsed.options.nomusic);
    if (!parsed.options.replay.empty()) return play_replay(parsed.options, folders);
    if (parsed.options.host_port || !parsed.options.join.empty() || !parsed.options.watch.empty())
        return play_networked(parsed.options, folders);
    if (!parsed.options.match.empty()) {
        char err[200];
        if (!setcommandmatch(parsed.options.match.c_str(), parsed.options.rounds,
                             parsed.options.seed.value_or(1), err, sizeof err)) {
            std::fprintf(stderr, "tumblox: %s\n", err);
            return 2;
        }
        return headless::run(parsed.options, matchmain);
    }
    if (!parsed.options.tune.empty()) return play_tune(parsed.options);
#ifdef TUMBLOX_HAVE_SDL
    if (in_window(parsed.options)) return play_in_window(parsed.options, folders.home);
#endif
    return headless::run(parsed.options, gamemain, gameshutdown);
}

} // namespace

// Every failure ends with a message: nothing thrown leaves the program.
int main(int argc, char **argv) {
    try {
        return tumblox(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tumblox: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "tumblox: unexpected failure\n");
    }
    return 1;
}
