// One headless run of a program on the virtual PC.
#pragma once

#include <cstdint>

#include "host/common/options.h"
#include "host/common/script.h"

namespace headless {

// Without --max-seconds a headless run other than a match stops this long
// after its last key.
constexpr double grace_seconds = 60;

// Powers the virtual PC on, runs `program` on it with the options' script,
// seed, sound card and time limit, saves the screenshot, the WAV and the
// replay, and returns the exit code: the program's (0 when it returns,
// dosexit's code otherwise), 0 when the time limit stops it, 128 + the
// signal's number when a stop signal does (stop_signal.h), 1 when the
// screenshot, the WAV or the replay cannot be written, 2 for a script that
// cannot be read.
int run(const common::Options &options, void (*program)(), void (*shutdown)() = nullptr);
// The same with the keys of `script` in place of the options' script file.
int run(const common::Options &options, common::Script script, void (*program)(),
        void (*shutdown)());

} // namespace headless
