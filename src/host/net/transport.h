// The network under the session: a reliable, ordered channel between one
// host and its peers, as events and messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace net {

using PeerId = uint32_t;

struct TransportEvent {
    enum class Kind { None, Connect, Receive, Disconnect } kind = Kind::None;
    PeerId peer = 0;
    std::vector<uint8_t> data; // Receive: the message
};

class Transport {
  public:
    virtual ~Transport() = default;
    // The next event, waiting at most `timeout_ms` for one (0: none waits).
    virtual TransportEvent service(uint32_t timeout_ms) = 0;
    // Reliable and ordered; a message larger than max_message_bytes is not sent.
    virtual void send(PeerId peer, const std::vector<uint8_t> &message) = 0;
    // Sends what is queued now (held-back simulated messages keep their time).
    virtual void flush() = 0;
    // Ends the link politely; the peer sees a Disconnect.
    virtual void disconnect(PeerId peer) = 0;
    // The round-trip time to the peer, in milliseconds.
    virtual uint32_t round_trip_ms(PeerId peer) const = 0;
    // The local port the link's socket is bound to (a listener on port 0
    // gets one of the system's).
    virtual uint16_t port() const { return 0; }
    // Peers linked or being linked: what the transport keeps a record of.
    virtual std::size_t links() const = 0;
    // The transport's clock in milliseconds, which service's waits count.
    virtual uint64_t now_ms() const = 0;
    // A peer silent this long is given up (a Disconnect event).
    static constexpr uint32_t silence_limit_ms = 5000;
};

} // namespace net
