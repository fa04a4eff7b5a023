// tumblox: the game on the virtual PC.
#include <cstdio>

#include "engine/playgame.h"
#include "frontend/match.h"
#include "host/headless/run.h"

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
    if (!parsed.options.match.empty()) {
        char err[200];
        if (!setcommandmatch(parsed.options.match.c_str(), parsed.options.rounds,
                             parsed.options.seed.value_or(1), err, sizeof err)) {
            std::fprintf(stderr, "tumblox: %s\n", err);
            return 2;
        }
        return headless::run(parsed.options, matchmain);
    }
    // The headless host is the only one so far; a window host is chosen
    // here when it is built in and a display is available.
    return headless::run(parsed.options, gamemain);
}
