// A network game's keys, known a piece at a time and at any moment, reach
// the machine at the very ticks a replay's keys do: the same bytes at the
// same times, and the same machine at the end.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "host/common/key_pump.h"
#include "host/net/stream.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

std::vector<std::pair<uint64_t, uint8_t>> seen; // when each byte came, and the byte

void keyboard_interrupt() {
    seen.push_back({pc::now(), inportb(0x60)});
    outportb(0x20, 0x20);
}

// A program whose pace depends on what it was typed: after each key, as
// many port accesses as the key's low bits say, besides idling.
void program(uint64_t ticks) {
    seen.clear();
    setvect(9, keyboard_interrupt);
    while (pc::now() < ticks) {
        pc::idle();
        const int work = seen.empty() ? 0 : seen.back().second % 8 * 37;
        for (int i = 0; i < work; ++i) inportb(0x80);
    }
}

common::Script random_script(uint32_t seed) {
    std::mt19937 gen(seed);
    common::Script s;
    uint64_t ms = 0;
    for (int i = 0; i < 300; ++i) {
        ms += gen() % 4; // equal times, and neighbours whose ticks meet the keyboard's own
        s.events.push_back({ms, {static_cast<uint8_t>(2 + gen() % 80)}});
    }
    return s;
}

struct Outcome {
    std::vector<std::pair<uint64_t, uint8_t>> seen;
    uint64_t hash;
};

Outcome replayed(const common::Script &script, uint64_t ticks) {
    pc::reset();
    common::KeyPump feeder(pc::now());
    feeder.add(script.events);
    program(ticks);
    return {seen, pc::state_hash()};
}

// The stream learns the script in pieces: each wait brings the events up
// to a new horizon a random stretch ahead, sometimes several stretches.
const common::Script *known = nullptr;
std::size_t told = 0;
uint64_t told_ms = 0;
std::mt19937 pieces;
net::Stream *stream = nullptr;
int waits = 0;

void bring_more() {
    ++waits;
    for (int n = 1 + pieces() % 3; n > 0; --n) {
        told_ms += 1 + pieces() % 40;
        std::vector<common::KeyEvent> batch;
        for (; told < known->events.size() && known->events[told].ms < told_ms; ++told)
            batch.push_back(known->events[told]);
        stream->add(batch, told_ms);
    }
}

Outcome streamed(const common::Script &script, uint64_t ticks, uint32_t seed) {
    pc::reset();
    known = &script;
    told = 0;
    told_ms = 0;
    pieces.seed(seed);
    waits = 0;
    net::Stream s(pc::now(), bring_more);
    stream = &s;
    program(ticks);
    return {seen, pc::state_hash()};
}

TEST(Stream, KeysKnownInPiecesLandAsAReplaysDo) {
    const uint64_t ticks = 4 * pc::pit_hz;
    for (uint32_t seed : {1u, 2u, 3u}) {
        const common::Script script = random_script(seed);
        const Outcome replay = replayed(script, ticks);
        ASSERT_GE(replay.seen.size(), script.events.size()); // and the repeats
        const Outcome net = streamed(script, ticks, seed * 7);
        EXPECT_GT(waits, 50) << "the gate never closed";
        EXPECT_EQ(net.seen, replay.seen) << "seed " << seed;
        EXPECT_EQ(net.hash, replay.hash) << "seed " << seed;
    }
    pc::reset();
}

TEST(Stream, TimeStopsAtTheHorizonUntilMoreIsKnown) {
    pc::reset();
    static uint64_t stopped_at = 0;
    static net::Stream *s = nullptr;
    net::Stream stream(pc::now(), [] {
        stopped_at = pc::now();
        s->add({}, 1000); // then nothing is missing for a second
    });
    s = &stream;
    stream.add({}, 100);
    while (pc::now() < pc::pit_hz / 2) pc::idle();
    // Stopped short of the 100th millisecond by the look-ahead, not past it.
    const uint64_t horizon = common::KeyPump::tick_of(0, 100);
    EXPECT_LE(stopped_at, horizon - pc::input_lookahead + pc::idle_quantum);
    EXPECT_GE(stopped_at, horizon - pc::input_lookahead);
    stream.complete();
    while (pc::now() < 2 * pc::pit_hz) pc::idle(); // free past the last horizon
    pc::reset();
}

} // namespace
