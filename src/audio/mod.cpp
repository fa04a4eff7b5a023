// MOD player: rows and ticks of the playing song turned into channel
// state, mixed from the mixing interrupt.
#include "audio/mod.h"

#include <algorithm>
#include <cstring>

#include "audio/sb.h"

MOD *mod_data;
int16_t mod_on;
int16_t mod_reset;
uint16_t mod_tablepos;
uint8_t *mod_pattern;
uint8_t *mod_pstop;
uint16_t mod_bytespertick = 220;
uint16_t mod_ticksperdivision = 6;
uint16_t mod_currentbyte;
// Ticks of the row already started: 1 during its first tick, since tickboundary counts up before
// it runs dotick.
uint16_t mod_currenttick;
uint16_t mod_patterndelay;
// Row that a pattern loop returns to, null when none is marked. It points into the current
// pattern, so setpattern clears it.
uint8_t *mod_loopspot;
// Jumps still to make in the running pattern loop, -1 when no loop runs.
int16_t mod_loopcount = -1;
int16_t mod_glissando;
int16_t mod_finetune;
uint16_t mod_vibratocount;
int16_t mod_volume;
// Multiplied into each channel's volume on every tick: 1 lets it sound, 0 silences it.
uint8_t mod_channelselect[4] = {1, 1, 1, 1};
// Output samples the current row has played so far. mod_rowfunc can read the finished row's length
// here before it is zeroed.
uint32_t mod_rowbytes;
void (*mod_rowfunc)();

