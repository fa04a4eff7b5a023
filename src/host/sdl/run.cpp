/*
 * Runs one program in a window, from power-on to its exit code, with the optional link and replay
 * recorder attached around it.
 */
#include "host/sdl/run.h"

#include <cstdio>

#include "host/common/power_on.h"
#include "pc/machine.h"

namespace sdl {

int run(const WindowOptions &options, const common::GameStart &start, const pc::SoundCard &card,
        void (*program)(), void (*shutdown)(), common::GameReplays *games) {
    // Declared before the host, so it is destroyed after it.
    VideoSystem video;
    common::power_on(start, card);
    Host host(options);
    if (games) games->watch(host.tape());
    if (options.link) options.link->attach(host);
    int code = common::run_program(program);
    // A closed window tells the link the game did not finish.
    if (options.link) options.link->detach(!host.closed());
    if (games) {
        games->game_ended(); // a game cut short
        games->watch(nullptr);
    }
    if (host.closed()) code = pc::finish(shutdown, code);
    std::fflush(stdout);
    return code;
}

} // namespace sdl
