// A network in one process: a host's end and joiners' ends of a transport
// handing messages to each other in memory, in order. Its clock is its
// own and moves only when an end waits for an event with none to give
// (service's timeout), so every run goes alike. An end that is not served
// for Transport::silence_limit_ms of that clock is given up: both sides
// see a Disconnect.
#pragma once

#include <cstdint>
#include <memory>

#include "host/net/transport.h"

class Loopback {
  public:
    Loopback();
    // The host's end; one per network.
    std::unique_ptr<net::Transport> host();
    // A joiner's end, linked to the host at once: the host numbers its
    // joiners from 1 in the order they call.
    std::unique_ptr<net::Transport> join();
    uint64_t now_ms() const;

    struct Network;

  private:
    std::shared_ptr<Network> network_;
};
