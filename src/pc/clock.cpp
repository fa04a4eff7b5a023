// Virtual time, the queue of due device events and the pacing of virtual
// time against the wall clock.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#include "pc/host.h"
#include "pc/internal.h"
#include "pc/machine.h"

namespace pc {
namespace detail {

uint64_t time = 0;
uint64_t attention = 0;
int nesting = 0;

} // namespace detail

using detail::attention;
using detail::host_clock_now;
using detail::host_sleep_until;
using detail::time;

namespace {

struct Event {
    uint64_t when;
    bool input;     // keys run first at their tick, however late they were scheduled
    uint64_t order; // other ties run in the order they were scheduled; the event's id
    std::function<void()> run;
};

Event queue[max_events]; // binary min-heap
int queued = 0;
uint64_t scheduled = 0; // events ever scheduled, across resets: the last one's id

Pacing pacing = Pacing::FreeRunning;

// Real-time pacing: virtual time wall_base_ticks was wall time wall_base.
constexpr uint64_t sync_ticks = pit_hz / 1000; // wall clock read at most every ms
constexpr uint64_t max_lag = pit_hz / 5;       // further behind than this: let it go
uint64_t next_sync = UINT64_MAX;
Host::Clock::time_point wall_base;
uint64_t wall_base_ticks = 0;

// The input gate: time runs only while every key up to input_lookahead
// ticks ahead is known; `horizon` is the first tick not known.
uint64_t horizon = UINT64_MAX;
std::function<void()> gate_wait;

uint64_t gate_due() {
    return horizon == UINT64_MAX ? UINT64_MAX
                                 : horizon - std::min<uint64_t>(horizon, input_lookahead);
}

// Waits at the closed gate. A wait for keys is not time the machine must
// catch up on afterwards: the wall clock's mapping moves on by it.
void wait_at_closed_gate() {
    const Host::Clock::time_point from = detail::host_clock_now();
    while (gate_wait && time >= gate_due()) gate_wait();
    if (pacing != Pacing::FreeRunning) wall_base += detail::host_clock_now() - from;
}

inline void wait_at_gate() {
    if (gate_wait && time >= gate_due()) wait_at_closed_gate();
}

bool before(const Event &a, const Event &b) {
    if (a.when != b.when) return a.when < b.when;
    if (a.input != b.input) return a.input;
    return a.order < b.order;
}

void sift_up(int i) {
    while (i > 0) {
        int parent = (i - 1) / 2;
        if (!before(queue[i], queue[parent])) break;
        std::swap(queue[i], queue[parent]);
        i = parent;
    }
}

void sift_down(int i) {
    for (;;) {
        int least = i;
        for (int c = 2 * i + 1; c <= 2 * i + 2 && c < queued; ++c)
            if (before(queue[c], queue[least])) least = c;
        if (least == i) return;
        std::swap(queue[i], queue[least]);
        i = least;
    }
}

uint64_t next_due() {
    return queued ? queue[0].when : UINT64_MAX;
}

void update_attention() {
    attention = std::min({next_due(), next_sync, gate_due()});
}

constexpr uint64_t ns_per_s = 1000000000;

// Virtual time runs at (1 + skew / 10^6) times the wall clock's pace.
constexpr int64_t ppm = 1000000;
int32_t skew = 0;

uint64_t wall_ticks(Host::Clock::time_point t) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t - wall_base).count();
    const unsigned __int128 n = ns < 0 ? 0 : static_cast<uint64_t>(ns);
    return wall_base_ticks + static_cast<uint64_t>(n * pit_hz * (ppm + skew) / (ns_per_s * ppm));
}

Host::Clock::time_point wall_at(uint64_t ticks) {
    const unsigned __int128 t = ticks - wall_base_ticks;
    const auto ns = static_cast<int64_t>(t * ns_per_s * ppm / (pit_hz * (ppm + skew)));
    return wall_base + std::chrono::nanoseconds(ns);
}

// Levels virtual time with the wall clock: sleeps while ahead; returns the
// virtual time the machine must catch up to (events in order) when behind,
// which in steady pacing is where it stands.
uint64_t pace() {
    next_sync = time + sync_ticks;
    uint64_t wall = wall_ticks(host_clock_now());
    if (time > wall) {
        host_sleep_until(wall_at(time));
        return time;
    }
    if (wall - time > max_lag) { // stalled (debugger, suspend): do not replay it
        detail::wall_rebase();
        return time;
    }
    return pacing == Pacing::Steady ? time : wall;
}

