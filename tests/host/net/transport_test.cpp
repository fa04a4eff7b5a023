// The transport on 127.0.0.1: links made, used both ways and ended; silent
// peers given up; one address's share of the room; the simulator's delay,
// order and loss; garbage datagrams.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <enet/enet.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/common/failure.h"
#include "host/net/enet_transport.h"
#include "host/net/messages.h"

namespace {

using namespace net;
using Kind = TransportEvent::Kind;
using Bytes = std::vector<uint8_t>;

// Read from the steady clock, so a change of the system's time can't stretch or cut a wait. The
// number means something only as a difference from another reading.
uint64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A transport and the events it gave.
struct Side {
    // Owned here: resetting it, or destroying the Side, ends the transport without a call to
    // `disconnect`.
    std::unique_ptr<Transport> t;
    // Only ever added to, in order of arrival. Counts are therefore totals since the side was
    // made, which is why a test that saw two connects waits for a third.
    std::vector<TransportEvent> events;

    // Gives copies, so a result stays valid while later servicing adds to `events`.
    std::vector<TransportEvent> of(Kind kind) const {
        std::vector<TransportEvent> out;
        for (const TransportEvent &e : events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }
    std::size_t count(Kind kind) const { return of(kind).size(); }
};

// Services every side in turn until `done` holds or `limit_ms` passes;
// `done` then.
bool run(
    std::vector<Side *> sides, const std::function<bool()> &done, uint32_t limit_ms = 5000,
    const std::function<void()> &also = [] {}) {
    // `done` is asked before any servicing, so a condition that already holds costs no round. The
    // time limit is looked at only between rounds.
    for (const uint64_t end = now_ms() + limit_ms; !done() && now_ms() < end;) {
        for (Side *s : sides) {
            // One event at most per side and round; whatever else a side has ready waits for the
            // next round, so no side starves another.
            TransportEvent e = s->t->service(1);
            if (e.kind != Kind::None) s->events.push_back(std::move(e));
        }
        also();
    }
    // Asked afresh, so a condition met in the very last round still counts, and `done` must bear
    // being called again after it returned true. With a `done` that is always false, this function
    // just serves the sides for `limit_ms`, and its callers ignore the result.
    return done();
}

// Port 0 lets the system pick a free port, so tests don't collide; joiners read the real one back
// through `port()`. `sim` shapes the host's end only.
Side host_side(const SimSettings &sim = {}, std::size_t peers = 4) {
    Side s{listen(0, peers, sim), {}};
    EXPECT_TRUE(s.t);
    EXPECT_NE(s.t->port(), 0);
    return s;
}

// Nothing is linked on return: the handshake needs both sides serviced, by `link` or `run`.
Side joiner(const Side &host, const SimSettings &sim = {}) {
    Side s{connect("127.0.0.1", host.t->port(), sim), {}};
    EXPECT_TRUE(s.t);
    return s;
}

// A host and a joiner linked; the host's id of the joiner.
PeerId link(Side &host, Side &join) {
    // Exactly one connect on each side, so this suits only a host that has had no other joiner.
    EXPECT_TRUE(run({&host, &join}, [&] {
        return host.count(Kind::Connect) == 1 && join.count(Kind::Connect) == 1;
    }));
    // A joiner knows its host as peer 0, hence the 0 in every joiner's `send` and `disconnect`.
    EXPECT_EQ(join.of(Kind::Connect).at(0).peer, 0u);
    return host.of(Kind::Connect).at(0).peer;
}

// The fixed seed makes a simulator draw the same sequence from run to run; tests with both ends
// shaken may share one or give each its own.
SimSettings sim_of(uint32_t delay, uint32_t jitter, uint32_t loss, uint32_t seed = 1) {
    SimSettings s;
    s.delay_ms = delay;
    s.jitter_ms = jitter;
    s.loss_percent = loss;
    s.seed = seed;
    return s;
}

// The first four bytes hold `n`, lowest first, and the rest a filler made from it, so both a
// swapped and a damaged message show. For n = 300 and size 8: 2C 01 00 00, then four times 34
// (2100 mod 256 = 52). `size` must be at least 4.
Bytes numbered(uint32_t n, std::size_t size = 8) {
    Bytes b(size, static_cast<uint8_t>(n * 7));
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(n >> (8 * i));
    return b;
}

// The Receive events' messages in order, each from `peer`.
std::vector<Bytes> received(const Side &s, PeerId peer) {
    std::vector<Bytes> out;
    for (const TransportEvent &e : s.of(Kind::Receive)) {
        EXPECT_EQ(e.peer, peer);
        out.push_back(e.data);
    }
    return out;
}

// Where two lists of messages first differ, for a short failure text.
std::string difference(const std::vector<Bytes> &got, const std::vector<Bytes> &want) {
    // Stops at the first mismatch or at the end of the shorter list: three messages got of five
    // wanted, the third wrong, gives "got 3 messages of 5, the first 2 right". The bytes stay out
    // of the text, as a message can be megabytes long.
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    return "got " + std::to_string(got.size()) + " messages of " + std::to_string(want.size()) +
           ", the first " + std::to_string(i) + " right";
}

// A macro, so that a failure names the line of the test and not of a helper. Each argument is
// evaluated once. A braced list needs parentheses around it, or the preprocessor splits it at its
// commas.
#define EXPECT_MESSAGES(got, want)                                                                 \
    do {                                                                                           \
        const std::vector<Bytes> g = (got), w = (want);                                            \
        EXPECT_TRUE(g == w) << difference(g, w);                                                   \
    } while (0)

TEST(NetTransport, LinksCarryMessagesBothWaysAndEndWithADisconnect) {
    Side host = host_side();
    Side ann = joiner(host), bo = joiner(host);
    ASSERT_TRUE(run({&host, &ann, &bo}, [&] {
        return host.count(Kind::Connect) == 2 && ann.count(Kind::Connect) == 1 &&
               bo.count(Kind::Connect) == 1;
    }));
    const PeerId first = host.events[0].peer, second = host.events[1].peer;
    ASSERT_NE(first, second);

    // Each joiner says who it is; the host answers each by its id.
    ann.t->send(0, {'a'});
    bo.t->send(0, {'b'});
    ASSERT_TRUE(run({&host, &ann, &bo}, [&] { return host.count(Kind::Receive) == 2; }));
    // Which of the two linked first is not known, so the ids are taken from what each one said.
    PeerId ann_id = 0, bo_id = 0;
    for (const TransportEvent &e : host.of(Kind::Receive))
        (e.data == Bytes{'a'} ? ann_id : bo_id) = e.peer;
    EXPECT_NE(ann_id, bo_id);
    host.t->send(ann_id, {'t', 'o', 'a'});
    host.t->send(bo_id, {'t', 'o', 'b'});
    const Bytes large = numbered(9, 3 << 20); // in many datagrams
    // Sent right behind the short message on the same link; it must come out second and whole.
    host.t->send(bo_id, large);
    ASSERT_TRUE(run({&host, &ann, &bo},
                    [&] { return ann.count(Kind::Receive) == 1 && bo.count(Kind::Receive) == 2; }));
    EXPECT_MESSAGES(received(ann, 0), (std::vector<Bytes>{{'t', 'o', 'a'}}));
    EXPECT_MESSAGES(received(bo, 0), (std::vector<Bytes>{{'t', 'o', 'b'}, large}));

    // Ann's message goes before her goodbye; Bo's transport just goes.
    ann.t->send(0, {'x'});
    // Called with no servicing since the send, so the message is still on its way out; it has to
    // arrive before the host sees the link end.
    ann.t->disconnect(0);
    ASSERT_TRUE(run({&host, &ann}, [&] {
        return host.count(Kind::Disconnect) == 1 && ann.count(Kind::Disconnect) == 1;
    }));
    EXPECT_EQ(host.of(Kind::Disconnect)[0].peer, ann_id);
    EXPECT_EQ(host.of(Kind::Receive).back().data, Bytes{'x'});
    bo.t.reset();
    // Only the host is served: Bo's `t` is null now, and `run` would call through it.
    ASSERT_TRUE(run({&host}, [&] { return host.count(Kind::Disconnect) == 2; }));
    EXPECT_EQ(host.of(Kind::Disconnect)[1].peer, bo_id);

    // A new joiner gets a new id; the gone ones lead nowhere.
    Side cy = joiner(host);
    ASSERT_TRUE(run({&host, &cy}, [&] { return host.count(Kind::Connect) == 3; }));
    const PeerId cy_id = host.of(Kind::Connect)[2].peer;
    EXPECT_NE(cy_id, ann_id);
    EXPECT_NE(cy_id, bo_id);
    // Sent ahead of the 'c': if the old id led to the new joiner, '?' would be the first message
    // there and the comparison would fail.
    host.t->send(ann_id, {'?'});
    host.t->send(cy_id, {'c'});
    ASSERT_TRUE(run({&host, &cy}, [&] { return cy.count(Kind::Receive) == 1; }));
    EXPECT_MESSAGES(received(cy, 0), (std::vector<Bytes>{{'c'}}));
    EXPECT_EQ(ann.count(Kind::Receive), 1u);
}

TEST(NetTransport, AMessageOverTheLimitIsNotSent) {
    Side host = host_side(), join = joiner(host);
    const PeerId id = link(host, join);
    // Had this gone out, it would arrive first and spoil the list. It must not harm the link
    // either, as the next two messages use it.
    join.t->send(0, Bytes(max_message_bytes + 1, 1));
    const Bytes largest = numbered(1, max_message_bytes);
    join.t->send(0, largest);
    join.t->send(0, {2});
    ASSERT_TRUE(run(
        {&host, &join}, [&] { return host.count(Kind::Receive) == 2; }, 30000));
    EXPECT_MESSAGES(received(host, id), (std::vector<Bytes>{largest, {2}}));
}

// A link from a raw ENet host bound to `from` (an address of the
// loopback): whether it was made.
bool links_from(const char *from, Side &host) {
    // The port stays zero, so the system picks one. Binding to `from` is what makes the datagrams
    // carry that source address.
    ENetAddress local{}, to{};
    enet_address_set_host(&local, from);
    enet_address_set_host(&to, "127.0.0.1");
    to.port = host.t->port();
    ENetHost *raw = enet_host_create(&local, 1, 1, 0, 0);
    EXPECT_TRUE(raw);
    if (!raw) return false;
    ENetPeer *peer = enet_host_connect(raw, &to, 1, 0);
    bool linked = false;
    // The raw host is no Side, so it is serviced inside the condition itself. `linked` has to be
    // remembered: ENet reports the connect once, while `run` asks again before it returns.
    run({&host}, [&] {
        ENetEvent e;
        if (enet_host_service(raw, &e, 1) > 0 && e.type == ENET_EVENT_TYPE_CONNECT) linked = true;
        return linked;
    });
    // Tells the other end at once and without waiting for an answer; destroying the ENet host
    // alone would send no word, and the listening side would have to wait out the silence.
    enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(raw);
    return linked;
}

TEST(NetTransport, OneAddressTakesNoMoreThanItsShareAndLeavesNoRecords) {
    // The room must hold more than one address's share, or the limit met would be that of the
    // room.
    Side host = host_side({}, 32);
    std::vector<Side> joiners;
    for (std::size_t i = 0; i < max_links_per_address + 2; ++i) joiners.push_back(joiner(host));
    std::vector<Side *> all{&host};
    // Pointers are taken only once the vector is full, since growing it moves its elements.
    for (Side &j : joiners) all.push_back(&j);
    // Counts joiners that had such an event, not the events.
    const auto count = [&](Kind kind) {
        return static_cast<std::size_t>(std::count_if(
            joiners.begin(), joiners.end(), [&](const Side &j) { return j.count(kind) > 0; }));
    };
    // The two over the share are cut as soon as they link.
    ASSERT_TRUE(run(all, [&] {
        // The host must report no connect for the two that were cut; they learn of it by a
        // disconnect of their own.
        return host.count(Kind::Connect) == max_links_per_address && count(Kind::Disconnect) == 2;
    }));
    EXPECT_EQ(host.t->links(), max_links_per_address);
    // Another address is let in.
    EXPECT_TRUE(links_from("127.0.0.2", host));
    // Every link gone, no record of it stays.
    joiners.clear();
    ASSERT_TRUE(
        run({&host}, [&] { return host.count(Kind::Disconnect) == max_links_per_address + 1; }));
    EXPECT_EQ(host.t->links(), 0u);
}

TEST(NetTransport, TheListeningPortCannotBeHadTwice) {
    Side host = host_side();
    // Stays empty if `listen` does not throw, and then the search for the port below fails the
    // test.
    std::string error;
    try {
        listen(host.t->port(), 4, {});
    } catch (const common::Failure &f) {
        error = f.what();
    }
    EXPECT_NE(error.find(std::to_string(host.t->port())), std::string::npos) << error;
}

// A UDP socket on 127.0.0.1 that reads nothing.
struct Socket {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    Socket() {
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The address asks for port 0; `getsockname` then writes the port really given into
        // `address`, where `port()` finds it.
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        socklen_t size = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    }
    ~Socket() { close(fd); }
    uint16_t port() const { return ntohs(address.sin_port); }
    void send_to(uint16_t port, const Bytes &data) const {
        sockaddr_in to = address;
        to.sin_port = htons(port);
        sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }
};

TEST(NetTransport, APeerSilentPastTheLimitIsGivenUp) {
    Side host = host_side(), join = joiner(host);
    link(host, join);
    // The joiner stops answering; so does a port nobody serves.
    Socket mute;
    // The port is bound but never read, so the system takes the datagrams and sends no
    // "unreachable" back: the joiner meets pure silence.
    Side lost{connect("127.0.0.1", mute.port(), {}), {}};
    ASSERT_TRUE(lost.t);
    const uint64_t start = now_ms();
    ASSERT_TRUE(run(
        {&host, &lost},
        [&] { return host.count(Kind::Disconnect) == 1 && lost.count(Kind::Disconnect) == 1; },
        15000));
    // The second of slack allows for silence that began before `start` was read, as the joiner was
    // last heard during `link`.
    EXPECT_GE(now_ms() - start, Transport::silence_limit_ms - 1000);
    EXPECT_EQ(lost.of(Kind::Disconnect)[0].peer, 0u);
    EXPECT_EQ(lost.count(Kind::Connect), 0u);
}

TEST(NetTransport, GarbageDatagramsAreIgnored) {
    Side host = host_side();
    Socket noise;
    std::mt19937 random(7);
    auto flood = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // Every tenth datagram has 0 to 7 bytes, the others 0 to 1499, so empty and very short
            // ones come up too.
            Bytes junk(random() % (i % 10 == 0 ? 8 : 1500));
            for (uint8_t &b : junk) b = static_cast<uint8_t>(random());
            noise.send_to(host.t->port(), junk);
            // Serviced once in 50 datagrams to keep the socket draining. Events of kind None are
            // stored as well, which the counts by kind pass over.
            if (i % 50 == 0) host.events.push_back(host.t->service(1));
        }
    };
    flood(3000);
    run(
        {&host}, [] { return false; }, 200);
    Side join = joiner(host);
    const PeerId id = link(host, join);
    // This time with a link open, which the noise must neither break nor add to.
    flood(3000);
    join.t->send(0, {'o', 'k'});
    ASSERT_TRUE(run({&host, &join}, [&] { return host.count(Kind::Receive) == 1; }));
    EXPECT_MESSAGES(received(host, id), (std::vector<Bytes>{{'o', 'k'}}));
    EXPECT_EQ(host.count(Kind::Connect), 1u);
    EXPECT_EQ(host.count(Kind::Disconnect), 0u);
}

