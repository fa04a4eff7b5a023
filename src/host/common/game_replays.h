// The games of a window run, each kept as a replay in the user's folder
// (keep_replay), named for the wall time it started. Since the game seeds
// itself once, at power-on, each replay holds the keys from power-on to
// its game's end, which its `# end` marks: the replay of a run's second
// game plays the first one on the way. A run without a game keeps none.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "host/common/replay.h"
#include "host/common/tape.h"

namespace common {

class GameReplays {
  public:
    // `header`: the run's start (start_of); `home`: the
    // user's folder; `wall_clock`: the time of day, named for.
    GameReplays(Replay header, std::string home, std::time_t (*wall_clock)());

    // The keys typed in the run; null when there are none to watch.
    void watch(const KeyTape *tape) { tape_ = tape; }
    void game_started();
    // Keeps the game in play, ended now (by itself, or cut short by the
    // end of the run); nothing when no game is in play.
    void game_ended();

  private:
    Replay replay_;
    std::string home_;
    std::time_t (*wall_clock_)();
    const KeyTape *tape_ = nullptr;
    std::optional<std::time_t> started_;
};

} // namespace common
