/*
 * Plays both sides of a connection by pushing events straight into the receiving end's queue,
 * inside one Network that the Loopback and its ends share. Sending, joining and closing only
 * append to queues; an event reaches its reader when that end calls service, which also moves the
 * shared clock and gives up ends gone silent. Waiting on one end therefore ages the others, so
 * they have to be served in turn. Nothing here locks: one thread must drive all the ends.
 */
#include "loopback.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "host/net/messages.h"

using net::PeerId;
using net::Transport;
using net::TransportEvent;
using Kind = TransportEvent::Kind;

// End 0 is the host's, end n the joiner the host knows as peer n; the
// link between them is link n.
struct Loopback::Network {
    struct End {
        std::deque<TransportEvent> inbox;
        uint64_t served_ms = 0; // when it was last served
        bool open = true;
    };
    uint64_t now_ms = 0;
    std::vector<End> ends{1};
    std::vector<bool> linked{false}; // by joiner

    void close(std::size_t link) {
        // Returning early on a dead link keeps each side to one Disconnect when, say, a timeout is
        // followed by the end's destruction.
        if (!linked[link]) return;
        linked[link] = false;
        ends[0].inbox.push_back({Kind::Disconnect, static_cast<PeerId>(link), {}});
        ends[link].inbox.push_back({Kind::Disconnect, 0, {}});
    }

    // The links of `end` whose other end has been silent too long.
    void give_up_silent(std::size_t end) {
        for (std::size_t link = 1; link < linked.size(); ++link) {
            if (!linked[link] || (end != 0 && end != link)) continue;
            const End &other = ends[end == 0 ? link : 0];
            // A closed end still matters here: a joiner can link to a host already destroyed, and
            // its first service then drops the link.
            if (!other.open || other.served_ms + Transport::silence_limit_ms <= now_ms) close(link);
        }
    }
};

namespace {

class End final : public Transport {
  public:
    End(std::shared_ptr<Loopback::Network> network, std::size_t self)
        : network_(std::move(network)), self_(self) {}

    ~End() override {
        network_->ends[self_].open = false;
        for (std::size_t link = 1; link < network_->linked.size(); ++link)
            if (self_ == 0 || self_ == link) network_->close(link);
    }

    TransportEvent service(uint32_t timeout_ms) override {
        Loopback::Network &n = *network_;
        // The first pass takes what is already queued without moving the clock; only an empty
        // inbox lets the second add timeout_ms. At 100 with a timeout of 10 the clock reaches 110,
        // and a Disconnect this causes is returned by the same call.
        for (const uint32_t wait : {0u, timeout_ms}) {
            n.now_ms += wait;
            n.ends[self_].served_ms = n.now_ms;
            n.give_up_silent(self_);
            auto &inbox = n.ends[self_].inbox;
            if (!inbox.empty()) {
                TransportEvent e = std::move(inbox.front());
                inbox.pop_front();
                return e;
            }
        }
        return {};
    }

    void send(PeerId peer, const std::vector<uint8_t> &message) override {
        const std::size_t link = self_ == 0 ? peer : self_;
        Loopback::Network &n = *network_;
        // The range is tested before linked is indexed; a message failing any test is dropped
        // without a word.
        if (message.size() > net::max_message_bytes || link == 0 || link >= n.linked.size() ||
            !n.linked[link])
            return;
        const std::size_t to = self_ == 0 ? link : 0;
        n.ends[to].inbox.push_back({Kind::Receive, static_cast<PeerId>(self_), message});
    }

    void flush() override {}

    void disconnect(PeerId peer) override {
        const std::size_t link = self_ == 0 ? peer : self_;
        if (link > 0 && link < network_->linked.size()) network_->close(link);
    }

    uint32_t round_trip_ms(PeerId) const override { return 0; }

    std::size_t links() const override {
        const std::vector<bool> &linked = network_->linked;
        if (self_ != 0) return linked[self_] ? 1 : 0;
        return static_cast<std::size_t>(std::count(linked.begin(), linked.end(), true));
    }

    uint64_t now_ms() const override { return network_->now_ms; }

  private:
    std::shared_ptr<Loopback::Network> network_;
    std::size_t self_;
};

} // namespace

Loopback::Loopback() : network_(std::make_shared<Network>()) {}

std::unique_ptr<Transport> Loopback::host() {
    return std::make_unique<End>(network_, 0);
}

std::unique_ptr<Transport> Loopback::join() {
    Network &n = *network_;
    const std::size_t link = n.ends.size();
    // Starting from the present time keeps a late joiner from counting as silent since 0.
    n.ends.push_back({{}, n.now_ms, true});
    n.linked.push_back(true);
    n.ends[0].inbox.push_back({Kind::Connect, static_cast<PeerId>(link), {}});
    n.ends[link].inbox.push_back({Kind::Connect, 0, {}});
    return std::make_unique<End>(network_, link);
}

uint64_t Loopback::now_ms() const {
    return network_->now_ms;
}
