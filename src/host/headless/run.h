// One headless run of a program on the virtual PC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/common/game_start.h"
#include "host/common/link.h"
#include "host/common/options.h"
#include "host/common/script.h"

namespace headless {

// Without --max-seconds a headless run other than a match stops this long
// after its last key.
constexpr double grace_seconds = 60;

// Powers the virtual PC on as the options start it (start_of), runs
// `program` on it with the options' script and time limit, saves the
// screenshot, the WAV and the replay, and returns the exit code: the
// program's (0 when it returns, dosexit's code otherwise), 0 when the time
// limit stops it, 128 + the signal's number when a stop signal does
// (stop_signal.h), 1 when the screenshot, the WAV or the replay cannot be
// written. Throws Failure (code 2) for a script that cannot be read.
int run(const common::Options &options, void (*program)(), void (*shutdown)() = nullptr);
// The same from `start` (a replay's, a network game's: its end is the time
// limit) with the keys of `script` in place of the options' script file;
// in a network game they are typed into `link`, which stands in front of
// the host and gives the replay.
int run(const common::Options &options, const common::GameStart &start, common::Script script,
        void (*program)(), void (*shutdown)(), common::Link *link = nullptr);

// The script of the options (empty without one). Throws Failure (code 2)
// when it cannot be read.
common::Script read_script(const common::Options &options);

// When a run of these options and keys stops, in virtual seconds; none for
// a match or a tune without --max-seconds (they end by themselves).
std::optional<double> time_limit(const common::Options &options, const common::Script &script);

} // namespace headless
