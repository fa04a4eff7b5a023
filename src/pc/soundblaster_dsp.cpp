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
// A command the DSP version does not know is ignored alone: the bytes
// written after it are taken as commands. High-speed mode does not lock
// the DSP's commands as some cards did: 0xD0 stops it too.
//
// The settings' faults for the error paths: a DSP whose reset never brings
// 0xAA (it offers 0x00 forever), a card that never interrupts, a DSP that
// stays busy after its reset.
#include "pc/audio.h"
#include "pc/dos.h"
#include "pc/internal.h"
#include "pc/machine.h"
#include "pc/soundblaster.h"

namespace pc {

SoundCard card::settings;

namespace {

using card::settings;

constexpr uint64_t reset_ticks = pit_hz / 10000; // about 100 us to the 0xAA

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

uint16_t block_size = 0x7FF; // 0x48's length (len, not len + 1)

void answer(uint8_t byte) {
    if (ndata < static_cast<int>(sizeof data)) data[ndata++] = byte;
}

void run(const Command &c) {
    uint32_t length = params[0] | params[1] << 8;
    switch (c.code) {
    case 0x14:
        card::start_output(length + 1, false, 0);
        break;
    case 0x1C:
    case 0x90:
        card::start_output(block_size + 1u, true, 0);
        break;
    case 0x40:
        card::set_time_constant(params[0]);
        break;
    case 0x48:
        block_size = static_cast<uint16_t>(length);
        break;
    case 0xC6:
        card::start_output((params[1] | params[2] << 8) + 1u, true, params[0] & 0x10 ? 0x80 : 0);
        break;
    case 0xD0:
        card::stop_output();
        break;
    case 0xD1:
    case 0xD3:
        card::set_speaker(detail::time, c.code == 0xD1);
        break;
    case 0xDA:
        card::end_after_block();
        break;
    case 0xE1:
        answer(settings.dsp_version >> 8);
        answer(settings.dsp_version & 0xFF);
        break;
    case 0xF2:
        card::raise_interrupt();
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
        if (c.code != byte || settings.dsp_version < c.since) continue;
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
    card::stop_output();
    ndata = 0;
    pending = nullptr;
    card::set_time_constant(0);
    block_size = 0x7FF;
    card::silence(detail::time);
}

EventId reset_answer;

void reset_done() {
    reset_answer = {};
    in_reset = false;
    if (settings.fault == CardFault::NoResetAnswer) {
        answer(0x00);
        return;
    }
    answer(0xAA);
    deaf = settings.fault == CardFault::DeafAfterReset;
}

void reset_out(uint16_t, uint8_t value) {
    detail::catch_up_card();
    if (value & 1) {
        in_reset = true;
        cancel(reset_answer);
        clear_dsp();
    } else if (in_reset && !reset_answer) { // the answer follows the first 0 after a 1
        reset_answer = schedule(detail::time + reset_ticks, reset_done);
    }
}

uint8_t data_in(uint16_t) {
    if (ndata) {
        last_data = data[0];
        if (settings.fault != CardFault::NoResetAnswer) {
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
    detail::catch_up_card();
    write_byte(value);
}

uint8_t read_status_in(uint16_t) {
    irq_high = false;
    return ndata ? 0xFF : 0x7F;
}

// The DSP's four ports at the card's base, or nothing there.
void map_card(bool on) {
    uint16_t p = settings.port;
    map_ports(p + 0x6, p + 0x6, nullptr, on ? reset_out : nullptr);
    map_ports(p + 0xA, p + 0xA, on ? data_in : nullptr, nullptr);
    map_ports(p + 0xC, p + 0xC, on ? write_status_in : nullptr, on ? write_out : nullptr);
    map_ports(p + 0xE, p + 0xE, on ? read_status_in : nullptr, nullptr);
}

} // namespace

void card::raise_interrupt() {
    if (irq_high || settings.fault == CardFault::NoInterrupt) return;
    irq_high = true;
    raise_irq(settings.irq);
}

void set_sound_card(const SoundCard &installed) {
    detail::audio_sync();
    map_card(false);
    settings = installed;
    in_reset = false;
    deaf = false;
    irq_high = false;
    last_data = 0;
    cancel(reset_answer);
    clear_dsp();
    if (settings.present) map_card(true);
}

void detail::reset_soundblaster() {
    card::reset_output();
    set_sound_card(SoundCard{});
}

} // namespace pc
