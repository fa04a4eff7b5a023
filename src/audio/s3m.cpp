// S3M player: rows and ticks of the playing song turned into channel
// state, mixed from the mixing interrupt.
#include "audio/s3m.h"

#include <algorithm>
#include <cstring>

#include "audio/sb.h"

// Turns the song in s3m_data into pitch, volume and sample position for the channels that the
// mixer plays. s3mplayer hands mixhalfbuffer the channel array with tickboundary as a callback;
// tickboundary reads a row through sdodiv once the last row's ticks are used up, then runs
// sdotick. Row commands store speeds and amounts in the channel, and tick commands apply them, so
// the two switches must agree on each field. s3m_data has to be set before s3mplayer runs, since
// songreset reads the order, tempo and speed from it.
S3M *s3m_data;
int16_t s3m_on;
int32_t s3m_reset;
uint16_t s3m_order;
uint8_t *s3m_pattern;
uint8_t *s3m_pstop;
int32_t s3m_division;
uint16_t s3m_bytespertick = 220;
int32_t s3m_ticksperdivision = 6;
uint16_t s3m_currentbyte;
int32_t s3m_currenttick;
uint16_t s3m_patterndelay;
uint8_t *s3m_loopspot;
int32_t s3m_divspot;
// -1 while no pattern loop runs, otherwise the jumps back still to make.
int32_t s3m_loopcount = -1;
uint16_t s3m_vibratocount;
int16_t s3m_volume;
uint8_t s3m_channelselect[s3m_maxchannels];
uint16_t s3m_divbytes;
uint32_t s3m_rowbytes;
void (*s3m_rowfunc)();

