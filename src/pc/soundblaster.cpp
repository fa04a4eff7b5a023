// The Sound Blaster card's DSP, at the base port of its settings:
//   +0x6  reset: 1 then 0; about 100 us later the DSP offers 0xAA
//   +0xA  read data (the last byte again when none is waiting)
//   +0xC  write command or parameter; read: bit 7 set while busy
//   +0xE  read status: bit 7 set while data is waiting; the read also
//         acknowledges the 8-bit interrupt
// Commands (parameter bytes follow the command on +0xC):
//   0x14 lo hi   single-cycle 8-bit output of len + 1 bytes
//   0x1C         auto-initialise 8-bit output, blocks of the 0x48 size (2.00+)
//   0x40 tc      time constant: rate = 1 000 000 / (256 - tc)
//   0x48 lo hi   block size len + 1 for 0x1C and 0x90 (2.00+)
//   0x90         high-speed auto-initialise 8-bit output (2.01+)
//   0xC6 m lo hi auto-initialise 8-bit output of len + 1 byte blocks; mode
//                bit 4: signed samples (4.xx)
//   0xD0         halt 8-bit output
//   0xD1 / 0xD3  speaker on / off (off after a reset)
//   0xDA         end auto-initialise output after the current block (2.00+)
//   0xE1         version: major, then minor byte
//   0xF2         raise the 8-bit interrupt
// A command the DSP version does not know is ignored, parameters and all.
//
// Output pulls one byte a sample period through the card's DMA channel and
// holds it on the DAC until the next. The transfer of a block's last byte
// (the DMA count running out) raises the card's IRQ (unless the interrupt
// is still unacknowledged: the line is already high); the card then goes
// on with the next block a period later, or stops (single-cycle) while the
// last byte plays its period. A single-cycle block started within that
// period follows on at the period's end, so that a driver answering the
// interrupt in time plays without a gap, its periods counted on from the
// last block's as a card's clock runs on. A channel that does not grant the
// transfer stalls the output. High-speed mode does not lock the DSP's
// commands as some cards did: 0xD0 stops it too.
//
// The card plays lazily: it schedules an event only for each block's last
// byte (and the period before it), and plays the periods in between in
// runs when something could tell: its own ports, the DMA controller's, an
// interrupt routine about to run (it may write the buffer), or the audio
// out rendering. What it plays is what a card taking each byte on time
// plays.
#include <algorithm>

#include "pc/audio.h"
#include "pc/dos.h"
#include "pc/internal.h"
#include "pc/machine.h"
#include "pc/step_filter.h"

