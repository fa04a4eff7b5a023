// The Sound Blaster card's 8-bit output. It pulls one byte a sample period
// through the card's DMA channel and holds it on the DAC until the next.
// The transfer of a block's last byte (the DMA count running out) raises
// the card's IRQ (unless the interrupt is still unacknowledged: the line is
// already high); the card then goes on with the next block a period later,
// or stops (single-cycle) while the last byte plays its period. A
// single-cycle block started within that period follows on at the period's
// end, so that a driver answering the interrupt in time plays without a
// gap, its periods counted on from the last block's as a card's clock runs
// on. A channel that does not grant the transfer stalls the output.
//
// The card plays lazily: it schedules an event only for each block's last
// byte (and the period before it), and plays the periods in between in
// runs when something could tell (detail::catch_up_card). What it plays is
// what a card taking each byte on time plays.
#include <algorithm>

#include "pc/internal.h"
#include "pc/machine.h"
#include "pc/soundblaster.h"

namespace pc {
namespace {

uint8_t time_constant = 0;
uint8_t sign_flip = 0;

bool playing = false;
bool auto_init = false;
uint32_t block_bytes = 0;                   // bytes in a block
uint32_t block_left = 0;                    // bytes of the block still to fetch
uint64_t start = 0;                         // time of period 0 at the current rate
uint64_t period = 0;                        // the first period not yet played
uint64_t follow_on = 0;                     // end of a finished single-cycle block's last period
uint64_t idle_stop = 0;                     // the period idle steps stop at next
uint64_t idle_stop_time = detail::no_event; // its start while playing

uint64_t period_time(uint64_t n) {
    return start + n * (256 - time_constant) * pit_hz / 1000000;
}

// Periods from `period` on that begin no later than `limit`.
uint64_t periods_due(uint64_t limit) {
    if (limit < start) return 0;
    const unsigned __int128 span = limit - start + 1;
    const uint64_t upto = static_cast<uint64_t>(
        (span * 1000000 + uint64_t{256u - time_constant} * pit_hz - 1) /
        (uint64_t{256u - time_constant} * pit_hz)); // periods 0..upto-1 begin by limit
    return upto > period ? upto - period : 0;
}

// Plays the periods that begin by `limit`: each takes the next byte through
// DMA onto the DAC (a channel that does not grant it stalls the period).
// A block's last byte is taken only at its own event, which raises the
// interrupt there.
void play_until(uint64_t limit, bool block_end) {
    uint64_t due = playing ? periods_due(limit) : 0;
    while (due) {
        uint8_t bytes[512];
        const uint32_t wanted = static_cast<uint32_t>(
            std::min<uint64_t>({due, block_left - (block_end ? 0 : 1), sizeof bytes}));
        if (wanted == 0) return;
        const int got = detail::dma_read(card::settings.dma, bytes, static_cast<int>(wanted));
        for (int i = 0; i < got; ++i) card::set_dac(period_time(period + i), bytes[i] ^ sign_flip);
        period += got;
        block_left -= got;
        due -= got;
        if (static_cast<uint32_t>(got) < wanted) { // stalled until the channel changes
            period += due;
            return;
        }
        if (block_left == 0) {
            card::raise_interrupt();
            if (!auto_init) {
                playing = false;
                follow_on = period_time(period);
                return;
            }
            block_left = block_bytes;
        }
    }
}

// The card's one event: the period before a block's last one, and that
// last one, as a card stepping every period would schedule them (each a
// period ahead), so that the interrupt keeps its place among the other
// events of its tick.
void card_event();
uint64_t event_period = 0;
EventId event_due;

void plan() {
    if (!playing) {
        cancel(event_due);
        idle_stop_time = detail::no_event;
        return;
    }
    idle_stop = std::max(idle_stop, period);
    idle_stop_time = period_time(idle_stop);
    const uint64_t last = period + block_left - 1;
    const uint64_t target = last > period ? last - 1 : last;
    if (event_due && event_period == target && target == period) return; // keeps its place
    cancel(event_due);
    event_period = target;
    event_due = schedule(period_time(target), card_event);
}

void card_event() {
    event_due = {};
    play_until(period_time(event_period), event_period == period + block_left - 1);
    plan();
}

} // namespace

void card::stop_output() {
    playing = false;
    follow_on = 0;
    plan();
}

// A single-cycle block started while the last one's final byte still plays
// follows on at that period's end, on the same period clock.
void card::start_output(uint32_t bytes, bool looping, uint8_t flip) {
    const bool follows = follow_on && detail::time <= follow_on;
    stop_output();
    sign_flip = flip;
    playing = true;
    auto_init = looping;
    block_bytes = block_left = bytes;
    if (!follows) {
        start = detail::time;
        period = 0;
    }
    idle_stop = period;
    plan();
}

void card::end_after_block() {
    auto_init = false;
}

void card::set_time_constant(uint8_t value) {
    if (playing || follow_on) { // the periods after the next one come at the new rate
        start = period_time(period);
        event_period -= period;
        period = idle_stop = 0;
    }
    time_constant = value;
    plan();
}

double card::nyquist_hz() {
    return 500000.0 / (256 - time_constant);
}

void detail::catch_up_card() {
    play_until(events_run_through(), false);
}

uint64_t detail::card_next_period(uint64_t after) {
    while (idle_stop_time <= after) idle_stop_time = period_time(++idle_stop);
    return idle_stop_time;
}

} // namespace pc
