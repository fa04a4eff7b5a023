// System control port 0x61 and the PC speaker. Bit 0 gates PIT counter 2,
// bit 1 lets its output through to the speaker; reads add the refresh
// toggle (bit 4, every 15 us) and counter 2's output (bit 5). Bit 7, the
// keyboard acknowledge of XT-era handlers, is accepted and has no effect.
#include "pc/audio.h"
#include "pc/dos.h"
#include "pc/internal.h"
#include "pc/machine.h"

namespace pc {
namespace {

uint8_t control = 0; // bits 0..3 as written

constexpr int16_t speaker_level = 8000;
constexpr uint64_t refresh_ticks = 18;

uint8_t port61_in(uint16_t) {
    uint8_t v = control & 0x0F;
    if ((detail::time / refresh_ticks) & 1) v |= 0x10;
    if (detail::pit_out2(detail::time)) v |= 0x20;
    return v;
}

void port61_out(uint16_t, uint8_t value) {
    detail::audio_sync();
    control = value & 0x0F;
    detail::pit_gate2(value & 0x01);
}

// The cone follows counter 2 while bit 1 is set and rests otherwise.
void render(int32_t *out, int count, uint64_t first) {
    if (!(control & 0x02)) return;
    SampleClock clock(first);
    for (int i = 0; i < count; ++i, clock.next())
        out[i] += detail::pit_out2(clock.tick) ? speaker_level : -speaker_level;
}

} // namespace

namespace detail {
void reset_speaker() {
    control = 0;
    map_ports(0x61, 0x61, port61_in, port61_out);
    add_audio_source(render);
}
} // namespace detail

} // namespace pc

void sound(unsigned hz) {
    if (hz == 0) return;
    uint32_t divisor = pc::pit_hz / hz;
    if (divisor > 0xFFFF) divisor = 0xFFFF;
    if (divisor == 0) divisor = 1;
    outportb(0x43, 0xB6); // counter 2, low then high, square wave
    outportb(0x42, divisor & 0xFF);
    outportb(0x42, divisor >> 8);
    outportb(0x61, inportb(0x61) | 0x03);
}

void nosound() {
    outportb(0x61, inportb(0x61) & ~0x03);
}
