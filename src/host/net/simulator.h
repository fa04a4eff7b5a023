// The simulated worse network of --net-sim, as a transport uses it: each
// peer's outgoing messages held back in a queue of their own until due,
// and a throw of the dice for each arriving datagram.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "host/net/sim_settings.h"
#include "host/net/transport.h"

namespace net {

class Simulator {
  public:
    explicit Simulator(const SimSettings &settings) : settings_(settings), random_(settings.seed) {}

    // Whether messages are held back at all.
    bool holds() const { return settings_.delay_ms > 0 || settings_.jitter_ms > 0; }
    bool loses() const { return settings_.loss_percent > 0; }
    // True for an arriving datagram that is to be lost.
    bool lose() { return random_() % 100 < settings_.loss_percent; }

    // Holds a message sent at `now_ms` until its time. Each peer's queue
    // goes out in order: a message due early waits for the ones before it.
    void hold(PeerId peer, const std::vector<uint8_t> &message, uint64_t now_ms);
    // The link ends after what is held for the peer; false when nothing is.
    bool hold_disconnect(PeerId peer);

    // What is due by `now_ms` (all of it for none), in order: a message,
    // or (empty `message`, `disconnect`) the end of the link.
    struct Due {
        PeerId peer;
        std::vector<uint8_t> message;
        bool disconnect;
    };
    std::vector<Due> take_due(std::optional<uint64_t> now_ms);
    std::optional<uint64_t> next_due() const;
    void forget(PeerId peer) { held_.erase(peer); }

  private:
    struct Held {
        uint64_t due;
        std::vector<uint8_t> data;
        bool disconnect;
    };
    SimSettings settings_;
    std::mt19937 random_;
    std::map<PeerId, std::deque<Held>> held_;
};

} // namespace net
