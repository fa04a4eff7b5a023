// What a network game puts between a host and the virtual PC (host/net):
// the keys typed go to it rather than to the keyboard, it stands in
// front of the host while the program runs, and it knows the game's
// shared keys and start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/common/replay.h"
#include "host/common/script.h"
#include "pc/host.h"

namespace common {

class Link {
  public:
    virtual ~Link() = default;
    // Keys the user (or the key script) typed now.
    virtual void type(const uint8_t *bytes, std::size_t count) = 0;
    // The run starts with `host` as the PC's host: the link takes its place
    // in front of it.
    virtual void attach(pc::Host &host) = 0;
    // The run ended: by itself or at its time limit (`finished`: every
    // machine ends there too), or stopped from outside. The link tells its
    // peers and gives the PC back to the host.
    virtual void detach(bool finished) = 0;
    // The input delay every machine's keys take, in milliseconds.
    virtual uint32_t delay_ms() const = 0;
    // The game as a replay: the start every machine shares, and the keys
    // fed so far.
    virtual Replay replay() const = 0;
};

} // namespace common