// The due time of the event the clock is running (no_event outside), and
// virtual time when it started.
uint64_t running_event = detail::no_event;
uint64_t running_since = 0;

} // namespace

namespace detail {

uint64_t events_run_through() {
    return running_event != no_event && time == running_since ? running_event - 1 : time;
}

uint64_t audio_horizon() {
    constexpr uint64_t lead = pit_hz / 250; // 4 ms
    if (pacing == Pacing::FreeRunning) return time;
    return std::min(time, wall_ticks(host_clock_now()) + lead);
}

// Pacing is done from the foreground only: a catch-up runs the due events
// one by one from here, delivering each interrupt before the next event,
// while yields inside routines and events just advance.
void service() {
    Nested inside;
    wait_at_gate();
    uint64_t target = time;
    if (nesting == 1 && pacing != Pacing::FreeRunning && time >= next_sync) target = pace();
    for (;;) {
        if (intr && if_flag) deliver();
        if (queued == 0 || queue[0].when > std::max(time, target)) break;
        Event e = std::move(queue[0]);
        queue[0] = std::move(queue[--queued]);
        sift_down(0);
        if (e.when > time) time = e.when;
        update_attention();
        running_event = e.when;
        running_since = time;
        e.run();
    }
    running_event = no_event;
    if (target > time) time = target;
    update_attention();
}

void wall_rebase() {
    wall_base = host_clock_now();
    wall_base_ticks = time;
}

void reset_clock() {
    time = 0;
    std::fill(queue, queue + queued, Event{});
    queued = 0; // ids go on counting: one from before cancels nothing
    pacing = Pacing::FreeRunning;
    next_sync = UINT64_MAX;
    horizon = UINT64_MAX;
    gate_wait = nullptr;
    skew = 0;
    running_event = no_event;
    update_attention();
}

} // namespace detail

uint64_t now() {
    return time;
}

void idle() {
    // The step looks ahead at the next due event: its keys must be known.
    wait_at_gate();
    uint64_t target = std::min({next_due(), time + idle_quantum, detail::card_next_period(time)});
    detail::yield(static_cast<uint32_t>(std::max<uint64_t>(target, time + 1) - time));
}

void set_pace_skew(int32_t parts_per_million) {
    if (pacing != Pacing::FreeRunning) { // the mapping stays continuous
        const Host::Clock::time_point at = host_clock_now();
        wall_base_ticks = wall_ticks(at);
        wall_base = at;
    }
    skew = parts_per_million;
}

void set_pacing(Pacing p) {
    pacing = p;
    if (p != Pacing::FreeRunning) {
        detail::wall_rebase();
        next_sync = time;
    } else {
        next_sync = UINT64_MAX;
    }
    update_attention();
}

namespace {
uint64_t enqueue(uint64_t when, bool input, std::function<void()> run) {
    if (queued == max_events) {
        std::fprintf(stderr, "virtual PC: device event queue overflow\n");
        std::abort();
    }
    queue[queued] = {when, input, ++scheduled, std::move(run)};
    sift_up(queued++);
    update_attention();
    return scheduled;
}
} // namespace

EventId schedule(uint64_t when, std::function<void()> run) {
    return EventId(enqueue(when, false, std::move(run)));
}

EventId schedule_input(uint64_t when, std::function<void()> run) {
    return EventId(enqueue(when, true, std::move(run)));
}

int queued_events() {
    return queued;
}

void set_input_gate(std::function<void()> wait) {
    gate_wait = std::move(wait);
    if (!gate_wait) horizon = UINT64_MAX;
    update_attention();
}

void set_input_horizon(uint64_t tick) {
    horizon = tick;
    update_attention();
}

void cancel(EventId &event) {
    const uint64_t id = std::exchange(event.serial_, 0);
    if (id == 0) return;
    for (int i = 0; i < queued; ++i) {
        if (queue[i].order != id) continue;
        queue[i] = std::move(queue[--queued]);
        queue[queued] = Event{};
        for (int j = queued / 2 - 1; j >= 0; --j) sift_down(j);
        update_attention();
        return;
    }
}

} // namespace pc
