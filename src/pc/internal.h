// Shared state of the virtual PC's own modules; nothing outside src/pc
// includes this.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

namespace pc {
class Host;
}

namespace pc::detail {

// Clock. `time` is virtual time; `attention` is the earliest time at which
// the slow path has something to do (a due event or a pacing check).
extern uint64_t time;
extern uint64_t attention;
void service();
void reset_clock();

// The time of no event (none running, none to stop at).
constexpr uint64_t no_event = UINT64_MAX;

// Depth of service calls and interrupt routines under way: real-time
// pacing is done only by a service called from the foreground (depth 1).
extern int nesting;
struct Nested {
    Nested() { ++nesting; }
    ~Nested() { --nesting; }
    Nested(const Nested &) = delete;
    Nested &operator=(const Nested &) = delete;
};
void wall_rebase(); // real-time pacing starts again from the host's clock now

// The host's clock and sleep (the standard ones when there is no host).
std::chrono::steady_clock::time_point host_clock_now();
void host_sleep_until(std::chrono::steady_clock::time_point when);

// CPU: interrupt flag, vector table, delivery. `intr` mirrors the PIC's
// interrupt output; delivery happens when it and the flag are both set.
extern bool if_flag;
extern bool intr;
void deliver();
void reset_cpu();

// A yield point costing `ticks` of virtual time.
inline void yield(uint32_t ticks) {
    time += ticks;
    if (time >= attention) service();
    if (intr && if_flag) deliver();
}

// Cost of one port access: about a microsecond.
constexpr uint32_t port_ticks = 1;

// PIC: the vector of the interrupt being acknowledged (its in-service bit
// set); -1 when nothing is requested any more.
int pic_acknowledge();
void pic_eoi(int line); // specific EOI of an IRQ line (0..15), both chips as needed

// Memory: the far heap's arena sits at linear addresses arena_base up to
// 16 MB, the reach of the DMA page registers. Bytes outside it read 0xFF,
// as an empty bus does. Copies `count` bytes from `linear` up.
constexpr uint32_t arena_base = 0x10000;
constexpr uint32_t arena_bytes = 0x1000000 - arena_base;
void read_memory(uint32_t linear, uint8_t *out, uint32_t count);

// DMA: up to `count` transfer cycles of channel 0..3 for a device that
// reads memory, in order; returns how many the channel granted (fewer when
// it masks itself at a terminal count, none when masked or 16-bit).
int dma_read(int channel, uint8_t *out, int count);

// Lazy devices. A device that would need an event every few microseconds
// (the sound card's sample periods) schedules few and does the work in
// between in runs, whenever something could tell. That is invisible as
// long as it catches up before anything that could see the work, and no
// further than the events that have run.
//
// The last tick whose events have all run: virtual time, except inside an
// event before the program yields, when the tick before the event's own
// (ties at its tick count as not yet run, as a device's own next event,
// scheduled last, would come after the others).
uint64_t events_run_through();
// The card plays every sample period due by events_run_through(). Called
// before anything that could tell what it has played: its own ports, the
// DMA controller's, an interrupt routine about to run (it may write the
// buffer), the audio out rendering.
void catch_up_card();
// While the card plays, the start of its first sample period after
// `after` (no_event otherwise). Idle steps stop there as they stop at
// events, so a program's busy loops keep the timing they had when the card
// had an event every period.
uint64_t card_next_period(uint64_t after);

// The part of the far heap's arena blocks were given out from since the
// last reset.
std::span<const uint8_t> heap_in_use();

void reset_bus();
void reset_pic();
void reset_pit();
void reset_speaker();
void reset_keyboard();
void reset_dma();
void reset_soundblaster();
void reset_bios();
void reset_vga();
void reset_audio();
void reset_heap();
void reset_dos();
void reset_console();
void reset_host();

// PIT counter 2 output at time t (the speaker's square wave before the
// data gate), and the gate input from port 0x61 bit 0.
bool pit_out2(uint64_t t);
void pit_gate2(bool high);

// Audio: render every sample due up to now with the sources as they are
// now; a device calls it before it changes what it plays.
void audio_sync();
// Renders up to the audio horizon and hands everything not yet taken to
// the host.
void audio_flush(Host &host);
// How far the audio out may be rendered for the host: up to now when free
// running; when paced, no further than a little ahead of the wall clock,
// so that a machine running ahead hands its sound over as the wall clock
// reaches it rather than in lumps.
uint64_t audio_horizon();

} // namespace pc::detail
