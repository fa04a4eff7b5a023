// tumblox: the game on the virtual PC.
#include <cstdio>
#include <cstdlib>

#include "engine/playgame.h"
#include "frontend/match.h"
#include "host/headless/folders.h"
#include "host/headless/run.h"
#include "pc/dosfile.h"
#ifdef TUMBLOX_HAVE_SDL
#include "host/sdl/run.h"
#endif

namespace {

// A window when one is built in, a display is there and nothing asks for
// a headless run (a script, a time limit, a screenshot or a match).
bool in_window(const headless::Options &o) {
#ifdef TUMBLOX_HAVE_SDL
    if (o.headless || !o.script.empty() || o.max_seconds || !o.screenshot.empty() ||
        !o.match.empty())
        return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
#else
    (void)o;
    return false;
#endif
}

} // namespace

int main(int argc, char **argv) {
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
    pc::set_dosfolders(folders.home, folders.data);
    if (!parsed.options.match.empty()) {
        char err[200];
        if (!setcommandmatch(parsed.options.match.c_str(), parsed.options.rounds,
                             parsed.options.seed.value_or(1), err, sizeof err)) {
            std::fprintf(stderr, "tumblox: %s\n", err);
            return 2;
        }
        return headless::run(parsed.options, matchmain);
    }
#ifdef TUMBLOX_HAVE_SDL
    if (in_window(parsed.options))
        return sdl::run({parsed.options.fullscreen, parsed.options.scale}, parsed.options.seed,
                        gamemain, gameshutdown);
#endif
    return headless::run(parsed.options, gamemain, gameshutdown);
}
