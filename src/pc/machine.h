// The virtual PC as the host, the devices and the tests see it: time,
// pacing, yield points, device registration and the devices' host sides.
#pragma once

#include <cstdint>
#include <functional>

namespace pc {

constexpr uint32_t pit_hz = 1193182;

// Virtual time in PIT input ticks since power-on.
uint64_t now();

// An explicit yield point for busy loops: delivers what fell due and, in
// real-time pacing, sleeps when virtual time is ahead of the wall clock.
// Time moves on to the next due event, at most idle_quantum ticks, so a
// loop that only idles still advances and still sees every retrace.
constexpr uint32_t idle_quantum = 256;
void idle();

// Free running: virtual time moves only by yields, never by the wall clock
// (deterministic). Real time: virtual time is kept level with the wall clock
// (sleeping when ahead, catching up when behind). Steady: sleeps when ahead
// like real time, but when behind lets the program catch up by its own
// yields instead of moving time on, so a run goes exactly as it would free
// running (a window whose games can be replayed).
enum class Pacing { RealTime, FreeRunning, Steady };
void set_pacing(Pacing pacing);

// Real-time and steady pacing keep virtual time at (1 + skew / 10^6)
// times the wall clock's pace (power-on: 0): machines playing together
// over a network nudge their clocks into step with it.
void set_pace_skew(int32_t parts_per_million);

// Power-on state: devices, vectors, heap, console, time zero. Free-running
// pacing, no host, calendar at its fixed start. The machine is off until
// the first reset: a program powers it on (common::power_on), and so does
// every test that uses it.
void reset();

// Far heap limit in bytes (out-of-memory tests).
constexpr uint32_t default_heap_limit = 600000;
void set_heap_limit(uint32_t bytes);

// Sets the calendar clock (dostime) to `seconds` at the current virtual
// time. Power-on sets it to calendar_start (1 January 1996, 00:00 UTC).
constexpr uint32_t calendar_start = 820454400;
void set_calendar(uint32_t seconds);

// A hash of the machine's state: virtual time, the far heap in use (the
// program's records live there), the screen and its palette. Machines fed
// the same keys from the same start have the same hash at the same tick.
uint64_t state_hash();

// DOS environment as the program sees it; a null value removes the name.
void set_env(const char *name, const char *value);

// Thrown by dosexit, and by a host that ends a run, to unwind the program
// to the host's main. Nothing of the virtual PC is usable after it except
// through reset().
struct Exit {
    int code;
};

// Time of day as counted by the BIOS timer routine (18.2 Hz).
uint32_t bios_ticks();

// Device side.
using PortIn = uint8_t (*)(uint16_t port);
using PortOut = void (*)(uint16_t port, uint8_t value);
void map_ports(uint16_t first, uint16_t last, PortIn in, PortOut out);
void raise_irq(int line); // an edge into the PIC pair

// A due device event: `run` is called once virtual time reaches `when`;
// ties run in the order they were scheduled. The event's id cancels it
// while it is still pending; cancel() makes the id empty (an empty id, or
// one whose event has run, cancels nothing).
class EventId {
  public:
    EventId() = default;
    explicit operator bool() const { return serial_ != 0; }

  private:
    friend EventId schedule(uint64_t, std::function<void()>);
    friend EventId schedule_input(uint64_t, std::function<void()>);
    friend void cancel(EventId &);
    explicit EventId(uint64_t serial) : serial_(serial) {}
    uint64_t serial_ = 0;
};
EventId schedule(uint64_t when, std::function<void()> run);
void cancel(EventId &event);
// The events waiting now. Each source keeps at most one (the budget in
// docs/virtual-pc.md), so this stays below max_events whatever the input.
int queued_events();
constexpr int max_events = 128;

// Host side of key input. A host's key feed runs before any other event
// due at the same tick, whenever it was scheduled, so that keys arriving
// at different moments (from a network) land alike.
EventId schedule_input(uint64_t when, std::function<void()> run);

// The input gate (network play): virtual time runs only while every key
// up to input_lookahead ticks ahead is known, so that no step of the
// machine, idle() looking ahead included, could have gone otherwise had
// the keys been known from the start. `horizon` is the first tick whose
// keys are not all known; when time comes within input_lookahead of it,
// `wait` is called (from a yield) until it moves the horizon on or throws.
// Real-time and steady pacing do not count the time spent waiting there
// as time to catch up on. A null `wait` removes the gate (power-on: none).
constexpr uint32_t input_lookahead = idle_quantum;
void set_input_gate(std::function<void()> wait);
void set_input_horizon(uint64_t tick);

// Keyboard controller, host side: one set-1 byte as the keyboard sends it
// (make, break with bit 7, 0xE0 prefixes).
void feed_keyboard(uint8_t byte);

// Typematic repeat of held keys. Pc (power-on): the last key pressed
// repeats its make code after 500 ms, then 10.9 times a second, until it
// is released or another key is pressed. Game: every held key repeats on
// its own after 250 ms, then 30 times a second, until it is released.
// Setting the mode stops the repeats under way.
enum class KeyRepeat { Pc, Game };
void set_key_repeat(KeyRepeat mode);

// The sound card, host side. Misbehaving cards for the program's error
// paths: NoResetAnswer, a DSP whose reset brings data that is never 0xAA
// (the read port keeps offering 0x00); NoInterrupt, a card that never
// raises its IRQ (0xF2 and playback blocks included); DeafAfterReset, a
// DSP whose write port stays busy forever once its reset answered 0xAA.
enum class CardFault { None, NoResetAnswer, NoInterrupt, DeafAfterReset };
struct SoundCard {
    bool present = true;          // false: nothing answers at any port ("no card")
    uint16_t port = 0x220;        // base port: the DSP at +6, +0xA, +0xC, +0xE
    int irq = 5;                  // 2, 3, 5, 7, 10, 11, 12, 15 (8 and up through the cascade)
    int dma = 1;                  // 0..7; 8-bit playback needs one of 0..3
    uint16_t dsp_version = 0x405; // 0x105, 0x201, 0x302, 0x405
    CardFault fault = CardFault::None;
};
// Takes effect at once, as a freshly powered-on card; pc::reset() restores
// the defaults above.
void set_sound_card(const SoundCard &card);

} // namespace pc
