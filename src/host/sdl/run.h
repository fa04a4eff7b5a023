// One run of a program on the virtual PC in a window, in real time.
#pragma once

#include "host/common/game_replays.h"
#include "host/common/game_start.h"
#include "host/sdl/window.h"
#include "pc/machine.h"

namespace sdl {

// Powers the virtual PC on from `start` (on `card` when it names none),
// opens the window and runs `program` until it returns, ends with dosexit,
// or the window is closed (SIGINT, SIGTERM and SIGHUP close it too); after
// a close, `shutdown` (when given) ends the program its own way. Returns
// the exit code: the program's (0 when it returns, dosexit's code
// otherwise), 0 when the window is closed; throws no_window() when no
// window can be opened. With `games`, the games played are kept as
// replays of the keys the user typed.
int run(const WindowOptions &options, const common::GameStart &start, const pc::SoundCard &card,
        void (*program)(), void (*shutdown)() = nullptr, common::GameReplays *games = nullptr);

} // namespace sdl