namespace pc {
namespace {

SoundCard card;

constexpr uint64_t reset_ticks = pit_hz / 10000; // about 100 us to the 0xAA

// DSP side.
bool in_reset = false;
bool deaf = false; // DeafAfterReset, once the reset has answered
uint8_t data[16];  // bytes waiting at +0xA
int ndata = 0;
uint8_t last_data = 0;
bool irq_high = false; // raised and not yet acknowledged

struct Command {
    uint8_t code;
    int params;
    uint16_t since; // first DSP version that knows it
};
constexpr Command commands[] = {
    {0x14, 2, 0x100}, {0x1C, 0, 0x200}, {0x40, 1, 0x100}, {0x48, 2, 0x200},
    {0x90, 0, 0x201}, {0xC6, 3, 0x400}, {0xD0, 0, 0x100}, {0xD1, 0, 0x100},
    {0xD3, 0, 0x100}, {0xDA, 0, 0x200}, {0xE1, 0, 0x100}, {0xF2, 0, 0x100},
};
const Command *pending = nullptr; // command waiting for its parameters
uint8_t params[3];
int nparams = 0;

// Output side.
uint8_t time_constant = 0;
uint16_t block_size = 0x7FF; // 0x48's length (len, not len + 1)
bool speaker = false;
uint8_t dac = 128;
uint8_t sign_flip = 0; // 0x80 for signed samples

bool playing = false;
bool auto_init = false;
uint32_t block_bytes = 0; // bytes in a block
uint32_t block_left = 0;  // bytes of the block still to fetch
uint64_t start = 0;       // time of period 0 at the current rate
uint64_t period = 0;      // the first period not yet played
uint64_t follow_on = 0;   // end of a finished single-cycle block's last period
uint64_t landing = 0;     // the period idle() stops at next (detail::card_landing)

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

// What the card sends to the audio out, as (time, level) steps.
struct Step {
    uint64_t time;
    uint8_t level;
};
constexpr int history_size = 4096; // far more than a host frame's worth
Step history[history_size];
int history_first = 0;
int history_count = 0;
uint8_t history_level = 128; // level before the first step
uint8_t last_level = 128;    // level of the last step

static_assert((history_size & (history_size - 1)) == 0);
bool history_dropped = false; // steps went unrendered

bool filter_on = true;
detail::StepFilter filter;

int32_t out_level(uint8_t level) {
    return (level - 128) * 256;
}

void drop_oldest() {
    history_level = history[history_first].level;
    history_first = (history_first + 1) & (history_size - 1);
    --history_count;
}

inline void output_level(uint64_t when) {
    const uint8_t level = speaker ? dac : uint8_t{128};
    if (level == last_level) return;
    last_level = level;
    if (history_count == history_size) {
        drop_oldest();
        history_dropped = true;
    }
    history[(history_first + history_count++) & (history_size - 1)] = {when, level};
}

// The level held from step to step, sampled.
void render_held(int32_t *out, int count, uint64_t first) {
    SampleClock clock(first);
    for (int i = 0; i < count;) {
        while (history_count && history[history_first].time <= clock.tick) drop_oldest();
        const uint64_t change = history_count ? history[history_first].time : UINT64_MAX;
        const int32_t level = out_level(history_level);
        do {
            out[i++] += level;
            clock.next();
        } while (i < count && clock.tick < change);
    }
}

// The steps through the output filter, which ends at the card's Nyquist
// frequency.
void render_filtered(int32_t *out, int count, uint64_t first) {
    if (history_dropped) {
        filter.reset(out_level(history_level));
        history_dropped = false;
    }
    filter.design(500000.0 / (256 - time_constant), audio_rate());
    filter.move_to(first);
    const uint64_t last = SampleClock(first + count - 1).tick;
    while (history_count && history[history_first].time <= last) {
        filter.step(history[history_first].time, out_level(history[history_first].level));
        drop_oldest();
    }
    filter.render(out, count);
}

void render(int32_t *out, int count, uint64_t first) {
    detail::card_catch_up();
    (filter_on ? render_filtered : render_held)(out, count, first);
}

void raise_card_irq() {
    if (irq_high || card.fault == CardFault::NoInterrupt) return;
    irq_high = true;
    raise_irq(card.irq);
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
        const int got = detail::dma_read(card.dma, bytes, static_cast<int>(wanted));
        for (int i = 0; i < got; ++i) {
            dac = bytes[i] ^ sign_flip;
            output_level(period_time(period + i));
        }
        period += got;
        block_left -= got;
        due -= got;
        if (static_cast<uint32_t>(got) < wanted) { // stalled until the channel changes
            period += due;
            return;
        }
        if (block_left == 0) {
            raise_card_irq();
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
bool event_due = false;

void plan() {
    if (!playing) {
        if (event_due) cancel(card_event);
        event_due = false;
        detail::card_landing = UINT64_MAX;
        return;
    }
    landing = std::max(landing, period);
    detail::card_landing = period_time(landing);
    const uint64_t last = period + block_left - 1;
    const uint64_t target = last > period ? last - 1 : last;
    if (event_due && event_period == target && target == period) return; // keeps its place
    if (event_due) cancel(card_event);
    event_due = true;
    event_period = target;
    schedule(period_time(target), card_event);
}

void card_event() {
    event_due = false;
    play_until(period_time(event_period), event_period == period + block_left - 1);
    plan();
}

void stop_output() {
    playing = false;
    follow_on = 0;
    plan();
}

// A single-cycle block started while the last one's final byte still plays
// follows on at that period's end, on the same period clock.
void start_output(uint32_t bytes, bool looping) {
    const bool follows = follow_on && detail::time <= follow_on;
    stop_output();
    playing = true;
    auto_init = looping;
    block_bytes = block_left = bytes;
    if (!follows) {
        start = detail::time;
        period = 0;
    }
    landing = period;
    plan();
}

void set_speaker(bool on) {
    speaker = on;
    output_level(detail::time);
}

void answer(uint8_t byte) {
    if (ndata < static_cast<int>(sizeof data)) data[ndata++] = byte;
}

void run(const Command &c) {
    uint32_t length = params[0] | params[1] << 8;
    switch (c.code) {
    case 0x14:
        sign_flip = 0;
        start_output(length + 1, false);
        break;
    case 0x1C:
    case 0x90:
        sign_flip = 0;
        start_output(block_size + 1u, true);
        break;
    case 0x40:
        if (playing || follow_on) { // the periods after the next one come at the new rate
            start = period_time(period);
            event_period -= period;
            period = landing = 0;
        }
        time_constant = params[0];
        plan();
        break;
    case 0x48:
        block_size = static_cast<uint16_t>(length);
        break;
    case 0xC6:
        sign_flip = params[0] & 0x10 ? 0x80 : 0;
        start_output((params[1] | params[2] << 8) + 1u, true);
        break;
    case 0xD0:
        stop_output();
        break;
    case 0xD1:
    case 0xD3:
        set_speaker(c.code == 0xD1);
        break;
    case 0xDA:
        auto_init = false;
        break;
    case 0xE1:
        answer(card.dsp_version >> 8);
        answer(card.dsp_version & 0xFF);
        break;
    case 0xF2:
        raise_card_irq();
        break;
    default:
        break;
    }
}

void write_byte(uint8_t byte) {
    if (pending) {
        params[nparams++] = byte;
        if (nparams < pending->params) return;
        const Command *c = pending;
        pending = nullptr;
        run(*c);
        return;
    }
    for (const Command &c : commands) {
        if (c.code != byte || card.dsp_version < c.since) continue;
        nparams = 0;
        if (c.params)
            pending = &c;
        else
            run(c);
        return;
    }
}

// The DSP as after power-on or a reset.
void clear_dsp() {
    stop_output();
    ndata = 0;
    pending = nullptr;
    time_constant = 0;
    block_size = 0x7FF;
    sign_flip = 0;
    dac = 128;
    speaker = false;
    output_level(detail::time);
}

void reset_done() {
    in_reset = false;
    if (card.fault == CardFault::NoResetAnswer) {
        answer(0x00);
        return;
    }
    answer(0xAA);
    deaf = card.fault == CardFault::DeafAfterReset;
}

void reset_out(uint16_t, uint8_t value) {
    detail::card_catch_up();
    if (value & 1) {
        in_reset = true;
        cancel(reset_done);
        clear_dsp();
    } else if (in_reset) {
        schedule(detail::time + reset_ticks, reset_done);
    }
}

uint8_t data_in(uint16_t) {
    if (ndata) {
        last_data = data[0];
        if (card.fault != CardFault::NoResetAnswer) {
            for (int i = 1; i < ndata; ++i) data[i - 1] = data[i];
            --ndata;
        }
    }
    return last_data;
}

uint8_t write_status_in(uint16_t) {
    return deaf ? 0xFF : 0x7F;
}

void write_out(uint16_t, uint8_t value) {
    if (in_reset || deaf) return;
    detail::card_catch_up();
    write_byte(value);
}

uint8_t read_status_in(uint16_t) {
    irq_high = false;
    return ndata ? 0xFF : 0x7F;
}

// The DSP's four ports at the card's base, or nothing there.
void map_card(bool on) {
    uint16_t p = card.port;
    map_ports(p + 0x6, p + 0x6, nullptr, on ? reset_out : nullptr);
    map_ports(p + 0xA, p + 0xA, on ? data_in : nullptr, nullptr);
    map_ports(p + 0xC, p + 0xC, on ? write_status_in : nullptr, on ? write_out : nullptr);
    map_ports(p + 0xE, p + 0xE, on ? read_status_in : nullptr, nullptr);
}

} // namespace

void set_card_filter(bool on) {
    detail::audio_sync();
    filter_on = on;
    filter.reset(out_level(history_level));
}

void set_sound_card(const SoundCard &settings) {
    detail::audio_sync();
    map_card(false);
    card = settings;
    in_reset = false;
    deaf = false;
    irq_high = false;
    last_data = 0;
    cancel(reset_done);
    clear_dsp();
    if (card.present) map_card(true);
}

namespace detail {
void reset_soundblaster() {
    card = SoundCard{};
    history_first = history_count = 0;
    history_level = last_level = 128;
    history_dropped = false;
    filter_on = true;
    filter = {}; // designed at the first render
    set_sound_card(card);
    add_audio_source(render);
}

void card_catch_up() {
    play_until(settled(), false);
}

uint64_t card_landing = UINT64_MAX;

void card_land(uint64_t after) {
    while (card_landing <= after) card_landing = period_time(++landing);
}
} // namespace detail

} // namespace pc
