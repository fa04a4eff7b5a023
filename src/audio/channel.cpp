/*
 * Mixes a player's voices into mix_buffer one half-buffer at a time and holds the tick arithmetic
 * behind it. mixhalfbuffer splits the half-buffer where the current tick ends, runs the player's
 * boundary callback there and passes each part to mixchannel, which asks wrap how to go on at a
 * sample's end. It handles one boundary a call, so a tick has to last at least a half-buffer.
 */
#include "audio/channel.h"

#include <algorithm>
#include <cstdint>

#include "audio/sb.h"

namespace {

// At the end of the sample or of a pass of its loop: back into the loop
// (as many loop lengths as the position ran past), or false to stop.
bool wrap(CHANNEL &c, uint32_t &pos, LoopRule loop) {
    // With a loop from byte 100 to 200, a position at byte 205 goes back to 105. An empty or
    // reversed loop counts as none, which also keeps the division below from a zero length.
    uint32_t start, end;
    if (!loop(c, start, end) || end <= start) return false;
    const uint32_t length = (end - start) << 8;
    const uint32_t stop = end << 8;
    c.end = end;
    if (pos >= stop) pos -= ((pos - stop) / length + 1) * length;
    return true;
}

} // namespace

void mixchannel(CHANNEL &c, int from, int to, int16_t master, LoopRule loop) {
    // A channel at volume 0 returns before its position moves, so a delayed note still starts at
    // its beginning.
    if (!c.data || c.volume == 0 || c.count() > c.end) return;
    const int v = c.volume * master / 100;
    int16_t *acc = mix_buffer;
    uint32_t pos = c.pos;
    bool sounding = pos < c.end << 8 || wrap(c, pos, loop);
    for (int k = from; sounding && k < to;) {
        // Samples until the end comes round, or the range ends.
        const uint32_t left = (c.end << 8) - pos;
        // Rounded up: 1000 units left at step 300 give 4 samples, read at 0, 300, 600 and 900, so
        // the inner loop needs no end test. A zero step fills the range.
        int n = to - k;
        if (c.step && (left + c.step - 1) / c.step < static_cast<uint32_t>(n))
            n = static_cast<int>((left + c.step - 1) / c.step);
        for (const int stop = k + n; k < stop; k++) {
            acc[k] = static_cast<int16_t>(
                acc[k] + scaledsample(static_cast<int16_t>(c.data[pos >> 8] * v), 6));
            pos += c.step;
        }
        if (sync_on)
            for (int i = 0; i < n; i++) retracecount();
        sounding = pos < c.end << 8 || wrap(c, pos, loop);
    }
    c.pos = pos;
}

void mixhalfbuffer(const TICKMIX &m, int16_t master, uint16_t &currentbyte,
                   const uint16_t &ticklength) {
    const int n = dma_bufferlen;
    auto mix = [&](int from, int to) {
        for (int i = 0; i < m.channels; i++) mixchannel(m.channel[i], from, to, master, m.loop);
    };
    if (n < currentbyte) {
        mix(0, n);
        currentbyte = static_cast<uint16_t>(currentbyte - n);
        return;
    }
    const int b = currentbyte;
    mix(0, b);
    m.boundary();
    mix(b, n);
    // With n 100, b 30 and a new tick of 220, 70 of its samples are mixed and 150 remain.
    currentbyte = static_cast<uint16_t>(ticklength + b - n);
}

int32_t vibratoperiod(uint32_t clock, int32_t base, int32_t speed, int32_t depth) {
    const int64_t index = (static_cast<int64_t>(clock) * speed * 100 / 64) % 100;
    const int64_t swung =
        (int64_t{base} * 256 + int64_t{depth} * vsin[index < 0 ? index + 100 : index]) / 256;
    return static_cast<int32_t>(std::clamp<int64_t>(swung, INT32_MIN, INT32_MAX));
}

uint16_t settempo(TEMPOCLOCK &clock, unsigned tempo) {
    clock.tempo = tempo;
    const uint32_t bytes = sample_rate * 60u / (tempo * 24u);
    return static_cast<uint16_t>(bytes < dma_bufferlen ? dma_bufferlen
                                 : bytes > 0xFFFF      ? 0xFFFF
                                                       : bytes);
}

uint16_t nextticklength(TEMPOCLOCK &clock, uint16_t bytespertick) {
    const uint32_t beat = clock.tempo * 24u, total = sample_rate * 60u;
    if (total / beat != bytespertick || bytespertick == 0xFFFF) return bytespertick;
    // At 11025 samples a second and tempo 125, each tick leaves 1500 of 3000 over, so lengths
    // alternate between 220 and 221.
    clock.lag += total % beat;
    if (clock.lag < beat) return bytespertick;
    clock.lag -= beat;
    return static_cast<uint16_t>(bytespertick + 1);
}

void delaynote(CHANNEL &c, int ticks) {
    c.delaycount = ticks;
    c.arp[2] = static_cast<uint32_t>(c.volume);
    c.volume = 0;
}

bool delaytick(CHANNEL &c) {
    const bool due = c.delaycount == 0;
    if (due) c.volume = static_cast<int8_t>(c.arp[2]);
    // Counting on below zero makes the note come due only once.
    c.delaycount--;
    return due;
}
