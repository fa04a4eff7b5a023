// The sound card and DMA as the audio library drives them: through ports,
// with the card's output taken from the audio out by a small host.
#pragma once

#include "machine_fixture.h"
#include "pc/audio.h"
#include "pc/host.h"
#include "support/capture.h"

constexpr uint16_t dsp = 0x220;

inline void dsp_write(uint8_t byte, uint16_t base = dsp) {
    for (int i = 0; i < 1000 && (inportb(base + 0xC) & 0x80); ++i) {
    }
    outportb(base + 0xC, byte);
}

// The next DSP byte, or -1 when none comes within a millisecond.
inline int dsp_read(uint16_t base = dsp) {
    for (int i = 0; i < 1200; ++i)
        if (inportb(base + 0xE) & 0x80) return inportb(base + 0xA);
    return -1;
}

inline void dsp_reset(uint16_t base = dsp) {
    outportb(base + 6, 1);
    outportb(base + 6, 0);
}

// A transfer on channel 0..3 as the library programs one: mode byte
// (0x48 single-cycle read, 0x58 auto-initialise read) plus the channel,
// count + 1 bytes from the linear address.
inline void dma_program(int channel, uint8_t mode, uint32_t linear, uint16_t count) {
    static const uint16_t page_port[4] = {0x87, 0x83, 0x81, 0x82};
    outportb(0x0A, static_cast<uint8_t>(channel + 4));
    outportb(0x0C, 0);
    outportb(0x0B, static_cast<uint8_t>(mode + channel));
    outportb(static_cast<uint16_t>(channel * 2), linear & 0xFF);
    outportb(static_cast<uint16_t>(channel * 2), (linear >> 8) & 0xFF);
    outportb(static_cast<uint16_t>(channel * 2 + 1), count & 0xFF);
    outportb(static_cast<uint16_t>(channel * 2 + 1), count >> 8);
    outportb(page_port[channel], (linear >> 16) & 0xFF);
    outportb(0x0A, static_cast<uint8_t>(channel));
}
