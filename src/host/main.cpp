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
#include "frontend/hiscore.h"
#include "frontend/match.h"
#include "frontend/release.h"
#include "frontend/tune.h"
#include "host/common/failure.h"
#include "host/common/folders.h"
#include "host/common/game_replays.h"
#include "host/common/game_start.h"
#include "host/common/options.h"
#include "host/common/read_file.h"
#include "host/common/replay.h"
#include "host/common/stop_signal.h"
#include "host/headless/run.h"
#include "host/net/files.h"
#include "host/net/play.h"
#include "pc/dosfile.h"
#include "pc/tempnames.h"
#ifdef TUMBLOX_HAVE_SDL
#include "host/sdl/run.h"
#include "host/sdl/waiting_screen.h"
#endif

namespace {

// A replay's folder, removed however the replay ends.
struct ReplayFolder {
    std::string path;
    ~ReplayFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The time of day, a window's seed when none is given.
uint32_t time_of_day() {
    return static_cast<uint32_t>(std::time(nullptr));
}

// The start of a game kept as a replay: start_of with the user's own tunes
// its configuration names, which the replay carries to play anywhere.
common::GameStart kept_start(const common::Options &o, uint32_t unseeded, pc::KeyRepeat keyboard,
                             const common::Folders &folders) {
    common::GameStart start = common::start_of(o, unseeded, keyboard);
    const auto config = start.files.find("tumblox.cfg");
    if (config != start.files.end())
        start.tunes = net::own_tunes(net::tunes_named(config->second), folders.data);
    return start;
}

// Says once, on the error output, that the game's scores are not being
// saved; the run goes on and ends as it would (its status is the game's).
void tell_scores_not_saved(const char *folder) {
    static bool told = false;
    if (told) return;
    told = true;
    std::fprintf(stderr, "tumblox: the scores could not be saved in %s\n", folder);
}

// The game's sound switches as a start says (--nosound, --nomusic).
void set_game_sound(const common::GameStart &start) {
    setcommandsound(start.nosound, start.nomusic);
}

// Plays a replay with its own files over the user's and the game's, so
// those stay as they are: in the window at its pace, headless until its end.
int play_replay(const common::Options &o, const common::Folders &folders) {
    common::Replay replay = common::read_replay(o.replay);
    const ReplayFolder folder{common::lay_out_replay(replay, folders.home, folders.data)};
    if (folder.path.empty()) throw common::Failure("no room for the replay's files");
    set_game_sound(replay);
#ifdef TUMBLOX_HAVE_SDL
    if (!o.headless) {
        const std::string title =
            "Tumblox \u2014 replay of " + std::filesystem::path(o.replay).filename().string();
        const std::optional<double> end =
            replay.end_ms ? std::optional(*replay.end_ms / 1000) : std::nullopt;
        return sdl::run({o.fullscreen, o.scale, replay.keyboard, &replay.script, end, title},
                        replay, o.sound_card, gamemain, gameshutdown);
    }
#endif
    // Without an end of its own, a replay stops a while after its last key.
    common::Options run = o;
    run.max_seconds.reset();
    return headless::run(run, replay, std::move(replay.script), gamemain, gameshutdown);
}

#ifdef TUMBLOX_HAVE_SDL
std::time_t wall_clock() {
    return std::time(nullptr);
}

// A run in the window, each game played kept among the user's replays.
int play_in_window(const common::Options &o, const common::Folders &folders) {
    const common::GameStart start = kept_start(o, time_of_day(), pc::KeyRepeat::Game, folders);
    common::GameReplays games({start, {}}, folders.home, wall_clock);
    gamestarts = [&games] { games.game_started(); };
    gameends = [&games] { games.game_ended(); };
    const int code = sdl::run({o.fullscreen, o.scale, start.keyboard}, start, o.sound_card,
                              gamemain, gameshutdown, &games);
    gamestarts = gameends = nullptr;
    return code;
}
#endif

// The tune player: in the window with its place shown, headless printing
// the title and the length.
int play_tune(const common::Options &o) {
    const uint16_t rate = o.rate.value_or(tunedefaultrate);
#ifdef TUMBLOX_HAVE_SDL
    if (!o.headless) {
        setcommandtune(o.tune.c_str(), rate, true);
        const common::GameStart start = common::start_of(o, time_of_day(), pc::KeyRepeat::Game);
        return sdl::run({o.fullscreen, o.scale, start.keyboard}, start, o.sound_card, tunemain);
    }
#endif
    setcommandtune(o.tune.c_str(), rate, false);
    return headless::run(o, tunemain);
}

#ifdef TUMBLOX_HAVE_SDL
// A network game in the window: the waiting screen, then the game, kept
// among the user's replays.
int play_networked_in_window(common::Options o, const common::Folders &folders) {
    if (o.host_port && !o.seed) o.seed = time_of_day();
    // Without a title picture the waiting screen is plain.
    const std::string picture =
        common::read_file_if_there(dospath("title.pcx"), 1 << 20).value_or("");
    std::optional<sdl::WaitingScreen> waiting;
    waiting.emplace(o.scale, o.fullscreen, "network game",
                    std::vector<uint8_t>(picture.begin(), picture.end()),
                    o.host_port ? "Enter starts, Esc cancels" : "Esc leaves");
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
    const net::RunGame window_game = [&](const common::Options &run, const common::GameStart &start,
                                         common::Script, common::Link &link) {
        waiting.reset();
        set_game_sound(start);
        sdl::WindowOptions window{run.fullscreen, run.scale, start.keyboard};
        window.title =
            "Tumblox \u2014 network game, input delay " + std::to_string(link.delay_ms()) + " ms";
        window.link = &link;
        const int code = sdl::run(window, start, run.sound_card, gamemain, gameshutdown);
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
    if (!o.headless) return play_networked_in_window(o, folders);
#endif
    const net::RunGame headless_game = [](const common::Options &run,
                                          const common::GameStart &start, common::Script script,
                                          common::Link &link) {
        set_game_sound(start);
        return headless::run(run, start, std::move(script), gamemain, gameshutdown, &link);
    };
    return net::play(o, folders, headless_game);
}

// A window can be had: one is built in and a display is there.
bool display() {
#ifdef TUMBLOX_HAVE_SDL
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
#else
    return false;
#endif
}

int tumblox(int argc, char **argv) {
    common::catch_stop_signals();
    const common::Options o = common::parse_command_line(argc, argv, display());
    if (o.help) {
        std::fputs(common::usage().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("tumblox %s (Gadwick's Tumblox %s)\n", release_version, game_version);
        return 0;
    }
    const common::Folders folders = common::choose_folders(
        {common::program_dir(), o.home, o.data, std::getenv("XDG_DATA_HOME"), std::getenv("HOME")});
    pc::set_dosfolders({folders.home, folders.data});
    // What runs killed mid-way left: save temporaries, replay folders.
    removeorphans(folders.home, savetemp_prefix);
    removeorphans(common::replays_folder(folders.home), savetemp_prefix);
    common::remove_orphan_replays();
    setcommandsound(o.nosound, o.nomusic);
    scoresnotsaved = tell_scores_not_saved;
    if (!o.replay.empty()) return play_replay(o, folders);
    if (o.host_port || o.join || o.watch) return play_networked(o, folders);
    if (!o.match.empty()) {
        char err[200];
        if (!setcommandmatch(o.match.c_str(), o.rounds, o.seed.value_or(1), err, sizeof err))
            throw common::Failure(err, 2);
        return headless::run(o, matchmain);
    }
    if (!o.tune.empty()) return play_tune(o);
#ifdef TUMBLOX_HAVE_SDL
    if (!o.headless) return play_in_window(o, folders);
#endif
    if (!o.record.empty())
        return headless::run(o, kept_start(o, pc::calendar_start, pc::KeyRepeat::Pc, folders),
                             headless::read_script(o), gamemain, gameshutdown);
    return headless::run(o, gamemain, gameshutdown);
}

} // namespace

// Every failure ends with a message: nothing thrown leaves the program.
int main(int argc, char **argv) {
    try {
        return tumblox(argc, argv);
    } catch (const common::CommandLineError &e) {
        std::fprintf(stderr, "tumblox: %s\n%s", e.what(), common::usage().c_str());
        return e.code;
    } catch (const common::Failure &e) {
        std::fprintf(stderr, "tumblox: %s\n", e.what());
        return e.code;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tumblox: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "tumblox: unexpected failure\n");
    }
    return 1;
}
