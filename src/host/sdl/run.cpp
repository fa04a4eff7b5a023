#include "host/sdl/run.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "pc/machine.h"

namespace sdl {

int run(const WindowOptions &options, const common::PowerOn &power, void (*program)(),
        void (*shutdown)(), common::GameReplays *games) {
    VideoSystem video;
    common::power_on(power);
    std::unique_ptr<Host> host;
    try {
        host = std::make_unique<Host>(options);
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "tumblox: %s (--headless runs without one)\n", e.what());
        return 1;
    }
    if (games) games->watch(host->tape());
    if (options.link) options.link->attach(*host);
    int code = common::run_program(program);
    if (options.link) options.link->detach(!host->closed());
    if (games) {
        games->game_ended(); // a game cut short
        games->watch(nullptr);
    }
    if (host->closed()) code = pc::finish(shutdown, code);
    std::fflush(stdout);
    return code;
}

} // namespace sdl
