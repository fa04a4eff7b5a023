// The host's session over a network in memory, with joiners played by the
// test: the machine runs no further than every joiner's keys are known,
// every machine gets the keys in one order; a joiner that falls silent,
// sends no keys, or sends more keys or digests than a machine can is let
// go or not heeded while the game goes on, and so is one whose machine
// goes out of step with the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frontend/release.h"
#include "host/common/key_pump.h"
#include "host/net/host_session.h"
#include "host/net/key_budget.h"
#include "loopback.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace {

using namespace net;
using Kind = TransportEvent::Kind;

const char *roster = "PLAYER 0\nNAME You\nCONTROLTYPE H\nKEYS 63 64 65 39 2C 62 2F 1E\n";
constexpr uint32_t delay_ms = 20;
constexpr uint64_t far_ms = 1'000'000'000;

// A joiner as the host sees it: a hello once linked, the start, the
// stream's frames and the notices.
struct Joiner {
    Joiner(const char *n, std::unique_ptr<Transport> l) : name(n), link(std::move(l)) {}
    std::string name;
    std::unique_ptr<Transport> link;
    bool silent = false; // no longer serves its end
    std::optional<Start> start;
    std::vector<KeyEvent> stream;
    std::size_t largest_frame = 0; // events
    std::vector<std::string> notices;
    std::vector<End> ends;

    void serve() {
        if (silent) return;
        for (TransportEvent e = link->service(0); e.kind != Kind::None; e = link->service(0)) {
            if (e.kind == Kind::Connect) send(Hello{release_version, false, {name}});
            if (e.kind != Kind::Receive) continue;
            const Decoded d = decode(e.data.data(), e.data.size());
            ASSERT_TRUE(d.message) << d.error;
            if (const auto *s = std::get_if<Start>(&*d.message)) start = *s;
            if (const auto *f = std::get_if<Frame>(&*d.message)) {
                stream.insert(stream.end(), f->events.begin(), f->events.end());
                largest_frame = std::max(largest_frame, f->events.size());
            }
            if (const auto *n = std::get_if<Notice>(&*d.message)) notices.push_back(n->text);
            if (const auto *end = std::get_if<End>(&*d.message)) ends.push_back(*end);
        }
    }
    void send(const Message &m) { link->send(0, encode(m)); }
    // A press or release of the first key of its seat.
    std::vector<uint8_t> key(bool pressed) const {
        const uint8_t code = static_cast<uint8_t>(start->seats[0].keys[0]);
        return {static_cast<uint8_t>(pressed ? code : code | 0x80)};
    }
    // `count` presses and releases of that key from `ms` on, `per_ms` at
    // each millisecond.
    std::vector<KeyEvent> taps(uint64_t ms, std::size_t count, std::size_t per_ms) const {
        std::vector<KeyEvent> out;
        for (std::size_t i = 0; i < count; ++i) out.push_back({ms + i / per_ms, key(i % 2 == 0)});
        return out;
    }
};

// The most events of `stream` in one virtual second.
std::size_t busiest_second(const std::vector<KeyEvent> &stream) {
    std::map<uint64_t, std::size_t> seconds;
    std::size_t most = 0;
    for (const KeyEvent &e : stream) most = std::max(most, ++seconds[e.ms / 1000]);
    return most;
}

// A host with joiners Ann and Bob, its machine running a program that
// only idles. The test's own host under the session serves the joiners
// each frame and whenever the session waits for keys.
class Lockstep : public ::testing::Test, public pc::Host {
  protected:
    explicit Lockstep(uint32_t delay = delay_ms) : session_(network_.host(), delay) {
        for (const char *name : {"Ann", "Bob"}) joiners_.emplace_back(name, network_.join());
    }

    void SetUp() override {
        for (int i = 0; i < 100 && session_.joined() < joiners_.size(); ++i) {
            session_.gather(roster, 1);
            serve_joiners();
        }
        ASSERT_EQ(session_.joined(), joiners_.size());
        session_.start({}, {});
        serve_joiners();
        for (const Joiner &j : joiners_) ASSERT_TRUE(j.start) << j.name;
        pc::reset();
        session_.attach(*this);
    }

    void TearDown() override {
        if (!detached_) session_.detach(true);
        pc::reset();
    }
    void detach(bool finished) {
        session_.detach(finished);
        detached_ = true;
    }

    void serve_joiners() {
        for (Joiner &j : joiners_) j.serve();
    }

