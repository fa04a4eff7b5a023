// Programming one transfer on the 8237 pair: channels 0-3 on the first
// controller, 4-7 on the second (given the same byte address and count).
#include "audio/sb.h"

namespace {

const uint16_t dmaaddrport[8] = {0x00, 0x02, 0x04, 0x06, 0xC0, 0xC4, 0xC8, 0xCC};
const uint16_t dmacountport[8] = {0x01, 0x03, 0x05, 0x07, 0xC2, 0xC6, 0xCA, 0xCE};
const uint16_t dmapageport[8] = {0x87, 0x83, 0x81, 0x82, 0x8F, 0x8B, 0x89, 0x8A};

struct Controller {
    uint16_t mask, flipflop, mode;
};
constexpr Controller first{0x0A, 0x0C, 0x0B};
constexpr Controller second{0xD4, 0xD8, 0xD6};

} // namespace

uint32_t far2long(const void *p) {
    return far2linear(p);
}

// The channel stays masked while its registers change, so no transfer runs on a half-written
// address. Clearing the flip-flop makes the next byte written the low one of its pair. The
// controller moves count + 1 bytes, which is why playsingle passes the length less one.
void dmaset(const uint8_t *buffer, uint16_t count, uint16_t channel) {
    channel &= 7;
    const Controller &c = channel < 4 ? first : second;
    // Channel 5 becomes 1 on the second controller. Adding 4 in the mask write blocks the channel,
    // and leaving it out opens it again.
    uint8_t local = channel & 3;
    uint32_t linear = far2long(buffer);
    outportb(c.mask, local | 4);
    outportb(c.flipflop, 0);
    outportb(c.mode, dma_controlbyte + local);
    outportb(dmaaddrport[channel], linear & 0xFF);
    outportb(dmaaddrport[channel], (linear >> 8) & 0xFF);
    outportb(dmacountport[channel], count & 0xFF);
    outportb(dmacountport[channel], count >> 8);
    outportb(dmapageport[channel], (linear >> 16) & 0xFF);
    outportb(c.mask, local);
}
