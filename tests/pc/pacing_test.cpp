// Pacing of virtual time, the host's service and determinism.
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "pc/audio.h"
#include "pc/host.h"
#include "pc/vga.h"

namespace {

using namespace std::chrono;

// A host with a clock the test moves by hand.
struct FakeHost : pc::Host {
    Clock::time_point wall = Clock::time_point{} + hours(1);
    nanoseconds slept{0};
    int sleeps = 0;
    int polls = 0;
    std::vector<std::pair<int, int>> presents;
    std::vector<int16_t> audio;

    void present(int y1, int y2) override { presents.emplace_back(y1, y2); }
    void poll_input() override { ++polls; }
    void audio_out(const int16_t *samples, std::size_t count) override {
        audio.insert(audio.end(), samples, samples + count);
    }
    Clock::time_point wall_now() override { return wall; }
    void sleep_until(Clock::time_point when) override {
        if (when <= wall) return;
        slept += when - wall;
        ++sleeps;
        wall = when;
    }
};

std::vector<uint64_t> tick_times;
void record_tick() {
    tick_times.push_back(pc::now());
    outportb(0x20, 0x20);
}

class Pacing : public Machine {
  protected:
    FakeHost host;
    void SetUp() override {
        Machine::SetUp();
        tick_times.clear();
        pc::set_host(&host);
    }
};

TEST_F(Pacing, FreeRunningNeverSleeps) {
    run_for(pc::pit_hz);
    EXPECT_EQ(host.sleeps, 0);
    EXPECT_EQ(host.polls, 71); // at set_host, then 70 a second
}

TEST_F(Pacing, RealTimeSleepsWhileAhead) {
    pc::set_pacing(pc::Pacing::RealTime);
    auto start = host.wall;
    run_for(pc::pit_hz / 10);
    EXPECT_NEAR(duration<double>(host.wall - start).count(), 0.1, 0.002);
    EXPECT_GE(host.sleeps, 50); // a busy loop gives its time away in small sleeps
}

TEST_F(Pacing, RealTimeCatchesUpEventByEvent) {
    setvect(8, record_tick);
    outportb(0x43, 0x36);
    outportb(0x40, 1181 & 0xFF);
    outportb(0x40, 1181 >> 8);
    pc::set_pacing(pc::Pacing::RealTime);
    host.wall += milliseconds(10);
    uint64_t before = pc::now();
    inportb(0x80); // one late yield
    EXPECT_NEAR(static_cast<double>(pc::now() - before), pc::pit_hz / 100.0, 30);
    ASSERT_GE(tick_times.size(), 9u);
    for (size_t i = 1; i < tick_times.size(); ++i)
        EXPECT_EQ(tick_times[i] - tick_times[i - 1], 1181u); // each at its own time
    EXPECT_EQ(host.sleeps, 0);
}

TEST_F(Pacing, SteadySleepsWhileAheadButNeverSkipsAhead) {
    pc::set_pacing(pc::Pacing::Steady);
    auto start = host.wall;
    run_for(pc::pit_hz / 10);
    EXPECT_NEAR(duration<double>(host.wall - start).count(), 0.1, 0.002);
    host.wall += milliseconds(10);
    const int sleeps = host.sleeps;
    const uint64_t before = pc::now();
    // Two virtual milliseconds of port accesses, wall clock checks among
    // them: time moves by their own cost only, and nothing sleeps.
    for (uint32_t i = 0; i < pc::pit_hz / 500; ++i) inportb(0x80);
    EXPECT_EQ(pc::now() - before, pc::pit_hz / 500);
    EXPECT_EQ(host.sleeps, sleeps);
}

FakeHost *slow_host;
// A routine that takes 10 ms of wall time.
void slow_routine() {
    slow_host->wall += milliseconds(10);
    inportb(0x80);
    outportb(0x20, 0x20);
}

TEST_F(Pacing, RealTimeCatchUpWaitsForTheForeground) {
    setvect(8, record_tick);
    outportb(0x43, 0x36);
    outportb(0x40, 1181 & 0xFF);
    outportb(0x40, 1181 >> 8);
    slow_host = &host;
    setvect(0x0B, slow_routine);
    outportb(0x21, inportb(0x21) & ~0x08);
    pc::set_pacing(pc::Pacing::RealTime);
    pc::raise_irq(3);
    inportb(0x80);                                // the slow routine runs here
    for (int i = 0; i < 2000; ++i) inportb(0x80); // the foreground catches up
    ASSERT_GE(tick_times.size(), 9u);
    for (size_t i = 1; i < tick_times.size(); ++i)
        EXPECT_EQ(tick_times[i] - tick_times[i - 1], 1181u);
}

TEST_F(Pacing, RealTimeDoesNotReplayAStall) {
    pc::set_pacing(pc::Pacing::RealTime);
    inportb(0x80);
    host.wall += seconds(5);
    inportb(0x80);
    EXPECT_LT(pc::now(), pc::pit_hz / 2);
}

TEST_F(Pacing, PresentsOnlyChangedRows) {
    pc::vga_set_mode(pc::VideoMode::Svga800);
    run_for(pc::pit_hz / 10);
    ASSERT_EQ(host.presents.size(), 1u);
    EXPECT_EQ(host.presents[0], std::make_pair(0, 599));
    pc::vga_touch(100, 120);
    run_for(pc::pit_hz / 10);
    ASSERT_EQ(host.presents.size(), 2u);
    EXPECT_EQ(host.presents[1], std::make_pair(100, 120));
}

TEST_F(Pacing, RealTimePresentsTheMomentTheProgramWaits) {
    pc::vga_set_mode(pc::VideoMode::Svga800);
    run_for(pc::pit_hz / 100); // the service at set_host has come and gone
    host.presents.clear();
    pc::set_pacing(pc::Pacing::RealTime);
    pc::vga_touch(40, 50);
    run_for(pc::pit_hz / 500); // 2 ms waiting, well before the next service
    ASSERT_EQ(host.presents.size(), 1u);
    EXPECT_EQ(host.presents[0], std::make_pair(40, 50));
    run_for(pc::pit_hz / 10); // nothing drawn since: nothing more to show
    EXPECT_EQ(host.presents.size(), 1u);
}

TEST_F(Pacing, FreeRunningPresentsOnTheServiceOnly) {
    pc::vga_set_mode(pc::VideoMode::Svga800);
    run_for(pc::pit_hz / 100);
    host.presents.clear();
    pc::vga_touch(40, 50);
    run_for(pc::pit_hz / 500);
    EXPECT_EQ(host.presents.size(), 0u);
    run_for(pc::pit_hz / 70);
    EXPECT_EQ(host.presents.size(), 1u);
}

TEST_F(Pacing, SpeakerToneReachesTheAudioOut) {
    sound(1000);
    run_for(pc::pit_hz);
    nosound();
    run_for(pc::pit_hz / 2);
    ASSERT_NEAR(static_cast<double>(host.audio.size()), pc::audio_rate() * 1.5, 1000);
    int changes = 0;
    for (size_t i = 1; i < pc::audio_rate(); ++i)
        changes += (host.audio[i] > 0) != (host.audio[i - 1] > 0);
    EXPECT_NEAR(changes, 2000, 4);
    for (size_t i = pc::audio_rate() + 100; i < host.audio.size(); ++i) ASSERT_EQ(host.audio[i], 0);
}

// A workload with timer, keyboard and device events; its trace must be the
// same in every free-running run.
std::string trace;
void trace_timer() {
    trace += "T" + std::to_string(pc::now()) + " ";
    outportb(0x20, 0x20);
}
void trace_key() {
    trace += "K" + std::to_string(inportb(0x60)) + "@" + std::to_string(pc::now()) + " ";
    outportb(0x20, 0x20);
}

std::string workload() {
    pc::reset();
    trace.clear();
    setvect(8, trace_timer);
    setvect(9, trace_key);
    outportb(0x43, 0x36);
    outportb(0x40, 1181 & 0xFF);
    outportb(0x40, 1181 >> 8);
    pc::schedule(pc::pit_hz / 7, [] {
        pc::feed_keyboard(0x1E);
        pc::feed_keyboard(0x9E);
    });
    pc::schedule(pc::pit_hz / 3, [] { pc::feed_keyboard(0x39); }); // held: repeats
    for (int i = 0; i < 2000; ++i) {
        disable();
        for (int j = 0; j < i % 17; ++j) inportb(0x3DA);
        enable();
        pc::idle();
    }
    return trace;
}

TEST(Determinism, SameWorkloadSameTrace) {
    std::string first = workload();
    EXPECT_GT(first.size(), 1000u);
    EXPECT_NE(first.find("K57"), std::string::npos);
    EXPECT_EQ(workload(), first);
    pc::reset();
}

// The input gate (network play): a wait there is not time to catch up on,
// and the clock's skew sets the pace against the wall clock.
FakeHost *gated = nullptr;
void wait_a_while() {
    gated->wall += milliseconds(50); // the keys take 50 ms to come
    pc::set_input_horizon(UINT64_MAX - 1);
}

TEST_F(Pacing, SteadyPacingDoesNotRaceAfterAWaitAtTheGate) {
    pc::set_pacing(pc::Pacing::Steady);
    gated = &host;
    pc::set_input_horizon(pc::now() + pc::pit_hz / 100); // 10 ms of keys known
    pc::set_input_gate(wait_a_while);
    const auto start = host.wall;
    run_for(pc::pit_hz / 10);
    // 100 ms of virtual time took 50 ms of waiting and 100 ms of sleeping in
    // step, not 50 ms of racing to make the wait up.
    EXPECT_NEAR(duration<double>(host.wall - start).count(), 0.150, 0.002);
    pc::set_input_gate(nullptr);
}

TEST_F(Pacing, SkewSetsThePaceAgainstTheWallClock) {
    for (int32_t skew : {-20000, 0, 20000}) {
        pc::set_pacing(pc::Pacing::RealTime);
        pc::set_pace_skew(skew);
        const auto start = host.wall;
        run_for(pc::pit_hz);
        EXPECT_NEAR(duration<double>(host.wall - start).count(), 1e6 / (1e6 + skew), 0.002)
            << skew << " ppm";
    }
    pc::set_pace_skew(0);
}

} // namespace