TEST(NetTransport, DelayedMessagesWaitTheirTimeAndNoLonger) {
    const SimSettings slow = sim_of(300, 0, 0);
    Side host = host_side(), join = joiner(host, slow);
    link(host, join);
    uint64_t sent = now_ms();
    join.t->send(0, {1});
    ASSERT_TRUE(run({&host, &join}, [&] { return host.count(Kind::Receive) == 1; }));
    EXPECT_GE(now_ms() - sent, slow.delay_ms);

    // The joiner's own waiting ends to send it, with nobody else calling.
    join.t->send(0, {2});
    // `service` may return early with an event, hence the loop. The host is left unserved, so only
    // the joiner's own call can notice that the 300 ms are over.
    for (const uint64_t end = now_ms() + 2000; now_ms() < end;)
        if (TransportEvent e = join.t->service(2000); e.kind != Kind::None)
            join.events.push_back(e);
    // The joiner is no longer served, so the message must already have left it.
    EXPECT_TRUE(run(
        {&host}, [&] { return host.count(Kind::Receive) == 2; }, 1000));
}

TEST(NetTransport, JitterKeepsTheOrder) {
    const SimSettings shaky = sim_of(5, 150, 0, 3);
    Side host = host_side(shaky), join = joiner(host, shaky);
    const PeerId id = link(host, join);
    std::vector<Bytes> sent;
    for (uint32_t i = 0; i < 100; ++i) {
        sent.push_back(numbered(i));
        join.t->send(0, sent.back());
        host.t->send(id, sent.back());
        // Ten sends between pauses of 20 ms put later messages on their way while earlier ones may
        // still be held back by the jitter.
        if (i % 10 == 0)
            run(
                {&host, &join}, [] { return false; }, 20);
    }
    ASSERT_TRUE(run({&host, &join}, [&] {
        return host.count(Kind::Receive) == sent.size() && join.count(Kind::Receive) == sent.size();
    }));
    EXPECT_MESSAGES(received(host, id), sent);
    EXPECT_MESSAGES(received(join, 0), sent);
}