namespace {

constexpr int channels = 4;
// 64 rows of 4 channels, 4 bytes a channel.
constexpr int patternbytes = 1024;
constexpr int32_t nominalperiod = 428;
CHANNEL channel[channels];
TEMPOCLOCK clock;
uint16_t ticklength; // output samples of the tick playing

// Row effects that move playback, gathered over the four channels.
struct Flow {
    bool jump, brk, loop;
};

// Turns a period into a 24.8 step. Period 428 gives 8287 bytes a second, which at 11000 output
// samples a second is a step of 192, or three quarters of a byte. The floor of 1 avoids dividing
// by zero.
int32_t periodstep(int32_t period) {
    if (period < 1) period = 1;
    const auto hz = static_cast<uint16_t>(3546894 / period);
    return static_cast<int32_t>(hz * 256u / sample_rate);
}

// v x (ratio / 1000)^n in 24.8 fixed point, held to 32 bits at each step.
int32_t semitones(int32_t v, int n, int ratio) {
    constexpr int64_t limit = int64_t{INT32_MAX} * 256;
    int64_t x = int64_t{v} * 256;
    for (int i = 0; i < n; i++) x = std::clamp(x * ratio / 1000, -limit, limit);
    return static_cast<int32_t>(x / 256);
}
// Works on periods, which shrink as pitch rises: one semitone up takes 428 to 404.
int32_t upsemitone(int32_t v, int n) {
    return semitones(v, n, 944);
}
int32_t downsemitone(int32_t v, int n) {
    return semitones(v, n, 1059);
}

int32_t calcvibrato(int32_t base, int32_t speed, int32_t depth) {
    return vibratoperiod(mod_vibratocount, base, speed, depth);
}

int8_t clampvolume(int v) {
    return static_cast<int8_t>(v < 0 ? 0 : v > 64 ? 64 : v);
}

bool modloop(const CHANNEL &c, uint32_t &start, uint32_t &end) {
    if (c.replen < 2) return false;
    start = c.repstart;
    end = c.repstart + c.replen;
    return true;
}

// Sample index (0-based) a channel plays; its sample 0 counts as the first.
int sampleof(const CHANNEL &c) {
    return c.sample ? c.sample - 1 : 0;
}

// Needs mod_tablepos to be inside the order list, which gotoposition checks before calling. A
// pattern loop does not outlive its pattern.
void setpattern() {
    mod_pattern = mod_data->pattern_data[mod_data->ptable[mod_tablepos]];
    mod_pstop = mod_pattern + patternbytes;
    mod_loopspot = nullptr;
    mod_loopcount = -1;
}

void songreset() {
    std::memset(channel, 0, sizeof channel);
    mod_tablepos = 0;
    setpattern();
    clock = {125, 0}; // 50 ticks a second
    // One fiftieth of the sample rate, the same length tempo 125 gives, so nextticklength accepts
    // it and spreads the remainder.
    mod_bytespertick = static_cast<uint16_t>(sample_rate * 220u / 11000);
    ticklength = 0;
    mod_rowbytes = 0;
    mod_ticksperdivision = 6;
    // With no samples left in the tick, the next half-buffer begins with a tick boundary. From
    // there a fresh start counts off six ticks before its first row, while finishsong's restart
    // goes straight on to read it.
    mod_currentbyte = mod_currenttick = 0;
    mod_glissando = 0;
    mod_reset = 0;
}

// Moves to order position `pos`; past the order list the song ends once
// the row playing has played whole.
void gotoposition(int pos) {
    mod_tablepos = static_cast<uint16_t>(pos);
    // Past the end the old pattern stays in place. tickboundary notices the position when the next
    // row is due and ends the song there, so the last row keeps its full length.
    if (pos < mod_data->num_positions) setpattern();
}

void startnote(CHANNEL &c, int32_t period) {
    const int s = sampleof(c);
    const MOD *m = mod_data;
    c.data = m->sdata[s];
    c.pos = 0;
    c.repstart = m->offset[s];
    c.replen = m->repeat[s];
    // A looped sample first plays through to its loop's end, and mixchannel then wraps it by
    // modloop. Others stop at their full length.
    c.end = c.replen ? c.repstart + c.replen : m->slength[s];
    c.period = period + m->finetune[s] + mod_finetune;
    c.step = periodstep(period);
}

void setvolumeslide(CHANNEL &c) {
    // The upward nibble wins when both are set: 41 slides by +4 a tick, 03 by -3, 00 not at all.
    c.volslide = c.ex || !c.ey ? c.ex : -c.ey;
}

// Argument 0 marks the row, and a later row with argument y jumps back y times. With y 3 the first
// pass sets the count to 2 and jumps, the next two jump and bring it to 0, and the fourth clears
// the mark and leaves -1. Without a mark the loop runs from the pattern's start.
void patternloop(uint8_t *row, int y, Flow &flow) {
    if (mod_loopcount < 0) {
        if (y == 0) {
            mod_loopspot = row;
        } else {
            if (!mod_loopspot) mod_loopspot = mod_pstop - patternbytes;
            mod_loopcount = static_cast<int16_t>(y - 1);
            flow.loop = true;
        }
    } else if (y) {
        if (mod_loopcount)
            flow.loop = true;
        else
            mod_loopspot = nullptr;
        mod_loopcount--;
    }
}

void rowextended(CHANNEL &c, uint8_t *row, Flow &flow) {
    const int y = c.ey;
    switch (c.ex) {
    case 0x1:
        c.period -= y;
        c.step = periodstep(c.period);
        break;
    case 0x2:
        c.period += y;
        c.step = periodstep(c.period);
        break;
    case 0x3:
        mod_glissando = static_cast<int16_t>(y);
        break;
    case 0x5:
        // Written into the song itself, so it holds for later notes of this sample on every
        // channel. The nibble is signed: 12 means -4.
        mod_data->finetune[sampleof(c)] = static_cast<int8_t>(y >= 8 ? y - 16 : y);
        break;
    case 0x6:
        patternloop(row, y, flow);
        break;
    case 0x9:
        c.retrig = static_cast<uint8_t>(y);
        break;
    case 0xA:
        c.volume = clampvolume(c.volume + y);
        break;
    case 0xB:
        c.volume = clampvolume(c.volume - y);
        break;
    case 0xC:
        c.cuttick = static_cast<int8_t>(y);
        break;
    case 0xD:
        delaynote(c, y);
        break;
    case 0xE:
        // The row lasts y + 1 times its usual ticks: at speed 6 a delay of 1 gives 12.
        mod_patterndelay = static_cast<uint16_t>(y);
        break;
    default:
        break; // E0, E4, E7, E8, EF
    }
}

void roweffect(CHANNEL &c, int32_t period, uint8_t *row, Flow &flow) {
    const int xx = c.ex << 4 | c.ey;
    switch (c.effect) {
    case 0x0:
        c.arp[0] = c.step;
        // The step grows with pitch, unlike the period, so the factor that lowers a period raises
        // the note here.
        c.arp[1] = static_cast<uint32_t>(downsemitone(static_cast<int32_t>(c.step), c.ex));
        c.arp[2] = static_cast<uint32_t>(downsemitone(static_cast<int32_t>(c.step), c.ey));
        c.arpcount = 0;
        break;
    case 0x1:
    case 0x2:
        c.portaspeed = xx;
        break;
    case 0x3:
        if (xx) c.portaspeed = xx;
        if (period) c.target = period;
        break;
    case 0x4:
        // The sine position is shared, so restarting it here restarts the vibrato and tremolo of
        // all four channels.
        if (xx) mod_vibratocount = 0;
        if (c.ex) c.vibspeed = c.ex;
        if (c.ey) c.vibdepth = static_cast<int32_t>(int64_t{c.period} * c.ey * 595 / 120000);
        break;
    case 0x5:
        if (period) c.target = period;
        setvolumeslide(c);
        break;
    case 0x6:
    case 0xA:
        setvolumeslide(c);
        break;
    case 0x7:
        if (c.ex) c.vibspeed = c.ex;
        if (c.ey) c.vibdepth = c.ey;
        c.tremvolume = c.volume;
        break;
    case 0x9:
        c.setcount(static_cast<uint32_t>(xx) * 256);
        break;
    case 0xB:
        mod_tablepos = static_cast<uint16_t>(xx), flow.jump = true;
        break;
    case 0xC:
        c.volume = clampvolume(xx);
        break;
    case 0xD:
        flow.brk = true;
        break;
    case 0xE:
        rowextended(c, row, flow);
        break;
    case 0xF:
        if (xx == 0) break; // no speed: the song keeps its own
        // Up to 32 the value is ticks a row, above that a tempo.
        if (xx <= 32) {
            mod_ticksperdivision = static_cast<uint16_t>(xx);
        } else {
            mod_bytespertick = settempo(clock, static_cast<unsigned>(xx));
        }
        break;
    default:
        break; // 8
    }
}

// Reads one row; true when it moved playback elsewhere (loop, jump, break).
bool dodiv() {
    const MOD *m = mod_data;
    uint8_t *row = mod_pattern;
    Flow flow{};
    for (CHANNEL &c : channel) {
        const uint8_t *b = mod_pattern;
        mod_pattern += 4;
        c.retrig = 0;
        c.cuttick = -1;
        // A tremolo swings the volume about the row's own, which the next
        // row goes on from.
        if (c.effect == 0x7) c.volume = c.tremvolume;
        // The sample number is split over two bytes. A cell of 11 AC 2C 20 in hex holds sample 18,
        // period 428 and effect C with 32, which sets the volume. A number past the song's samples
        // counts as none, so the channel keeps its sample.
        int s = (b[0] & 0xF0) | b[2] >> 4;
        if (s > m->num_samples) s = 0;
        const int32_t period = (b[0] & 0x0F) << 8 | b[1];
        c.effect = b[2] & 0x0F;
        c.ex = b[3] >> 4;
        c.ey = b[3] & 0x0F;
        if (s) {
            c.sample = static_cast<uint16_t>(s);
            c.volume = static_cast<int8_t>(m->volume[s - 1]);
        }
        // Effects 3 and 5 take the period as a target to slide to, so the sounding sample must not
        // restart.
        if (period && c.effect != 0x3 && c.effect != 0x5) startnote(c, period);
        if (period && (c.effect == 0x5 || c.effect == 0x6 || c.effect == 0xA))
            c.volume = static_cast<int8_t>(m->volume[sampleof(c)]);
        // Keeps slides and vibrato working from a usable period on a channel that has had no note
        // yet.
        if (c.period == 0) c.period = nominalperiod;
        roweffect(c, period, row, flow);
    }
    // A loop takes precedence over a jump or break in the same row.
    if (flow.loop && mod_loopspot) { // a second E6 in the row may have ended the loop
        mod_pattern = mod_loopspot;
        return true;
    }
    if (flow.jump || flow.brk) {
        gotoposition(mod_tablepos + (flow.brk ? 1 : 0));
        return true;
    }
    return false;
}

// Moves towards the target and stops on it: from 428 to 404 at speed 10 the ticks give 418, 408,
// 404. With glissando the speed counts semitones.
void toneportamento(CHANNEL &c, bool glissando) {
    if (c.period < c.target) {
        c.period = glissando ? downsemitone(c.period, c.portaspeed) : c.period + c.portaspeed;
        if (c.period > c.target) c.period = c.target;
    } else if (c.period > c.target) {
        c.period = glissando ? upsemitone(c.period, c.portaspeed) : c.period - c.portaspeed;
        if (c.period < c.target) c.period = c.target;
    }
    c.step = periodstep(c.period);
}

void vibrato(CHANNEL &c) {
    c.step = periodstep(calcvibrato(c.period, c.vibspeed, c.vibdepth));
}

void volumeslide(CHANNEL &c) {
    c.volume = clampvolume(c.volume + c.volslide);
}

void tickeffect(CHANNEL &c) {
    switch (c.effect) {
    case 0x0:
        // The row set the count to 0, so its first tick plays arp[1]. With both nibbles zero the
        // three steps are equal and the note is unchanged.
        c.step = c.arp[++c.arpcount % 3];
        break;
    case 0x1:
        c.period = mod_glissando ? upsemitone(c.period, c.portaspeed) : c.period - c.portaspeed;
        if (c.period < 1) c.period = 1;
        c.step = periodstep(c.period);
        break;
    case 0x2:
        c.period = mod_glissando ? downsemitone(c.period, c.portaspeed) : c.period + c.portaspeed;
        if (c.period > 2000) c.period = 2000;
        c.step = periodstep(c.period);
        break;
    case 0x3:
        toneportamento(c, mod_glissando);
        break;
    case 0x4:
        vibrato(c);
        break;
    case 0x5:
        toneportamento(c, false);
        volumeslide(c);
        break;
    case 0x6:
        vibrato(c);
        volumeslide(c);
        break;
    case 0x7:
        c.volume = clampvolume(calcvibrato(c.tremvolume, c.vibspeed, c.vibdepth * 4));
        break;
    case 0xA:
        volumeslide(c);
        break;
    case 0xE:
        if (c.ex == 0xD) delaytick(c);
        break;
    default:
        break;
    }
}

void dotick() {
    mod_vibratocount++;
    for (int i = 0; i < channels; i++) {
        CHANNEL &c = channel[i];
        // An interval of 3 restarts the sample on ticks 3, 6 and so on within the row.
        if (c.retrig && mod_currenttick % c.retrig == 0) {
            c.pos = 0;
            c.end = mod_data->slength[sampleof(c)];
        }
        if (c.cuttick >= 0 && mod_currenttick >= c.cuttick) c.volume = 0;
        tickeffect(c);
        // The product is stored, so a channel switched off stays silent after being switched on
        // until something sets its volume again.
        c.volume = static_cast<int8_t>(c.volume * mod_channelselect[i]);
    }
}

// Called by mixhalfbuffer when a tick has run out. The finished tick is added to the row first, so
// that finishsong and mod_rowfunc see the whole row.
void tickboundary() {
    mod_rowbytes += ticklength;
    if (mod_currenttick >= (mod_patterndelay + 1) * mod_ticksperdivision) {
        if (mod_tablepos >= mod_data->num_positions &&
            !finishsong(mod_data, mod_on, mod_reset, channel, mod_rowbytes, songreset))
            return;
        if (mod_rowfunc) mod_rowfunc();
        mod_rowbytes = 0;
        mod_patterndelay = 0;
        if (!dodiv() && mod_pattern == mod_pstop) gotoposition(mod_tablepos + 1);
        mod_currenttick = 0;
    }
    mod_currenttick++;
    dotick();
    // Comes after the row's effects, so a new tempo already sizes the tick now starting.
    // mixhalfbuffer reads the result as soon as this returns.
    ticklength = nextticklength(clock, mod_bytespertick);
}

} // namespace

// Only sets flags. A restart takes effect when modplayer next runs.
void ModCommand(int command) {
    playercommand(command, mod_on, mod_reset);
}

CHANNEL *ModChannels() {
    return channel;
}

// Drops the current song without freeing it, so a song has to be set after this call.
void initmod() {
    mod_data = nullptr;
    mod_on = mod_reset = mod_glissando = mod_finetune = 0;
    mod_patterndelay = mod_vibratocount = 0;
    mod_volume = 25;
    std::memset(mod_channelselect, 1, sizeof mod_channelselect);
}

// Needs mod_data to be set, which the mixing interrupt checks before calling.
void modplayer() {
    if (mod_reset) songreset();
    mixhalfbuffer({channel, channels, modloop, tickboundary}, mod_volume, mod_currentbyte,
                  ticklength);
}
