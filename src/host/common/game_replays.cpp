/*
 * Stamps a game's start with the wall clock and, at its end, writes the run's keys so far under
 * that time.
 */
#include "host/common/game_replays.h"

#include <cstdio>

namespace common {

GameReplays::GameReplays(Replay header, std::string home, std::time_t (*wall_clock)())
    : replay_(std::move(header)), home_(std::move(home)), wall_clock_(wall_clock) {}

void GameReplays::game_started() {
    started_ = wall_clock_();
}

void GameReplays::game_ended() {
    if (!started_) return;
    replay_.script.events = tape_ ? tape_->events() : std::vector<KeyEvent>{};
    replay_.end_ms = end_ms_now();
    const std::string text = format_replay(replay_);
    if (!keep_replay(home_, text, *started_))
        std::fprintf(stderr, "tumblox: cannot keep the replay in %s/replays\n", home_.c_str());
    // Cleared so that a second call for the same game keeps nothing.
    started_.reset();
}

} // namespace common
