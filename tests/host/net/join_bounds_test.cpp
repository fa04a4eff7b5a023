// A joiner's bounds on the host's frames, with a host of the test's own
// over a network in memory: a host that sends more keys a virtual second
// than the stream carries, keys out of order, or keys and horizons past
// the joiner's own horizon ends the joiner's run with why; frames within
// the bounds are played.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "frontend/release.h"
#include "host/common/key_pump.h"
#include "host/net/join_session.h"
#include "host/net/key_budget.h"
#include "loopback.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace {

using namespace net;
using Kind = TransportEvent::Kind;

constexpr uint64_t far_ms = 1'000'000'000;
const std::vector<uint8_t> key = {0x39};
constexpr std::array<uint16_t, 8> seat_keys = {0x39, 0x1C, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};

// `count` events at `ms`, in frames of at most max_events, all but the
// last without a horizon beyond what is known.
std::vector<Frame> burst(uint64_t ms, std::size_t count, uint64_t horizon_ms) {
    return split_frame({horizon_ms, std::vector<KeyEvent>(count, KeyEvent{ms, key})}, 0);
}

// The test's host: it starts the joiner, sends `frames`, and then moves
// the stream on to each horizon the joiner reports, with no keys.
class HostileHost : public pc::Host {
  public:
    explicit HostileHost(std::unique_ptr<Transport> end) : end_(std::move(end)) {}

    void serve() {
        for (TransportEvent e = end_->service(0); e.kind != Kind::None; e = end_->service(0)) {
            if (e.kind != Kind::Receive) continue;
            const Decoded d = decode(e.data.data(), e.data.size());
            ASSERT_TRUE(d.message) << d.error;
            if (std::holds_alternative<Hello>(*d.message)) {
                Start start;
                start.machine = 1;
                start.delay_ms = 20;
                start.seats = {Seat{0, seat_keys}};
                send(start);
            }
            if (const auto *in = std::get_if<Input>(&*d.message)) send(Frame{in->horizon_ms, {}});
        }
    }
    void send(const Message &m) { end_->send(1, encode(m)); }

    void present(int, int) override {}
    void poll_input() override { serve(); }
    void audio_out(const int16_t *, std::size_t) override {}

  private:
    std::unique_ptr<Transport> end_;
};

TEST(JoinSession, RefusesAHostWhoseFramesBreakTheStreamsBounds) {
    const std::size_t most = stream_events_per_second;
    std::vector<Frame> at_most = burst(1500, most, 2000);
    std::vector<Frame> one_more = burst(1500, most + 1, 2000);
    struct Case {
        const char *what;
        bool watcher;
        std::vector<Frame> frames;
        std::string refusal; // a part of the joiner's message; empty: it plays on
    };
    const std::vector<Case> cases = {
        {"as many keys as a second carries", true, at_most, ""},
        {"one more", true, one_more, "more than " + std::to_string(most) + " key events"},
        {"two full frames", true, burst(1500, 2 * max_events, 2000), "more than"},
        {"keys before what was known", true, {{500, {}}, {600, {{400, key}}}}, "keys before"},
        {"keys within the player's horizon", false, {{20, {{19, key}}}}, ""},
        {"keys at the player's horizon", false, {{20, {{20, key}}}}, "keys past"},
        {"a horizon past the player's", false, {{far_ms, {}}}, "a horizon past"},
    };
    for (const Case &c : cases) {
        Loopback network;
        HostileHost host(network.host());
        Hello hello{release_version, c.watcher, {}};
        if (!c.watcher) hello.players = {"Ann"};
        JoinSession joiner(network.join(), hello, {seat_keys});
        std::string error;
        for (int i = 0; i < 10 && joiner.await(0, error) != JoinSession::State::Started; ++i)
            host.serve();
        ASSERT_EQ(joiner.await(0, error), JoinSession::State::Started) << c.what;
        pc::reset();
        joiner.attach(host);
        for (const Frame &f : c.frames) host.send(f);
        testing::internal::CaptureStderr();
        bool ended = false;
        try {
            while (common::KeyPump::ms_at(0, pc::now()) < 3000) pc::idle();
        } catch (const pc::Exit &e) {
            ended = e.code == 1;
        }
        const std::string said = testing::internal::GetCapturedStderr();
        const std::vector<KeyEvent> stream = joiner.replay().script.events;
        joiner.detach(false);
        pc::reset();
        EXPECT_LE(stream.size(), most) << c.what;
        if (c.refusal.empty()) {
            EXPECT_FALSE(ended) << c.what << ": " << said;
            std::size_t sent = 0;
            for (const Frame &f : c.frames) sent += f.events.size();
            EXPECT_EQ(stream.size(), sent) << c.what;
        } else {
            EXPECT_TRUE(ended) << c.what;
            EXPECT_NE(said.find("the host sent " + c.refusal), std::string::npos)
                << c.what << ": " << said;
        }
    }
}

} // namespace
