// One run of a program on the virtual PC in a window, in real time.
#pragma once

#include <cstdint>
#include <optional>

#include "host/common/game_replays.h"
#include "host/sdl/window.h"
#include "pc/machine.h"

namespace sdl {

// Powers the virtual PC on, opens the window and runs `program` until it
// returns, ends with dosexit, or the window is closed (SIGINT, SIGTERM and
// SIGHUP close it too); after a close, `shutdown` (when given) ends the program
// its own way. The game's random seed comes from the calendar clock,
// which starts at `seed` or at the time of day; the sound card is `card`
// with the resources of the user's BLASTER. Returns the exit code:
// the program's (0 when it returns, dosexit's code otherwise), 0 when the
// window is closed, 1 when no window can be opened. With `games`, the
// games played are kept as replays of the keys the user typed.
int run(const WindowOptions &options, std::optional<uint32_t> seed, const pc::SoundCard &card,
        void (*program)(), void (*shutdown)() = nullptr, common::GameReplays *games = nullptr);

} // namespace sdl
