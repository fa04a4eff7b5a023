// The transport over UDP: ENet's reliable, ordered channel, optionally
// behind a simulator of a worse network (delay, jitter, loss).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/net/sim_settings.h"
#include "host/net/transport.h"

namespace net {

// Links a listener takes from one address: a machine needs one, and one
// address never holds the whole of a host's room.
constexpr std::size_t max_links_per_address = 8;

// A host listening on `port` of every interface for up to `peers` peers,
// max_links_per_address of them from one address (more are cut at once).
// Throws common::Failure when the port cannot be had.
std::unique_ptr<Transport> listen(uint16_t port, std::size_t peers, const SimSettings &sim);
// A joiner's link to `host`:`port` (a name or an address). Throws
// common::Failure when the name does not resolve. The Connect event (peer
// 0) or a Disconnect tells whether it was made.
std::unique_ptr<Transport> connect(const std::string &host, uint16_t port, const SimSettings &sim);

} // namespace net
