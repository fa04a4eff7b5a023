// ENet with one channel of reliable, ordered packets. A listener numbers
// its peers from 1 as they connect and never uses a number twice; a
// joiner's one peer is 0. The simulator holds outgoing messages back and
// drops arriving datagrams through ENet's intercept hook.
#include "host/net/enet_transport.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>

#include <enet/enet.h>

#include "host/common/failure.h"
#include "host/net/messages.h"
#include "host/net/simulator.h"

namespace net {

namespace {

constexpr uint32_t linger_ms = 200; // for polite goodbyes when a transport goes

uint64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void start_enet() {
    // The static runs its initialiser once even with several threads calling, and remembers a
    // failure, so each later call throws as well.
    static const bool ready = [] {
        if (enet_initialize() != 0) return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    if (!ready) throw common::Failure("the network library does not start");
}

class EnetTransport;
// The transport inside enet_host_service, for the loss callback, which
// only ENet's host reaches.
thread_local EnetTransport *servicing = nullptr;

// Calls go by PeerId and ENet's events by ENetPeer pointer; peers_ joins the two, and an id
// missing there makes send and disconnect do nothing. Messages go out through send, perhaps a wait
// in the simulator, then release and put. Events come in through wait and translate, both driven
// by service.
class EnetTransport final : public Transport {
  public:
    EnetTransport(ENetHost *host, bool listening, const SimSettings &sim)
        : host_(host), listening_(listening), sim_(sim) {
        host_->maximumPacketSize = max_message_bytes;
        if (sim_.loses()) host_->intercept = drop_some;
    }

    // Held messages go out before the disconnects are asked for, as ENet takes no message for a
    // peer once it is leaving.
    ~EnetTransport() override {
        release(sim_.take_due(std::nullopt));
        for (auto &[id, peer] : peers_) enet_peer_disconnect_later(peer, 0);
        // A link not yet made is reset at once by enet_peer_disconnect_later and gives no event;
        // left in peers_, it would keep the loop below waiting the whole linger_ms.
        std::erase_if(
            peers_, [](const auto &p) { return p.second->state == ENET_PEER_STATE_DISCONNECTED; });
        for (const uint64_t end = steady_ms() + linger_ms; !peers_.empty();) {
            const uint64_t now = steady_ms();
            if (now >= end) break;
            ENetEvent e;
            if (wait(e, static_cast<uint32_t>(end - now)) <= 0) continue;
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) forget(e.peer);
        }
        for (auto &[id, peer] : peers_) enet_peer_disconnect_now(peer, 0);
        enet_host_destroy(host_);
    }

    // The joiner's one peer, there before it connects.
    void add_peer(ENetPeer *peer) {
        peers_[0] = peer;
        // With the least and greatest limit equal, ENet gives the peer up after silence_limit_ms
        // without an acknowledgement, however far its resends have backed off.
        enet_peer_timeout(peer, 0, silence_limit_ms, silence_limit_ms);
    }

    TransportEvent service(uint32_t timeout_ms) override {
        const uint64_t deadline = steady_ms() + timeout_ms;
        for (;;) {
            // Links closed without an ENet event come first, one a call, so the caller still gets
            // a Disconnect for each.
            if (!closed_.empty()) {
                TransportEvent out{TransportEvent::Kind::Disconnect, closed_.front(), {}};
                closed_.pop_front();
                return out;
            }
            release(sim_.take_due(steady_ms()));
            const uint64_t now = steady_ms();
            // The wait ends at the deadline or when the simulator's next item is due, whichever is
            // first: with 50 ms left and one due in 10, it waits 10 and goes round to release it.
            // The max with `now` keeps the unsigned difference below from wrapping when either
            // time has passed.
            uint64_t until = std::max(deadline, now);
            if (auto next = sim_.next_due()) until = std::min(until, std::max(*next, now));
            ENetEvent e;
            const int got = wait(e, static_cast<uint32_t>(until - now));
            if (got < 0) return {};
            if (got > 0) {
                if (auto out = translate(e)) return *out;
                continue;
            }
            // release may have closed a link in this very round, so with closed_ filled the loop
            // goes round once more to report it, even past the deadline.
            if (steady_ms() >= deadline && closed_.empty()) return {};
        }
    }

    // A message over the limit, to a peer not connected, or to one being
    // disconnected is dropped.
    void send(PeerId peer, const std::vector<uint8_t> &message) override {
        if (message.size() > max_message_bytes || !peers_.count(peer)) return;
        if (!sim_.holds()) return put(peer, message);
        sim_.hold(peer, message, steady_ms());
    }

    void flush() override {
        release(sim_.take_due(steady_ms()));
        enet_host_flush(host_);
    }

    // The link ends after what is queued for the peer; both sides see a
    // Disconnect.
    void disconnect(PeerId peer) override {
        // hold_disconnect answering true leaves the close to release, so that it does not overtake
        // messages still held; otherwise the link closes here.
        if (peers_.count(peer) && !sim_.hold_disconnect(peer)) close(peer);
    }

    uint32_t round_trip_ms(PeerId peer) const override {
        auto it = peers_.find(peer);
        if (it == peers_.end()) return 0;
        // The smoothed figure starts far too high and comes down slowly;
        // the last one and its spread tell sooner.
        const ENetPeer &p = *it->second;
        // With a smoothed 500, a last trip of 40 and a spread of 5, this gives 45.
        return std::min(p.roundTripTime, p.lastRoundTripTime + p.lastRoundTripTimeVariance);
    }

    std::size_t links() const override { return peers_.size(); }

    uint64_t now_ms() const override { return steady_ms(); }

    uint16_t port() const override {
        ENetAddress a{};
        return enet_socket_get_address(host_->socket, &a) == 0 ? a.port : 0;
    }

  private:
    // 1: ENet forgets the datagram, as if it never came.
    static int drop_some(ENetHost *, ENetEvent *) {
        // ENet hands the hook no pointer of ours, so the transport is found through `servicing`,
        // which wait sets just around enet_host_service.
        if (!servicing) return 0;
        return servicing->sim_.lose() ? 1 : 0;
    }

    int wait(ENetEvent &e, uint32_t timeout_ms) {
        servicing = this;
        const int got = enet_host_service(host_, &e, timeout_ms);
        servicing = nullptr;
        return got;
    }

    void put(PeerId id, const std::vector<uint8_t> &data) {
        auto it = peers_.find(id);
        if (it == peers_.end()) return;
        ENetPacket *p = enet_packet_create(data.data(), data.size(), ENET_PACKET_FLAG_RELIABLE);
        // After a failed send with no reference taken, ENet does not own the packet, and it would
        // leak if it were not destroyed here.
        if (p && enet_peer_send(it->second, 0, p) < 0 && p->referenceCount == 0)
            enet_packet_destroy(p);
    }

    void close(PeerId id) {
        ENetPeer *peer = peers_.at(id);
        const bool linked = peer->state == ENET_PEER_STATE_CONNECTED ||
                            peer->state == ENET_PEER_STATE_DISCONNECT_LATER;
        enet_peer_disconnect_later(peer, 0);
        if (linked) return;
        // ENet drops a link not made yet without an event of its own.
        peers_.erase(id);
        sim_.forget(id);
        // service turns this into the Disconnect. With the id gone from peers_, a late ENet event
        // for the peer finds none and is not reported twice.
        closed_.push_back(id);
    }

    // What the simulator let go: sent, or the link closed after it.
    void release(const std::vector<Simulator::Due> &due) {
        // Closes wait until all due messages are put, since ENet refuses messages to a peer that
        // is leaving.
        std::vector<PeerId> closing;
        for (const Simulator::Due &d : due)
            if (d.disconnect)
                closing.push_back(d.peer);
            else
                put(d.peer, d.message);
        for (PeerId id : closing)
            if (peers_.count(id)) close(id);
    }

    // ENet reuses its peer slots, so an entry must be erased when its link ends, or a newcomer in
    // the same slot would be taken for the old id.
    std::optional<PeerId> id_of(const ENetPeer *peer) const {
        for (const auto &[id, p] : peers_)
            if (p == peer) return id;
        return std::nullopt;
    }

    void forget(const ENetPeer *peer) {
        if (auto id = id_of(peer)) {
            peers_.erase(*id);
            sim_.forget(*id);
        }
    }

    std::size_t links_from(const ENetAddress &address) const {
        return static_cast<std::size_t>(
            std::count_if(peers_.begin(), peers_.end(),
                          [&](const auto &p) { return p.second->address.host == address.host; }));
    }

    std::optional<TransportEvent> translate(const ENetEvent &e) {
        using Kind = TransportEvent::Kind;
        switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            std::optional<PeerId> id = id_of(e.peer);
            // The newcomer is not in peers_ yet, so with 8 links from its address the ninth is
            // cut. Cut this way, it gives no event and never gets an id.
            if (!id && listening_ && links_from(e.peer->address) >= max_links_per_address) {
                enet_peer_disconnect_now(e.peer, 0);
                return std::nullopt;
            }
            if (!id && listening_) {
                id = next_id_++;
                peers_[*id] = e.peer;
                enet_peer_timeout(e.peer, 0, silence_limit_ms, silence_limit_ms);
            }
            if (!id) return std::nullopt;
            return TransportEvent{Kind::Connect, *id, {}};
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            const std::optional<PeerId> id = id_of(e.peer);
            std::vector<uint8_t> data(e.packet->data, e.packet->data + e.packet->dataLength);
            enet_packet_destroy(e.packet);
            if (!id) return std::nullopt;
            return TransportEvent{Kind::Receive, *id, std::move(data)};
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            const std::optional<PeerId> id = id_of(e.peer);
            if (!id) return std::nullopt;
            forget(e.peer);
            return TransportEvent{Kind::Disconnect, *id, {}};
        }
        default:
            return std::nullopt;
        }
    }

