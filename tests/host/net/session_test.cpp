// What a host refuses from a joiner, and what a joiner refuses from a
// host, before any game starts: each side says why, and nothing a peer
// wrote reaches a terminal as it came. How long each waits for the other.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "frontend/release.h"
#include "host/common/printable.h"
#include "host/net/enet_transport.h"
#include "host/net/host_session.h"
#include "host/net/join_session.h"
#include "loopback.h"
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
        {"a name that clears the screen", roster,
         encode(Hello{release_version, false, {"\x1b[2JAnn"}}),
         "players '\\x1b[2JAnn' not printable"},
        {"a release of two lines", roster, encode(Hello{"1.0\nbad", false, {"Ann"}}),
         "release '1.0\\x0abad' not printable"},
        // The host's own roster may name anyone: its lobby is sent printable.
        {"a host's player of a strange name", std::string(roster) + "PLAYER 1\nNAME \x1b[1mBo\n",
         encode(Hello{release_version, false, {"Ann"}}), "lobby"},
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

// What a joiner keeps in its replay's header comes from the start: a card
// it has a model of, a BLASTER of one line.
TEST(JoinSession, RefusesAStartItCouldNotKeepInItsReplay) {
    Start good;
    good.machine = 1;
    good.game.card = "sb2";
    good.game.blaster = "A220 I7 D1";
    EXPECT_EQ(joiner_failure(good), "started");
    Start card = good;
    card.game.card = "gus";
    EXPECT_NE(joiner_failure(card).find("card 'gus' unknown"), std::string::npos);
    Start blaster = good;
    blaster.game.blaster = "A220\n# keyboard game";
    EXPECT_NE(joiner_failure(blaster).find("blaster 'A220\\x0a# keyboard game' not printable"),
              std::string::npos);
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

namespace {

const Hello you{release_version, false, {"You"}};
const std::vector<std::array<uint16_t, 8>> your_keys = {
    {0x63, 0x64, 0x65, 0x39, 0x2C, 0x62, 0x2F, 0x1E}};

// A joiner over a network in memory whose host answers its hello with
// `answer` and then only keeps the link: the joiner's state after `steps`
// waits of `step_ms`, and its error.
struct Answered {
    JoinSession::State state;
    std::string error;
    uint64_t at_ms; // the network's clock when it failed or the steps ran out
};
Answered answered(const Message &answer, std::optional<std::chrono::seconds> limit, int steps,
                  uint32_t step_ms = 1) {
    Loopback network;
    auto host = network.host();
    JoinSession joiner(network.join(), you, your_keys, limit);
    Answered out{JoinSession::State::Connecting, "", 0};
    for (int i = 0; i < steps && out.state != JoinSession::State::Failed; ++i) {
        out.state = joiner.await(step_ms, out.error);
        for (TransportEvent e = host->service(0); e.kind != Kind::None; e = host->service(0))
            if (e.kind == Kind::Receive) host->send(e.peer, encode(answer));
    }
    out.at_ms = network.now_ms();
    return out;
}

TEST(JoinSession, TextFromTheHostReachesNoTerminalAsItCame) {
    const std::vector<Message> hostile = {
        Refuse{"\x1b]0;owned\x07"},
        Notice{"\x1b[2J"},
        End{0, "bye\x1b[2J"},
        Lobby{{"1  \x1b[31mAnn"}, 0},
    };
    for (const Message &m : hostile) {
        testing::internal::CaptureStderr();
        const Answered a = answered(m, std::nullopt, 20);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(a.state, JoinSession::State::Failed) << "kind " << m.index();
        EXPECT_NE(a.error.find("not printable"), std::string::npos) << a.error;
        EXPECT_TRUE(common::printable_ascii(a.error)) << a.error;
        EXPECT_EQ(printed.find('\x1b'), std::string::npos) << "kind " << m.index();
    }
}

TEST(JoinSession, AHeadlessJoinerWaitsForTheStartOnlySoLong) {
    const Lobby lobby{{"1  You  (joined)"}, 0};
    const Answered limited = answered(lobby, gather_limit, 2000, 50);
    EXPECT_EQ(limited.state, JoinSession::State::Failed);
    EXPECT_EQ(limited.error, "the host did not start the game within 60 s");
    EXPECT_GT(limited.at_ms, 60000u);
    EXPECT_LT(limited.at_ms, 60200u);
    // With a window, the player leaves when they will.
    EXPECT_EQ(answered(lobby, std::nullopt, 2000, 50).state, JoinSession::State::Waiting);
}

// A machine linked to a host over a network in memory, played by the test.
struct Caller {
    std::unique_ptr<Transport> link;
    std::vector<TransportEvent> events;
    void serve() {
        for (TransportEvent e = link->service(0); e.kind != Kind::None; e = link->service(0))
            events.push_back(std::move(e));
    }
    bool gone() const {
        return std::any_of(events.begin(), events.end(),
                           [](const TransportEvent &e) { return e.kind == Kind::Disconnect; });
    }
};

TEST(HostSession, LetsGoOfAMachineThatDoesNotSayWhoItIs) {
    Loopback network;
    HostSession host(network.host(), 20);
    Caller mute{network.join(), {}}, ann{network.join(), {}};
    ann.link->send(0, encode(Hello{release_version, false, {"Ann"}}));
    std::optional<uint64_t> gone_at;
    for (int i = 0; i < 20000 && !gone_at; ++i) {
        host.gather(roster, 1);
        mute.serve(); // its link stays up
        ann.serve();
        if (mute.gone()) gone_at = network.now_ms();
    }
    ASSERT_TRUE(gone_at) << "the mute machine kept its place";
    EXPECT_GT(*gone_at, HostSession::hello_limit_ms);
    EXPECT_LT(*gone_at, HostSession::hello_limit_ms + 100);
    const Decoded told = decode(mute.events.at(1).data.data(), mute.events.at(1).data.size());
    ASSERT_TRUE(told.message) << told.error;
    EXPECT_EQ(std::get<Refuse>(*told.message).reason, "no hello within 5 s");
    EXPECT_FALSE(ann.gone());
    EXPECT_EQ(host.joined(), 1u);
}

TEST(HostSession, KeepsNoRecordOfMachinesGone) {
    Loopback network;
    HostSession host(network.host(), 20);
    testing::internal::CaptureStderr(); // who joined and who was refused, thousands of times
    // Watchers, players, machines refused and machines that only link.
    for (int i = 0; i < 5000; ++i) {
        Caller caller{network.join(), {}};
        host.gather(roster, 0);
        if (i % 2) caller.link->send(0, encode(Hello{release_version, true, {}}));
        if (i % 5 == 0) caller.link->send(0, encode(Hello{release_version, false, {"Ann"}}));
        if (i % 3 == 0) caller.link->send(0, {1, 2, 3});
        host.gather(roster, 0);
    }
    host.gather(roster, 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(host.joined(), 0u);
    EXPECT_EQ(host.records(), 0u);
}

} // namespace
