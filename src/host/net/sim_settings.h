// --net-sim delay=80,jitter=20,loss=5: a worse network simulated in front
// of the real one, for tests and for trying.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace net {

// Milliseconds each message is held back before it is sent, up to
// `jitter` more (order kept), and the percentage of datagrams dropped on
// arrival (the transport sends them again).
struct SimSettings {
    uint32_t delay_ms = 0, jitter_ms = 0, loss_percent = 0;
    uint32_t seed = 1; // the simulator's own generator
};
// The settings in `text`, or an error text naming what will not do.
std::optional<SimSettings> parse_net_sim(const std::string &text, std::string &error);

} // namespace net