    ENetHost *host_;
    bool listening_;
    Simulator sim_;
    std::map<PeerId, ENetPeer *> peers_;
    std::deque<PeerId> closed_; // dropped before they connected
    PeerId next_id_ = 1;        // a listener's peers, never used twice
};

} // namespace

std::unique_ptr<Transport> listen(uint16_t port, std::size_t peers, const SimSettings &sim) {
    start_enet();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    // One channel and no bandwidth limits. Zero peers leads to the same failure as a port that
    // cannot be had.
    ENetHost *host = peers == 0 ? nullptr : enet_host_create(&address, peers, 1, 0, 0);
    if (!host) throw common::Failure("cannot listen on port " + std::to_string(port));
    return std::make_unique<EnetTransport>(host, true, sim);
}

std::unique_ptr<Transport> connect(const std::string &host_name, uint16_t port,
                                   const SimSettings &sim) {
    start_enet();
    ENetAddress address{};
    if (host_name.empty() || enet_address_set_host(&address, host_name.c_str()) != 0)
        throw common::Failure("cannot find the host '" + host_name + "'");
    address.port = port;
    ENetHost *host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!host) throw common::Failure("cannot open a network socket");
    // The transport owns the host from here on, so the throw below still destroys it; peers_ is
    // empty then, and the destructor does not linger.
    auto t = std::make_unique<EnetTransport>(host, false, sim);
    ENetPeer *peer = enet_host_connect(host, &address, 1, 0);
    if (!peer) throw common::Failure("cannot connect to " + host_name);
    t->add_peer(peer);
    return t;
}

} // namespace net