// Datagrams between a joiner and a host, passed on and counted.
struct Relay {
    Socket socket;
    uint16_t host_port;
    // Learned from the joiner's own datagrams; the host has nothing to answer before one of them
    // was passed on.
    sockaddr_in joiner{};
    std::size_t to_host = 0;

    void pass() {
        uint8_t buffer[2048];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        // Takes all that is waiting and returns without blocking when nothing is left. An empty
        // datagram (n = 0) is passed on too. `size` is set anew each time because `recvfrom`
        // overwrites it.
        for (ssize_t n; (n = recvfrom(socket.fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                      reinterpret_cast<sockaddr *>(&from), &size)) >= 0;
             size = sizeof from) {
            const Bytes data(buffer, buffer + n);
            if (ntohs(from.sin_port) == host_port) {
                // Sent from the socket the joiner connected to, so the answer comes from the
                // address it expects.
                sendto(socket.fd, data.data(), data.size(), 0,
                       reinterpret_cast<sockaddr *>(&joiner), sizeof joiner);
            } else {
                joiner = from;
                ++to_host;
                socket.send_to(host_port, data);
            }
        }
    }
};

// Messages from a joiner through a relay, one at a time, to a host that
// loses `loss` percent of what arrives: the datagrams they took.
std::size_t datagrams_for(uint32_t messages, uint32_t loss) {
    Side host = host_side(sim_of(0, 0, loss, 11));
    Relay relay{{}, host.t->port()};
    Side join{connect("127.0.0.1", relay.socket.port(), {}), {}};
    EXPECT_TRUE(join.t);
    // Run after each round of servicing; without it nothing would cross between the two ends.
    const auto pass = [&] { relay.pass(); };
    EXPECT_TRUE(run(
        {&host, &join}, [&] { return host.count(Kind::Connect) && join.count(Kind::Connect); },
        10000, pass));
    const PeerId id = host.of(Kind::Connect).at(0).peer;
    // Leaves the datagrams of the handshake out of the result.
    const std::size_t before = relay.to_host;
    std::vector<Bytes> sent;
    for (uint32_t i = 0; i < messages; ++i) {
        sent.push_back(numbered(i, 64));
        join.t->send(0, sent.back());
        // Waiting for each message keeps ENet from packing several into one datagram, which would
        // blur the count. If one never arrives, the loop ends and the comparison below reports it.
        if (!run(
                {&host, &join}, [&] { return host.count(Kind::Receive) == sent.size(); }, 10000,
                pass))
            break;
    }
    EXPECT_MESSAGES(received(host, id), sent);
    return relay.to_host - before;
}