    // Runs the machine to virtual millisecond `ms`.
    void run_to(uint64_t ms) {
        while (common::KeyPump::ms_at(0, pc::now()) < ms) pc::idle();
    }
    uint64_t now_ms() const { return common::KeyPump::ms_at(0, pc::now()); }
    std::vector<KeyEvent> host_stream() const { return session_.replay().script.events; }

    void present(int, int) override {}
    void poll_input() override {
        serve_joiners();
        if (each_frame_) each_frame_();
    }
    void audio_out(const int16_t *, std::size_t) override {}

    Loopback network_;
    HostSession session_;
    std::vector<Joiner> joiners_;
    std::function<void()> each_frame_;
    bool detached_ = false;
};

TEST_F(Lockstep, TheMachineWaitsForEveryJoinersKeys) {
    Joiner &ann = joiners_[0], &bob = joiners_[1];
    ann.send(Input{far_ms, {}});
    bob.send(Input{300, {}});
    // Bob says more only after the host has served him a while.
    int served = 0;
    std::optional<uint64_t> told_at; // the tick
    each_frame_ = [&] {
        if (now_ms() < 250 || told_at || ++served < 200) return;
        told_at = pc::now();
        bob.send(Input{far_ms, {{400, bob.key(true)}}});
    };
    run_to(1000);
    ASSERT_TRUE(told_at);
    EXPECT_LT(*told_at, common::KeyPump::tick_of(0, 300)) << "the machine ran past Bob's keys";
    EXPECT_GT(session_.waits(), 0u);
    const std::vector<KeyEvent> expected = {{400, bob.key(true)}};
    EXPECT_EQ(host_stream(), expected) << "Bob's key did not come in";
}

TEST_F(Lockstep, EveryMachineGetsTheKeysInOneOrder) {
    Joiner &ann = joiners_[0], &bob = joiners_[1];
    // Ann's keys come first but are typed later than Bob's first; the
    // host types its own while the machine waits.
    ann.send(Input{200, {{150, ann.key(true)}, {150, ann.key(false)}}});
    bob.send(Input{200, {{120, bob.key(true)}}});
    std::optional<KeyEvent> own;
    each_frame_ = [&] {
        if (now_ms() < 125 || own) return;
        own = KeyEvent{now_ms() + delay_ms, {0x01}};
        session_.type(own->bytes.data(), own->bytes.size());
        ann.send(Input{far_ms, {}});
        bob.send(Input{far_ms, {{300, bob.key(false)}}});
    };
    run_to(600);
    serve_joiners();
    ASSERT_TRUE(own);
    std::vector<KeyEvent> stream = host_stream();
    EXPECT_TRUE(std::is_sorted(stream.begin(), stream.end(),
                               [](const KeyEvent &a, const KeyEvent &b) { return a.ms < b.ms; }));
    // Each machine's keys in the order it typed them, Ann's press first.
    const auto at = [&](const KeyEvent &e) { return std::find(stream.begin(), stream.end(), e); };
    EXPECT_LT(at({150, ann.key(true)}), at({150, ann.key(false)}));
    EXPECT_LT(at({120, bob.key(true)}), at({300, bob.key(false)}));
    EXPECT_NE(at(*own), stream.end());
    EXPECT_EQ(stream.size(), 5u);
    EXPECT_EQ(ann.stream, stream);
    EXPECT_EQ(bob.stream, stream);
}

TEST_F(Lockstep, ASilentJoinerIsLetGoAndItsKeysReleased) {
    Joiner &ann = joiners_[0], &bob = joiners_[1];
    ann.send(Input{far_ms, {}});
    bob.send(Input{500, {{100, bob.key(true)}}});
    each_frame_ = [&] { bob.silent = now_ms() >= 200; };
    run_to(2000);
    serve_joiners();
    EXPECT_EQ(session_.joined(), 1u);
    ASSERT_EQ(ann.notices.size(), 1u);
    EXPECT_EQ(ann.notices[0], "Bob left the game");
    // Bob's key is let go where the stream stood when he was dropped.
    const std::vector<KeyEvent> stream = host_stream();
    ASSERT_EQ(stream.size(), 2u);
    EXPECT_EQ(stream[0], (KeyEvent{100, bob.key(true)}));
    EXPECT_EQ(stream[1].bytes, bob.key(false));
    EXPECT_EQ(stream[1].ms, 500u);
}

