// What a host refuses from a joiner, and what a joiner refuses from a
// host, before any game starts: each side says why.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "frontend/release.h"
#include "host/net/enet_transport.h"
#include "host/net/host_session.h"
#include "host/net/join_session.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace {

using namespace net;
using Kind = TransportEvent::Kind;

const char *roster = "PLAYER 0\nNAME You\nCONTROLTYPE H\nKEYS 63 64 65 39 2C 62 2F 1E\n";

// Serves `step` until `done` or five seconds pass.
bool until(const std::function<void()> &step, const std::function<bool()> &done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < give_up) step();
    return done();
}

// A host of `text`'s roster, and a raw link to it: what the link got
// back for the bytes it sent.
std::string host_answer(const std::string &text, const std::vector<uint8_t> &bytes) {
    auto listener = listen(0, 4, {});
    EXPECT_TRUE(listener);
    const uint16_t port = listener->port();
    HostSession host(std::move(listener), 20);
    auto link = connect("127.0.0.1", port, {});
    std::string answer;
    until(
        [&] {
            host.gather(text, 1);
            TransportEvent e = link->service(1);
            if (e.kind == Kind::Connect) link->send(0, bytes);
            if (e.kind != Kind::Receive) return;
            const Decoded d = decode(e.data.data(), e.data.size());
            if (d.message && std::holds_alternative<Refuse>(*d.message))
                answer = std::get<Refuse>(*d.message).reason;
            else if (d.message && std::holds_alternative<Lobby>(*d.message))
                answer = "lobby";
        },
        [&] { return !answer.empty(); });
    return answer;
}

TEST(HostSession, RefusesWhatItCannotPlayWith) {
    const std::string full = std::string(roster) + "PLAYER 1\nNAME B\nCONTROLTYPE H\n" +
                             "PLAYER 2\nNAME C\nCONTROLTYPE H\nPLAYER 3\nNAME D\nCONTROLTYPE H\n";
    std::vector<uint8_t> other_protocol = encode(Hello{release_version, false, {"Ann"}});
    other_protocol[4] = protocol_version + 1; // the version follows the magic
    struct Case {
        const char *what;
        std::string roster;
        std::vector<uint8_t> bytes;
        std::string answer; // a part of it
    };
    const std::vector<Case> cases = {
        {"a welcome", roster, encode(Hello{release_version, false, {"Ann"}}), "lobby"},
        {"a watcher", full, encode(Hello{release_version, true, {}}), "lobby"},
        {"another release", roster, encode(Hello{"0.9.0", false, {"Ann"}}),
         "both need the same version"},
        {"another protocol", roster, other_protocol, "speaks protocol"},
        {"no room", full, encode(Hello{release_version, false, {"Ann"}}), "no room"},
        {"garbage", roster, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "not a message"},
    };
    for (const Case &c : cases)
        EXPECT_NE(host_answer(c.roster, c.bytes).find(c.answer), std::string::npos) << c.what;
}

// A host of our own that answers a hello with `start`.
std::string joiner_failure(const Start &start) {
    std::string error;
    auto listener = listen(0, 4, {});
    const uint16_t port = listener->port();
    JoinSession joiner(connect("127.0.0.1", port, {}), Hello{release_version, false, {"You"}},
                       {{0x63, 0x64, 0x65, 0x39, 0x2C, 0x62, 0x2F, 0x1E}});
    JoinSession::State state = JoinSession::State::Connecting;
    until(
        [&] {
            state = joiner.await(1, error);
            TransportEvent e = listener->service(1);
            if (e.kind == Kind::Receive) listener->send(e.peer, encode(start));
        },
        [&] {
            return state == JoinSession::State::Failed || state == JoinSession::State::Started;
        });
    return state == JoinSession::State::Failed ? error : "started";
}

TEST(JoinSession, RefusesAStartWithFilesOutsideItsFolder) {
    Start good;
    good.machine = 1;
    good.game.card = "sb16";
    good.game.files = {{"players.cfg", roster}};
    good.tunes = {{"tunes\\duel.mod", "M.K."}};
    EXPECT_EQ(joiner_failure(good), "started");
    for (const char *name :
         {"..\\tumblox.cfg", "\\etc\\passwd", "c:x", "a/../../b", "x\\..\\..\\y"}) {
        Start bad = good;
        bad.tunes[0].first = name;
        EXPECT_NE(joiner_failure(bad).find("not a message of ours"), std::string::npos) << name;
    }
}

} // namespace

namespace {

struct QuietHost : pc::Host {
    void present(int, int) override {}
    void poll_input() override {}
    void audio_out(const int16_t *, std::size_t) override {}
};

TEST(HostSession, DropsAJoinerThatFloodsItWithKeys) {
    auto listener = listen(0, 4, {});
    const uint16_t port = listener->port();
    HostSession host(std::move(listener), 20);
    auto link = connect("127.0.0.1", port, {});
    std::optional<Start> start;
    bool gone = false;
    const auto serve = [&] {
        host.gather(roster, 1);
        for (TransportEvent e = link->service(1); e.kind != Kind::None; e = link->service(0)) {
            if (e.kind == Kind::Connect)
                link->send(0, encode(Hello{release_version, false, {"Ann"}}));
            if (e.kind == Kind::Disconnect) gone = true;
            if (e.kind != Kind::Receive) continue;
            const Decoded d = decode(e.data.data(), e.data.size());
            if (d.message && std::holds_alternative<Start>(*d.message))
                start = std::get<Start>(*d.message);
        }
    };
    ASSERT_TRUE(until(serve, [&] { return host.joined() == 1; }));
    host.start({}, {});
    ASSERT_TRUE(until(serve, [&] { return start.has_value(); }));
    pc::reset();
    QuietHost quiet;
    host.attach(quiet);
    // Presses of the slot's own key, far ahead, more than anyone types.
    Input flood{1'000'000'000, {}};
    for (int i = 0; i < 4000; ++i)
        flood.events.push_back({1'000'000'000 + static_cast<uint64_t>(i),
                                {static_cast<uint8_t>(start->seats[0].keys[0])}});
    for (int n = 0; n < 3; ++n) link->send(0, encode(flood));
    EXPECT_TRUE(until(serve, [&] { return gone; })) << "the flood was let in";
    EXPECT_EQ(host.joined(), 0u);
    host.detach(false);
    pc::reset();
}

} // namespace