TEST(NetTransport, DatagramsLostOnArrivalAreSentAgain) {
    // About 43 more expected: every one lost is sent again.
    const std::size_t clean = datagrams_for(100, 0), lossy = datagrams_for(100, 30);
    // Only about a third of the expected extra is asked for, which leaves room for chance.
    EXPECT_GE(lossy, clean + 15) << clean << " datagrams without loss";
}

TEST(NetTransport, UnderLossEveryMessageArrivesInOrder) {
    // Loss on the receiving side only: lost both ways, ENet's growing
    // waits between resends can outlast the silence limit.
    Side host = host_side(sim_of(0, 0, 30, 5)), join = joiner(host, sim_of(10, 20, 0, 6));
    const PeerId id = link(host, join);
    std::vector<Bytes> sent;
    for (uint32_t i = 0; i < 200; ++i) {
        // Sizes run from 4, the least `numbered` can fill, to 203.
        sent.push_back(numbered(i, 4 + i % 300));
        join.t->send(0, sent.back());
        if (i % 20 == 0)
            run(
                {&host, &join}, [] { return false; }, 10);
    }
    ASSERT_TRUE(run(
        {&host, &join}, [&] { return host.count(Kind::Receive) == sent.size(); }, 30000));
    EXPECT_MESSAGES(received(host, id), sent);
    // Loss alone must not make the host give the joiner up.
    EXPECT_EQ(host.count(Kind::Disconnect), 0u);
}

} // namespace