// Ann floods the host with her own key; Bob plays on. She is let go
// once she passes what one machine may send in a virtual second, and the
// stream every machine gets stays within it, in frames Bob can read.
void expect_flood_let_go(HostSession &session, Joiner &ann, Joiner &bob,
                         const std::vector<KeyEvent> &stream) {
    EXPECT_EQ(session.joined(), 1u) << "the flood was let in";
    EXPECT_NE(std::find(bob.notices.begin(), bob.notices.end(),
                        "Ann sent more keys than anyone can type"),
              bob.notices.end());
    EXPECT_LE(busiest_second(stream), machine_events_per_second + 1); // and her release
    EXPECT_LE(bob.largest_frame, max_events);
    EXPECT_TRUE(bob.stream == stream);
    const auto hers = std::count_if(stream.begin(), stream.end(), [&](const KeyEvent &e) {
        return e.bytes == ann.key(true) || e.bytes == ann.key(false);
    });
    EXPECT_GE(hers, machine_events_per_second) << "she was let go short of the bound";
}

TEST_F(Lockstep, AJoinerSendingTwoFullInputsIsLetGo) {
    Joiner &ann = joiners_[0], &bob = joiners_[1];
    bob.send(Input{far_ms, {}});
    for (int n = 0; n < 2; ++n) ann.send(Input{far_ms, ann.taps(100, max_events, max_events)});
    run_to(2000);
    serve_joiners();
    expect_flood_let_go(session_, ann, bob, host_stream());
}

TEST_F(Lockstep, AJoinerSendingKeysEvery20MsIsLetGo) {
    Joiner &ann = joiners_[0], &bob = joiners_[1];
    bob.send(Input{far_ms, {}});
    uint64_t next_ms = 0;
    each_frame_ = [&] {
        if (now_ms() < next_ms) return;
        ann.send(Input{now_ms() + delay_ms + 20, ann.taps(now_ms() + delay_ms, 500, 25)});
        next_ms = now_ms() + 20;
    };
    run_to(3000);
    serve_joiners();
    expect_flood_let_go(session_, ann, bob, host_stream());
}

// The host's own keys keep the bound too: typed faster, the rest are
// left out of the stream, and no joiner is let go for them.
TEST_F(Lockstep, TheHostsOwnKeysPastTheBoundAreLeftOut) {
    for (Joiner &j : joiners_) j.send(Input{far_ms, {}});
    bool typed = false;
    each_frame_ = [&] {
        if (typed || now_ms() < 100) return;
        typed = true;
        for (std::size_t i = 0; i <= machine_events_per_second; ++i) {
            const uint8_t esc = i % 2 ? 0x81 : 0x01;
            session_.type(&esc, 1);
        }
    };
    run_to(2000);
    serve_joiners();
    EXPECT_EQ(session_.joined(), 2u);
    EXPECT_EQ(host_stream().size(), machine_events_per_second);
    EXPECT_TRUE(joiners_[0].stream == host_stream());
}

// With an input delay of seconds, Ann and Bob send as many keys as a
// machine may in each of them: the stream's first step then holds more
// events than a frame does, and goes out in several.
class LongDelay : public Lockstep {
  protected:
    LongDelay() : Lockstep(3000) {}
};

TEST_F(LongDelay, ManyKeysGoOutInFramesReadersTake) {
    std::vector<KeyEvent> sent;
    for (Joiner &j : joiners_) {
        std::vector<KeyEvent> keys;
        for (uint64_t second = 0; second < 3; ++second) {
            const std::vector<KeyEvent> one =
                j.taps(second * 1000, machine_events_per_second, machine_events_per_second / 10);
            keys.insert(keys.end(), one.begin(), one.end());
        }
        j.send(Input{far_ms, keys});
        sent.insert(sent.end(), keys.begin(), keys.end());
    }
    std::stable_sort(sent.begin(), sent.end(),
                     [](const KeyEvent &a, const KeyEvent &b) { return a.ms < b.ms; });
    run_to(4000);
    serve_joiners();
    EXPECT_EQ(session_.joined(), 2u) << "keys within the bound were refused";
    EXPECT_TRUE(host_stream() == sent);
    for (const Joiner &j : joiners_) {
        EXPECT_TRUE(j.stream == sent) << j.name;
        EXPECT_LE(j.largest_frame, max_events) << j.name;
    }
}

