#include "host/sdl/run.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "pc/host.h"
#include "pc/machine.h"

namespace sdl {

int run(const WindowOptions &options, std::optional<uint32_t> seed, void (*program)(),
        void (*shutdown)(), headless::Replay *record) {
    pc::reset();
    if (const char *blaster = std::getenv("BLASTER")) pc::set_env("BLASTER", blaster);
    pc::set_calendar(seed.value_or(static_cast<uint32_t>(std::time(nullptr))));
    std::unique_ptr<Host> host;
    try {
        host = std::make_unique<Host>(options);
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "tumblox: %s (--headless runs without one)\n", e.what());
        return 1;
    }
    int code = 0;
    try {
        program();
    } catch (const pc::Exit &e) {
        code = e.code;
    }
    if (host->closed()) code = pc::finish(shutdown, code);
    if (record && host->tape()) {
        record->script.events = host->tape()->events();
        record->end_ms = host->tape()->elapsed_ms();
    }
    std::fflush(stdout);
    return code;
}

} // namespace sdl
