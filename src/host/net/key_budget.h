// How many key events the shared stream carries: each machine's by the
// virtual second they fall in, and the whole stream's as a joiner checks
// the host's frames. Every machine counts alike, by the events'
// milliseconds, so a stream within the bounds plays the same everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "host/net/messages.h"

namespace net {

// Key events one machine may add in a virtual second. No player comes
// near it: a hand changes keys a few dozen times a second; a held key's
// repeats (30 a second at the fastest) are made inside the machine and
// never sent; a pad sends a change only when a button or its stick
// crosses the dead zone, which a hand does a few dozen times a second.
// Nor could the game take more: the keyboard passes it one byte a
// millisecond, and every event carries at least one.
constexpr std::size_t machine_events_per_second = 1000;
// The stream's: the host's and each joiner's (max_players of them), and
// for each the event that lets its keys go when it leaves.
constexpr std::size_t stream_events_per_second =
    (1 + max_players) * (machine_events_per_second + 1);

// Counts events, in the order of their milliseconds, against a figure a
// virtual second. One before the latest second counts against that one.
class EventBudget {
  public:
    explicit EventBudget(std::size_t per_second) : per_second_(per_second) {}
    // Whether an event at `ms` fits; it is counted when it does.
    bool take(uint64_t ms);

  private:
    std::size_t per_second_;
    uint64_t second_ = 0;
    std::size_t used_ = 0;
};

// A joiner's check of the host's frames: their events come in order, not
// below what is already known, no more a virtual second than the stream
// carries, and, to a machine that plays, neither events nor a horizon
// past the horizon it reported (the host waits for it there).
class FrameCheck {
  public:
    // Why `frame` breaks the bounds, or empty when it keeps them.
    // `reported_ms`: the machine's own horizon, none for a watcher.
    std::string check(const Frame &frame, std::optional<uint64_t> reported_ms);

  private:
    EventBudget budget_{stream_events_per_second};
    uint64_t known_ms_ = 0;
};

} // namespace net