// Digests of seconds no machine can have reached yet, and one second's
// over and over, are not kept: only each joiner's first of second 1,
// which the stream has passed (the host hashes it at the next frame).
TEST_F(Lockstep, DigestsOnlyOfSecondsReachedAreKept) {
    Joiner &ann = joiners_[0], &bob = joiners_[1];
    ann.send(Input{far_ms, {}});
    bob.send(Input{far_ms, {}});
    run_to(995);
    for (uint32_t second = 1; second < 5000; ++second) ann.send(Digest{second, second});
    for (int n = 0; n < 5000; ++n) bob.send(Digest{1, 1});
    session_.gather("", 0); // serves the network
    EXPECT_EQ(session_.held_digests(), 2u);
}

TEST_F(Lockstep, AJoinerThatSendsNoKeysIsLetGoWhenTheWaitGivesUp) {
    Joiner &ann = joiners_[0], &bob = joiners_[1];
    ann.send(Input{far_ms, {}});
    bob.send(Input{500, {{100, bob.key(true)}}}); // and then nothing, though linked
    EXPECT_NO_THROW(run_to(2000)) << "the game ended for everyone";
    serve_joiners();
    EXPECT_EQ(session_.joined(), 1u);
    EXPECT_GT(network_.now_ms(), 10000u) << "let go before its time";
    ASSERT_EQ(ann.notices.size(), 1u);
    EXPECT_EQ(ann.notices[0], "Bob sent no keys for 10 s");
    const std::vector<KeyEvent> stream = host_stream();
    ASSERT_EQ(stream.size(), 2u);
    EXPECT_EQ(stream[1], (KeyEvent{500, bob.key(false)}));
}

// Each joiner reports the hash of every virtual second its machine had;
// `wrong` says whose differ from the host's at second 2.
class OutOfStep : public Lockstep {
  protected:
    // Each joiner hashes every second, wrong at second 2 where `wrong` says;
    // with `again`, it sends its earlier seconds once more at every frame.
    void play(const std::vector<bool> &wrong, bool again = false) {
        for (Joiner &j : joiners_) j.send(Input{far_ms, {}});
        uint32_t second = 1;
        each_frame_ = [&, wrong, again] {
            if (again)
                for (uint32_t before = 1; before < second; ++before)
                    for (Joiner &j : joiners_) j.send(Digest{before, 0});
            if (now_ms() < second * 1000) return;
            // The program idles: the hash is the host's while the frame lasts.
            const uint64_t hash = pc::state_hash();
            for (std::size_t i = 0; i < joiners_.size(); ++i)
                joiners_[i].send(Digest{second, hash ^ (second == 2 && wrong[i])});
            ++second;
        };
        try {
            run_to(4000);
        } catch (const pc::Exit &e) {
            exit_ = e.code;
        }
        each_frame_ = nullptr;
        serve_joiners();
    }
    std::optional<int> exit_;
};

TEST_F(OutOfStep, AMachineApartFromTheOthersIsLetGo) {
    Joiner &ann = joiners_[0], &bob = joiners_[1];
    play({false, true});
    EXPECT_FALSE(exit_) << "the game ended for everyone";
    EXPECT_EQ(session_.joined(), 1u);
    EXPECT_EQ(ann.notices, std::vector<std::string>{"Bob went out of step at virtual second 2"});
    EXPECT_TRUE(ann.ends.empty());
    // Bob is told why his game ends.
    ASSERT_EQ(bob.ends.size(), 1u);
    EXPECT_NE(bob.ends[0].reason.find("out of step at virtual second 2"), std::string::npos);
}

// A second once compared is not held again, nor does a hash sent late
// for it part a machine from the others.
TEST_F(OutOfStep, SecondsComparedAreNotHeldAgain) {
    play({false, false}, true);
    EXPECT_FALSE(exit_) << "a late hash ended the game";
    EXPECT_EQ(session_.joined(), 2u);
    EXPECT_LE(session_.held_digests(), joiners_.size()) << "more than the second in hand";
}

TEST_F(OutOfStep, WhenNoneAgreesWithTheHostTheGameEndsOnceForEveryone) {
    play({true, true});
    ASSERT_EQ(exit_, 1);
    detach(false);
    serve_joiners();
    for (const Joiner &j : joiners_) {
        ASSERT_EQ(j.ends.size(), 1u) << j.name;
        EXPECT_NE(j.ends[0].reason.find("out of step at virtual second 2"), std::string::npos);
        EXPECT_TRUE(j.notices.empty()) << j.name;
    }
}

} // namespace
