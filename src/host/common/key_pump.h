// Types key events into the virtual PC at their times: each event's bytes
// at tick start + ms * pit_hz / 1000 (rounded down), the events of one
// millisecond together, as input events (pc::schedule_input) from the
// pump's creation until its destruction. Only the next event waits in the
// machine's queue, so events may be added while it runs. The bytes go to
// the keyboard, or to a sink when one is given (a network game's link).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/common/script.h"
#include "pc/machine.h"

namespace common {

class KeyPump {
  public:
    using Sink = std::function<void(const uint8_t *bytes, std::size_t count)>;
    explicit KeyPump(uint64_t start, Sink sink = nullptr);
    ~KeyPump();
    KeyPump(const KeyPump &) = delete;
    KeyPump &operator=(const KeyPump &) = delete;

    // Events at milliseconds not before the last one's.
    void add(KeyEvent event);
    void add(const std::vector<KeyEvent> &events);
    // Bytes at `ms`: they join the last event when it is at that
    // millisecond and not yet fed.
    void add(uint64_t ms, const uint8_t *bytes, std::size_t count);
    // Feeds the next millisecond's events at once if their tick has come.
    void feed_if_due();

    const std::vector<KeyEvent> &events() const { return events_; }
    // The tick at which an event at `ms` is fed.
    uint64_t tick_of(uint64_t ms) const { return tick_of(start_, ms); }
    // The first whole millisecond whose tick is not before `tick`.
    uint64_t ms_at(uint64_t tick) const { return ms_at(start_, tick); }
    static uint64_t tick_of(uint64_t start, uint64_t ms);
    static uint64_t ms_at(uint64_t start, uint64_t tick);

  private:
    void feed_next();
    void schedule_next();

    uint64_t start_;
    Sink sink_;
    std::vector<KeyEvent> events_;
    std::size_t fed_ = 0; // events_ before this one are fed
    pc::EventId next_;    // the next feed, while one waits
};

} // namespace common
