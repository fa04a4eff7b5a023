// tumblox: the game on the virtual PC.
#include <cstdio>

#include "engine/playgame.h"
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
    // The headless host is the only one so far; a window host is chosen
    // here when it is built in and a display is available.
    return headless::run(parsed.options, gamemain);
}
