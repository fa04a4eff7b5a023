#include "host/sdl/run.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "host/common/sound_setup.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace sdl {

int run(const WindowOptions &options, std::optional<uint32_t> seed, const pc::SoundCard &card,
        void (*program)(), void (*shutdown)(), common::GameReplays *games) {
    VideoSystem video;
    pc::reset();
    common::set_up_sound(card, std::getenv("BLASTER"));
    pc::set_calendar(seed.value_or(static_cast<uint32_t>(std::time(nullptr))));
    std::unique_ptr<Host> host;
    try {
        host = std::make_unique<Host>(options);
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "tumblox: %s (--headless runs without one)\n", e.what());
        return 1;
    }
    if (games) games->watch(host->tape());
    int code = 0;
    try {
        program();
    } catch (const pc::Exit &e) {
        code = e.code;
    }
    if (games) {
        games->game_ended(); // a game cut short
        games->watch(nullptr);
    }
    if (host->closed()) code = pc::finish(shutdown, code);
    std::fflush(stdout);
    return code;
}

} // namespace sdl
