// tumblox: the game on the virtual PC.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>

#include "engine/playgame.h"
#include "frontend/config.h"
#include "frontend/match.h"
#include "frontend/tune.h"
#include "host/headless/folders.h"
#include "host/headless/replay.h"
#include "host/headless/run.h"
#include "pc/dosfile.h"
#ifdef TUMBLOX_HAVE_SDL
#include "host/sdl/run.h"
#endif

namespace {

// A window when one is built in, a display is there and nothing asks for
// a headless run (a script, a time limit, a screenshot, a WAV or a match).
bool in_window(const headless::Options &o) {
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

// Plays a replay with its own files over the user's and the game's, so
// those stay as they are: in the window at its pace, headless until its end.
int play_replay(const headless::Options &o, const headless::Folders &folders) {
    std::string text;
    if (std::string error = headless::read_file(o.replay, headless::max_replay_bytes, text);
        !error.empty()) {
        std::fprintf(stderr, "tumblox: %s\n", error.c_str());
        return 2;
    }
    headless::Replay replay = headless::parse_replay(text);
    if (!replay.script.error.empty()) {
        std::fprintf(stderr, "tumblox: %s: %s\n", o.replay.c_str(), replay.script.error.c_str());
        return 2;
    }
    const std::string folder = headless::lay_out_replay(replay, folders.home, folders.data);
    if (folder.empty()) {
        std::fprintf(stderr, "tumblox: no room for the replay's files\n");
        return 1;
    }
    setcommandsound(replay.nosound, replay.nomusic);
    if (replay.blaster)
        setenv("BLASTER", replay.blaster->c_str(), 1);
    else
        unsetenv("BLASTER");
    int code;
#ifdef TUMBLOX_HAVE_SDL
    if (in_window(o))
        code = sdl::run({o.fullscreen, o.scale, replay.keyboard, &replay.script}, replay.seed,
                        o.sound_card, gamemain, gameshutdown);
    else
#endif
    {
        headless::Options run = o;
        run.seed = replay.seed;
        run.keyboard = replay.keyboard;
        if (replay.end_ms) run.max_seconds = *replay.end_ms / 1000;
        code = headless::run(run, std::move(replay.script), gamemain, gameshutdown);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return code;
}

#ifdef TUMBLOX_HAVE_SDL
// A game in the window, kept among the user's replays.
int play_in_window(const headless::Options &o, const std::string &home) {
    const uint32_t seed = o.seed.value_or(static_cast<uint32_t>(std::time(nullptr)));
    const pc::KeyRepeat keyboard = o.keyboard.value_or(pc::KeyRepeat::Game);
    headless::Replay record = headless::start_replay(seed, o.nosound, o.nomusic, keyboard);
    int code = sdl::run({o.fullscreen, o.scale, keyboard}, seed, o.sound_card, gamemain,
                        gameshutdown, &record);
    if (!record.script.events.empty() &&
        !headless::keep_replay(home, headless::format_replay(record), std::time(nullptr)))
        std::fprintf(stderr, "tumblox: cannot keep the replay in %s/replays\n", home.c_str());
    return code;
}
#endif

int tumblox(int argc, char **argv) {
    headless::Parsed parsed = headless::parse_command_line(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tumblox: %s\n%s", parsed.error.c_str(), headless::usage);
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(headless::usage, stdout);
        return 0;
    }
    const headless::Folders folders =
        headless::choose_folders({headless::program_dir(), parsed.options.home, parsed.options.data,
                                  std::getenv("XDG_DATA_HOME"), std::getenv("HOME")});
    pc::set_dosfolders({folders.home, folders.data});
    setcommandsound(parsed.options.nosound, parsed.options.nomusic);
    if (!parsed.options.replay.empty()) return play_replay(parsed.options, folders);
    if (!parsed.options.match.empty()) {
        char err[200];
        if (!setcommandmatch(parsed.options.match.c_str(), parsed.options.rounds,
                             parsed.options.seed.value_or(1), err, sizeof err)) {
            std::fprintf(stderr, "tumblox: %s\n", err);
            return 2;
        }
        return headless::run(parsed.options, matchmain);
    }
    void (*program)() = gamemain;
    void (*shutdown)() = gameshutdown;
    if (!parsed.options.tune.empty()) {
        tunefile = parsed.options.tune.c_str();
        tunerate = parsed.options.rate.value_or(tunerate);
        program = tunemain;
        shutdown = nullptr;
    }
#ifdef TUMBLOX_HAVE_SDL
    if (in_window(parsed.options)) return play_in_window(parsed.options, folders.home);
#endif
    return headless::run(parsed.options, program, shutdown);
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