namespace {

// Periods of the twelve semitones from the octave's first note, x 64.
constexpr uint32_t s3m_period[12] = {1712 * 64, 1616 * 64, 1524 * 64, 1440 * 64,
                                     1356 * 64, 1280 * 64, 1208 * 64, 1140 * 64,
                                     1076 * 64, 1016 * 64, 960 * 64,  907 * 64};
// Volume change of a retrigger by the high nibble of its parameter; 91 to
// 94 stand for x 2/3, x 1/2, x 3/2 and x 2.
constexpr int32_t s3m_retvol[16] = {0, -1, -2, -4, -8, -16, 91, 92, 0, 1, 2, 4, 8, 16, 93, 94};

constexpr uint32_t clockhz = 14317056;
constexpr int32_t maxperiod = 0xFFFFF;
constexpr int maxvolume = 63;

// Commands, 1 = A.
enum : uint8_t {
    cmdA = 1,
    cmdB,
    cmdC,
    cmdD,
    cmdE,
    cmdF,
    cmdG,
    cmdH,
    cmdK = 11,
    cmdL,
    cmdO = 15,
    cmdQ = 17,
    cmdS = 19,
    cmdT,
    cmdU
};

CHANNEL channel[s3m_maxchannels];
int32_t channels;

TEMPOCLOCK clock;
uint16_t ticklength; // output samples of the tick playing

// 64 empty rows of the widest song: what a pattern not stored plays.
struct Blank {
    uint8_t cells[s3m_rows * s3m_maxchannels * s3m_cellbytes];
    Blank() { s3m_emptycells(cells, s3m_rows * s3m_maxchannels); }
} blank;

// Row effects that move playback, gathered over the channels.
struct Flow {
    bool jump = false, brk = false, loop = false;
    int target = 0, row = 0;
};

// Sets the pitch heard without changing c.period, which is what vibrato needs. The step is in
// 1/256 of a source sample per output sample, and the lower clamp keeps the divisor from being
// zero.
void setstep(CHANNEL &c, int32_t period) {
    period = std::clamp(period, 1, maxperiod);
    c.step = static_cast<uint32_t>(uint64_t{clockhz / static_cast<uint32_t>(period)} * 256 /
                                   sample_rate);
}

void setperiod(CHANNEL &c, int32_t period) {
    c.period = std::clamp(period, 1, maxperiod);
    setstep(c, c.period);
}

// The period of a note played by instrument `i`; 0 when it cannot sound.
int32_t noteperiod(uint8_t note, int i) {
    const uint32_t k = s3m_data->c2spd[i];
    if (k == 0) return 0;
    const uint64_t p =
        (uint64_t{s3m_period[note & 0x0F]} * 13381 / (uint64_t{1} << (note >> 4))) * 10 / k;
    return static_cast<int32_t>(std::clamp<uint64_t>(p, 1, maxperiod));
}

int8_t clampvolume(int v) {
    return static_cast<int8_t>(std::clamp(v, 0, maxvolume));
}

// For this player c.replen holds the loop's end, not its length, as setinstrument stores loopend
// there.
bool s3mloop(const CHANNEL &c, uint32_t &start, uint32_t &end) {
    if (!(c.sampflags & 1)) return false;
    start = c.repstart;
    end = c.replen;
    return true;
}

int32_t scalcvibrato(int32_t base, int32_t speed, int32_t depth) {
    return vibratoperiod(s3m_vibratocount, base, speed, depth);
}

// Moves to `row` of order position `pos`, passing over skip markers; past
// the order list the song ends once the row playing has played whole.
void gotoposition(int pos, int row) {
    const S3M *m = s3m_data;
    while (pos < m->orders && m->order[pos] == s3m_skip) pos++;
    s3m_order = static_cast<uint16_t>(pos);
    // s3m_order now lies past the list, which tickboundary tests at the end of the row; the
    // pattern pointers stay on the old pattern.
    if (pos >= m->orders) return;
    uint8_t *start = m->pattern_data[m->order[pos]];
    if (!start) start = blank.cells;
    s3m_pstop = start + s3m_rows * s3m_divbytes;
    s3m_pattern = start + row * s3m_divbytes;
    s3m_division = row;
    // The mark points into the pattern just left, so a loop does not carry over.
    s3m_loopspot = nullptr;
    s3m_loopcount = -1;
}

void songreset() {
    const S3M *m = s3m_data;
    std::memset(channel, 0, sizeof channel);
    channels = m->channelnum;
    // gotoposition measures rows with s3m_divbytes, so this has to come before it.
    s3m_divbytes = static_cast<uint16_t>(s3m_cellbytes * channels);
    clock = {};
    s3m_bytespertick = settempo(clock, m->inittempo);
    ticklength = 0;
    s3m_rowbytes = 0;
    s3m_ticksperdivision = m->initspeed;
    s3m_currentbyte = 0;
    s3m_currenttick = 0;
    s3m_patterndelay = 0;
    s3m_reset = 0;
    gotoposition(0, 0);
}

void setvolumeslide(CHANNEL &c) {
    const int x = c.ex >> 4, y = c.ex & 0x0F;
    c.volslide = x ? x : -y;
}

// D: fine slides happen once here, others each tick.
void volumeslide(CHANNEL &c) {
    const int x = c.ex >> 4, y = c.ex & 0x0F;
    // 0xF3 takes 3 off once and 0x3F adds 3 once, with volslide cleared so that the ticks add
    // nothing; a zero parameter keeps the slide already set.
    if (x == 0x0F && y > 0 && y < 0x0F) {
        c.volume = clampvolume(c.volume - y);
        c.volslide = 0;
    } else if (y == 0x0F && x > 0 && x < 0x0F) {
        c.volume = clampvolume(c.volume + x);
        c.volslide = 0;
    } else if (c.ex) {
        setvolumeslide(c);
    }
}

// E and F: `sign` +1 slides the period down in pitch, -1 up.
void portamento(CHANNEL &c, int sign) {
    const int x = c.ex >> 4, y = c.ex & 0x0F;
    if (x == 0x0F || x == 0x0E) {
        // 0xF2 moves the period by 6 and 0xE2 by 2, once; portaspeed 0 then leaves tickcommand
        // nothing to add.
        c.fineamount = sign * (x == 0x0F ? 3 * y : y);
        c.finemode = 1;
        c.portaspeed = 0;
        setperiod(c, c.period + c.fineamount);
    } else if (c.ex == 0 && c.finemode) {
        c.portaspeed = 0;
        setperiod(c, c.period + c.fineamount);
    } else if (c.ex) {
        c.portaspeed = 3 * c.ex;
        c.finemode = 0;
    }
}

void setvibrato(CHANNEL &c, int32_t depthperiod) {
    const int x = c.ex >> 4, y = c.ex & 0x0F;
    // The wave position is one count for the whole song, so new parameters restart it for all
    // channels.
    if (c.ex) s3m_vibratocount = 0;
    if (x) c.vibspeed = x;
    // The depth grows with the period, so the swing is about the same interval whatever the pitch:
    // y 4 at period 1712 gives 33. The product can pass 32 bits, hence int64_t.
    if (y) c.vibdepth = static_cast<int32_t>(int64_t{y} * depthperiod * 595 / 120000);
}

// With SB2, the first pass sets the count to 1 and jumps, the second jumps and leaves 0, and the
// third goes on and leaves -1: three plays in all. SB0 met again while the count is running
// changes nothing.
void patternloop(uint8_t *row, int y, Flow &flow) {
    if (s3m_loopcount < 0) {
        if (y == 0) {
            s3m_loopspot = row;
            // One less than the row, because sdodiv adds 1 when it jumps back; the pattern's start
            // is therefore -1.
            s3m_divspot = s3m_division - 1;
        } else {
            if (!s3m_loopspot) {
                s3m_loopspot = s3m_pstop - s3m_rows * s3m_divbytes;
                s3m_divspot = -1;
            }
            s3m_loopcount = y - 1;
            flow.loop = true;
        }
    } else if (y) {
        if (s3m_loopcount)
            flow.loop = true;
        else
            s3m_loopspot = nullptr;
        s3m_loopcount--;
    }
}

void rowspecial(CHANNEL &c, uint8_t *row, Flow &flow) {
    if (c.ex < 0x80 || c.ex >= 0xF0) return;
    const int y = c.ex & 0x0F;
    switch (c.ex >> 4) {
    case 0xB:
        patternloop(row, y, flow);
        break;
    case 0xC:
        c.cuttick = static_cast<int8_t>(y);
        break;
    case 0xD:
        delaynote(c, y);
        break;
    case 0xE:
        // tickboundary stretches the row to y + 1 times its ticks: SE2 at speed 6 lasts 18.
        s3m_patterndelay = static_cast<uint16_t>(y);
        break;
    default:
        break;
    }
}

void rowcommand(CHANNEL &c, uint8_t *row, Flow &flow) {
    const int xx = c.ex;
    switch (c.effect) {
    case cmdA:
        s3m_ticksperdivision = xx;
        break;
    case cmdB:
        flow.jump = true, flow.target = xx;
        break;
    case cmdC:
        flow.brk = true, flow.row = xx < s3m_rows ? xx : 0;
        break;
    case cmdD:
        volumeslide(c);
        break;
    case cmdE:
        portamento(c, 1);
        break;
    case cmdF:
        portamento(c, -1);
        break;
    case cmdG:
        if (xx) c.portaspeed = 3 * xx;
        break;
    case cmdH:
        setvibrato(c, c.period);
        break;
    case cmdK:
    case cmdL:
        setvolumeslide(c);
        break;
    case cmdO:
        c.setcount(static_cast<uint32_t>(xx) * 256);
        // Offset 8192 with a loop from 1000 to 3000 comes down by 2000 at a time to 2192. The test
        // for a loop longer than zero keeps this from running forever.
        if (c.sampflags & 1 && c.replen > c.repstart)
            while (c.count() > c.replen) c.setcount(c.count() - (c.replen - c.repstart));
        break;
    case cmdQ:
        if (xx & 0x0F) c.retrig = static_cast<uint8_t>(xx & 0x0F);
        c.volslide = s3m_retvol[xx >> 4];
        break;
    case cmdS:
        rowspecial(c, row, flow);
        break;
    case cmdT:
        if (xx) s3m_bytespertick = settempo(clock, static_cast<unsigned>(xx));
        break;
    case cmdU:
        setvibrato(c, c.period / 4);
        break;
    default:
        break;
    }
}

// The instrument's sample on the channel, from its start.
void setinstrument(CHANNEL &c, int i, bool volumegiven) {
    const S3M *m = s3m_data;
    c.sample = static_cast<uint16_t>(i);
    c.data = m->c2spd[i] ? m->sdata[i] : nullptr; // without a C2 speed it has no pitch
    c.sampflags = m->sflag[i];
    c.repstart = m->loopbegin[i];
    c.replen = m->loopend[i];
    c.end = c.sampflags & 1 ? m->loopend[i] : m->slength[i];
    c.pos = 0;
    // The row's own volume was stored before this call and must not be overwritten.
    if (!volumegiven) c.volume = static_cast<int8_t>(m->volume[i]);
}

// Reads one row; true when it moved playback elsewhere (loop, jump, break).
bool sdodiv() {
    uint8_t *row = s3m_pattern;
    Flow flow;
    for (int i = 0; i < channels; i++) {
        CHANNEL &c = channel[i];
        const uint8_t *cell = s3m_pattern;
        s3m_pattern += s3m_cellbytes;
        const uint8_t note = cell[0], instrument = cell[1], volume = cell[2];
        c.cuttick = -1;
        c.effect = cell[3];
        c.ex = cell[4];
        if (volume != s3m_novolume)
            c.volume = static_cast<int8_t>(std::min<int>(volume, maxvolume));
        if (note == s3m_noteoff) {
            c.data = nullptr;
            c.pos = 0;
            c.end = 0;
        } else {
            if (instrument) setinstrument(c, instrument - 1, volume != s3m_novolume);
            const int32_t period = note == s3m_nonote ? 0 : noteperiod(note, c.sample);
            if (period && c.effect == cmdG) {
                // Tone portamento leaves the sounding pitch alone and only records where the ticks
                // should slide to.
                c.target = period;
            } else if (period) {
                setperiod(c, period);
                c.pos = 0;
            }
        }
        // Runs after the note is set: vibrato and fine slides need the new period, and a sample
        // offset would be lost when the note goes back to the start.
        rowcommand(c, row, flow);
    }
    if (flow.loop && s3m_loopspot) { // a second SB in the row may have ended the loop
        s3m_pattern = s3m_loopspot;
        s3m_division = s3m_divspot + 1;
        return true;
    }
    if (flow.jump || flow.brk) {
        const int pos = (flow.jump ? flow.target : s3m_order) + (flow.brk ? 1 : 0);
        gotoposition(pos, flow.brk && !flow.jump ? flow.row : 0);
        return true;
    }
    return false;
}

void toneportamento(CHANNEL &c) {
    // Stops exactly on the target: from 1000 to 980 at speed 15 the periods are 985 and 980.
    if (c.period < c.target)
        c.period = std::min(c.period + c.portaspeed, c.target);
    else if (c.period > c.target)
        c.period = std::max(c.period - c.portaspeed, c.target);
    setstep(c, c.period);
}

void vibrato(CHANNEL &c) {
    setstep(c, scalcvibrato(c.period, c.vibspeed, c.vibdepth));
}

void slidevolume(CHANNEL &c) {
    c.volume = clampvolume(c.volume + c.volslide);
}

void retrigger(CHANNEL &c) {
    // Ticks count from 1, so an interval of 3 at speed 6 restarts the sample on ticks 3 and 6.
    if (c.retrig && s3m_currenttick % c.retrig == 0) c.pos = 0;
    const int v = c.volume;
    switch (c.volslide) {
    case 91:
        c.volume = clampvolume(v * 2 / 3);
        break;
    case 92:
        c.volume = clampvolume(v / 2);
        break;
    case 93:
        c.volume = clampvolume(v * 3 / 2);
        break;
    case 94:
        c.volume = clampvolume(v * 2);
        break;
    default:
        slidevolume(c);
        break;
    }
}

void tickcommand(CHANNEL &c) {
    switch (c.effect) {
    case cmdD:
        slidevolume(c);
        break;
    case cmdE:
        setperiod(c, c.period + c.portaspeed);
        break;
    case cmdF:
        setperiod(c, c.period - c.portaspeed);
        break;
    case cmdG:
        toneportamento(c);
        break;
    case cmdH:
    case cmdU:
        vibrato(c);
        break;
    case cmdK:
        slidevolume(c);
        vibrato(c);
        break;
    case cmdL:
        slidevolume(c);
        toneportamento(c);
        break;
    case cmdQ:
        retrigger(c);
        break;
    case cmdS:
        // SC3 plays ticks 1 and 2 and is silent from tick 3 on; SC0 is silent at once.
        if (c.ex >> 4 == 0xC && s3m_currenttick >= c.cuttick) c.volume = 0;
        if (c.ex >> 4 == 0xD && delaytick(c)) c.pos = 0;
        break;
    default:
        break;
    }
}

void sdotick() {
    s3m_vibratocount++;
    for (int i = 0; i < channels; i++) {
        CHANNEL &c = channel[i];
        tickcommand(c);
        // The flag is a factor of 0 or 1, and the product is stored: a channel switched off keeps
        // volume 0 until something raises it again.
        c.volume = static_cast<int8_t>(c.volume * s3m_channelselect[i]);
    }
}

void tickboundary() {
    // ticklength still holds the tick just played, so it is added before the last line sets the
    // next one.
    s3m_rowbytes += ticklength;
    if (s3m_currenttick >= (s3m_patterndelay + 1) * s3m_ticksperdivision) {
        if (s3m_order >= s3m_data->orders &&
            !finishsong(s3m_data, s3m_on, s3m_reset, channel, s3m_rowbytes, songreset))
            return;
        if (s3m_rowfunc) s3m_rowfunc();
        s3m_rowbytes = 0;
        s3m_patterndelay = 0;
        // After a jump, gotoposition or the loop has already set the row, so counting on here
        // would skip one.
        if (!sdodiv()) {
            s3m_division++;
            if (s3m_pattern == s3m_pstop) gotoposition(s3m_order + 1, 0);
        }
        s3m_currenttick = 0;
    }
    s3m_currenttick++;
    sdotick();
    // Comes after the row, so that a T command there holds from this row's first tick.
    ticklength = nextticklength(clock, s3m_bytespertick);
}

} // namespace

void S3MCommand(int command) {
    playercommand(command, s3m_on, s3m_reset);
}

CHANNEL *S3MChannels() {
    return channel;
}

void inits3m() {
    s3m_loopcount = -1;
    s3m_vibratocount = 0;
    // Makes the next s3mplayer call start the song afresh; s3m_data is null after this, so a song
    // has to be set first.
    s3m_reset = 1;
    s3m_volume = 25;
    s3m_on = 0;
    s3m_patterndelay = 0;
    s3m_data = nullptr;
    std::memset(s3m_channelselect, 1, sizeof s3m_channelselect);
}

void s3mplayer() {
    // Done before mixing, because it also sets the channel count passed below.
    if (s3m_reset) songreset();
    mixhalfbuffer({channel, channels, s3mloop, tickboundary}, s3m_volume, s3m_currentbyte,
                  ticklength);
}
