// The shared key stream of a network game, fed into the virtual PC the
// way a replay's keys are: each event's bytes at the tick of its
// millisecond since the start. Virtual time is gated at what is known
// (pc::set_input_gate): it runs only while the stream is complete a
// little ahead, so every machine sees each key at the same tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/common/key_pump.h"
#include "host/common/script.h"

namespace net {

// The stream gates the machine from its creation until its destruction.
class Stream {
  public:
    // From now on, nothing known: the first yield calls `wait`.
    Stream(uint64_t start, std::function<void()> wait);
    ~Stream();
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

    // Events to feed in this order (at milliseconds not below the horizon
    // so far), and every event below `horizon_ms` is now known.
    void add(const std::vector<common::KeyEvent> &events, uint64_t horizon_ms);
    // Nothing more comes: time runs free.
    void complete();
    bool completed() const { return completed_; }

    uint64_t horizon_ms() const { return horizon_ms_; }
    // The virtual millisecond since the start, rounded up as a typed key's.
    uint64_t now_ms() const;
    const std::vector<common::KeyEvent> &events() const { return pump_.events(); }

  private:
    common::KeyPump pump_;
    uint64_t horizon_ms_ = 0;
    bool completed_ = false;
};

} // namespace net
