// One music voice, shared by the MOD and S3M players, and the mixing of a
// player's voices into a half-buffer split at its tick boundaries.
#pragma once

#include <cstddef>
#include <cstdint>

struct CHANNEL {
    uint32_t pos;      // position in the sample, 24.8 fixed point in bytes
    uint32_t end;      // byte at which the sample, or this pass of its loop, ends
    uint32_t replen;   // MOD: loop length (below 2: none); S3M: loop end
    uint32_t repstart; // loop start in bytes
    uint8_t sampflags; // S3M: sample flags, bit 0 looped
    uint16_t sample;   // MOD: 1-based sample, 0 none; S3M: 0-based instrument
    uint32_t step;     // added to pos per output sample, 24.8 fixed point
    int32_t period;
    int32_t target; // tone-portamento target period
    int32_t vibdepth;
    int32_t vibspeed;
    uint16_t arpcount;
    uint32_t arp[3]; // arpeggio steps; arp[2] also keeps a delayed note's volume
    int32_t delaycount;
    int32_t volslide;
    int32_t portaspeed;
    int32_t finemode;
    int32_t fineamount;
    int8_t finevol;
    uint16_t finepending;
    int8_t volume;
    int8_t tremvolume;
    int8_t cuttick; // tick at which the note is cut, -1 none
    uint8_t effect;
    uint8_t ex, ey;
    uint8_t retrig; // retrigger interval in ticks, 0 none
    const int8_t *data;

    // The integer part of pos, kept apart from its fraction.
    uint32_t count() const { return pos >> 8; }
    void setcount(uint32_t n) { pos = (n << 8) | (pos & 0xFF); }
};

// Where a channel's loop lies, as its player keeps it: false when the
// sample has no loop and stops at its end.
using LoopRule = bool (*)(const CHANNEL &c, uint32_t &loopstart, uint32_t &loopend);

// Adds `c` into mix_buffer[from..to-1] at channel volume x `master` / 100,
// following its loop; silent without data, volume, or once past its end.
void mixchannel(CHANNEL &c, int from, int to, int16_t master, LoopRule loop);

// A player's share of one half-buffer (dma_bufferlen samples): its
// voices are mixed up to the tick boundary, `boundary` runs the tick
// there (rows, effects, and `ticklength`, the length of the tick it
// starts), and the rest is mixed after it. `currentbyte` counts the
// samples left in the current tick.
struct TICKMIX {
    CHANNEL *channel;
    int channels;
    LoopRule loop;
    void (*boundary)();
};
void mixhalfbuffer(const TICKMIX &m, int16_t master, uint16_t &currentbyte,
                   const uint16_t &ticklength);

// `base` swung by the sine table: one cycle in 64 / speed ticks of `clock`.
int32_t vibratoperiod(uint32_t clock, int32_t base, int32_t speed, int32_t depth);

// Note delay: the channel is silent for `ticks` ticks, its volume kept for
// when the note sounds; the tick part counts down and returns true on the
// tick the note sounds, its volume back.
void delaynote(CHANNEL &c, int ticks);
bool delaytick(CHANNEL &c);

// A song's clock: its tempo (beats a minute, 24 ticks a beat) and the parts
// of a sample its ticks have fallen behind by, in 1 / (tempo x 24) of one.
struct TEMPOCLOCK {
    unsigned tempo;
    uint32_t lag;
};

// Sets the tempo; returns its whole output samples a tick, never fewer
// than a half-buffer.
uint16_t settempo(TEMPOCLOCK &clock, unsigned tempo);

// The next tick's length: `bytespertick`, and one more whenever the parts
// left over add up to a sample, so that the ticks keep the tempo's time on
// average. A length the tempo did not give (held to a half-buffer or to 16
// bits) is kept as it is.
uint16_t nextticklength(TEMPOCLOCK &clock, uint16_t bytespertick);

// A player's commands from the host: 0 start, 1 stop, 2 pause, 3 continue,
// 4 rewind; other values do nothing.
template <class On, class Reset> void playercommand(int command, On &on, Reset &reset) {
    switch (command) {
    case 0:
        reset = 1, on = 1;
        break;
    case 1:
        on = 0, reset = 1;
        break;
    case 2:
        on = 0;
        break;
    case 3:
        on = 1;
        break;
    case 4:
        reset = 1;
        break;
    default:
        break;
    }
}

// The end of a song's order list: it stops with a restart waiting, plays
// again while `repeatmusic` allows, tells its `chainfunc` and hands over
// to its `chain`.
template <class Song, class On, class Reset> void songend(Song *&data, On &on, Reset &reset) {
    Song *song = data;
    on = 0;
    reset = 1;
    if (song->repeatmusic) {
        if (song->repeatmusic > 0) song->repeatmusic--;
        on = 1;
    }
    if (song->chainfunc) song->chainfunc(song);
    if (song->chain) {
        data = song->chain;
        on = 1;
    }
}

// A song whose order list has run out ends once its last row has played
// whole: `songend`, and its voices fall silent. True when it plays on:
// `restart` has reset it (or its chain) so that the first row is read at
// once, with no gap, and the row function still sees the last row's length
// in `rowbytes`.
template <class Song, class On, class Reset, std::size_t N>
bool finishsong(Song *&data, On &on, Reset &reset, CHANNEL (&voices)[N], uint32_t &rowbytes,
                void (*restart)()) {
    songend(data, on, reset);
    for (CHANNEL &c : voices) c = CHANNEL{};
    if (!on) return false;
    const uint32_t last = rowbytes;
    restart();
    rowbytes = last;
    return true;
}
