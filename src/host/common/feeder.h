// Types a key script into the virtual keyboard at its times.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/common/script.h"

namespace common {

class Link;

// Feeds each event's bytes at tick start + ms * pit_hz / 1000 (rounded
// down), from its creation until its destruction; with a link, types them
// into it then instead (a network game's keys). One feeder at a time.
class ScriptFeeder {
  public:
    ScriptFeeder(Script script, uint64_t start, Link *link = nullptr);
    ~ScriptFeeder();
    ScriptFeeder(const ScriptFeeder &) = delete;
    ScriptFeeder &operator=(const ScriptFeeder &) = delete;

    // The tick at which an event at `ms` is fed.
    static uint64_t tick_of(uint64_t start, uint64_t ms);
    // The first whole millisecond whose tick is not before `tick`.
    static uint64_t ms_at(uint64_t start, uint64_t tick);

  private:
    static void feed_due();
    Script script_;
    std::size_t next_ = 0;
    uint64_t start_;
    Link *link_;
};

} // namespace common
