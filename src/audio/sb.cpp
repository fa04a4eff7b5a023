// Sound Blaster driver: the library's state, set-up, output start and
// stop, the sample rate and the load measurement.
#include "audio/sb.h"

#include "audio/timer.h"

// getsbenv overwrites only the settings whose letter and digits it finds in BLASTER, so these
// defaults stand in for missing fields.
uint16_t io_addr = 0x220;
uint16_t intnr = 5;
uint16_t dma_ch = 1;
uint16_t card_id = 1;
uint16_t midi_mpuport = 0x330;
int16_t mpu_available;
uint16_t dsp_vers;
const uint16_t sbportlist[6] = {0x220, 0x240, 0x210, 0x230, 0x250, 0x260};
const uint8_t sbirqlist[8] = {5, 7, 2, 3, 10, 11, 12, 15};

uint16_t dma_bufferlen = 64;
uint8_t *dma_buffer[2];
volatile int16_t dma_currentbuffer;
int16_t *mix_buffer;
uint8_t dma_controlbyte = 0x58;
uint16_t sample_rate = 11000;

int16_t sberr;
// Indexed by sberr: SBSetUp sets 4, the last entry, when either buffer allocation fails.
const char *const errname[5] = {"Cannot detect FMchip", "Cannot detect DSP",
                                "Cannot find an open IRQ", "Cannot find an open DMA channel",
                                "Cannot allocate memory for DMA buffer"};
volatile int16_t tst_cnt;
uint16_t mue3;
uint16_t mue23;
char korapstr[255];
const char kordebugstring[] = "*** DEBUGGING STRING ***\n";
isr_t handlerint = sbint;
isr_t oldsbvector;
isr_t oldtestvector;
const char *blasterenv;

int16_t debug_lowdsp;
int16_t debug_reverseflipflop;
// -1 leaves the choice to the DSP version test in GoGadwick; another value overrides it.
int16_t debug_forceflipflop = -1;

uint8_t sync_on;
uint16_t bytes_per_synccheck = 8;
uint16_t syncbytecount;
volatile uint32_t vclock;
volatile uint16_t vsyncclock;
uint16_t vsync_toolong = 4;
int16_t vinit;
volatile uint16_t DSP_overhead;

const int16_t vsin[100] = {
    0,    16,   32,   47,   63,   79,   94,   108,  123,  137,  150,  163,  175,  186,  197,
    207,  216,  224,  231,  238,  243,  247,  251,  253,  255,  256,  255,  253,  251,  247,
    243,  238,  231,  224,  216,  207,  197,  186,  175,  163,  150,  137,  123,  108,  94,
    79,   63,   47,   32,   16,   0,    -16,  -32,  -47,  -63,  -79,  -94,  -108, -123, -137,
    -150, -163, -175, -186, -197, -207, -216, -224, -231, -238, -243, -247, -251, -253, -255,
    -256, -255, -253, -251, -247, -243, -238, -231, -224, -216, -207, -197, -186, -175, -163,
    -150, -137, -123, -108, -94,  -79,  -63,  -47,  -32,  -16};

namespace {

const char *const version = "0.73 (beta)";

// The block the DMA halves live in, as allocated (dma_buffer[0] may lie
// further in, see allocdma).
uint8_t *dma_block;

// Compares the linear addresses of the first and last byte; a difference above bit 15 means two
// pages. 133 bytes at 0x1FFC0 end at 0x20044, so they cross. bytes must not be 0.
bool crosspage(const uint8_t *p, uint32_t bytes) {
    uint32_t linear = far2long(p);
    return (linear ^ (linear + bytes - 1)) & 0xFFFF0000;
}

// The DMA controller cannot cross a 64 KB page within a transfer. A block
// that would is replaced by one twice its size, in which a window of the
// size needed starts at the page boundary if it does not fit before it.
uint8_t *allocdma(uint32_t bytes) {
    dma_block = static_cast<uint8_t *>(farmalloc(bytes));
    if (!dma_block || !crosspage(dma_block, bytes)) return dma_block;
    farfree(dma_block);
    dma_block = static_cast<uint8_t *>(farmalloc(2 * bytes));
    if (!dma_block || !crosspage(dma_block, bytes)) return dma_block;
    // The first `bytes` bytes cross the boundary, so the offset to it is below `bytes` and the
    // window fits in the doubled block. At page offset 0xFFC0 the window starts 64 bytes in.
    // dma_block keeps the address that farfree needs.
    return dma_block + (0x10000 - (far2long(dma_block) & 0xFFFF));
}

} // namespace

int SBSetUp() {
    dbprintf("Gadwick's Audio Tools Version %s\n", version);
    dbprintf("SBSetUp() - InitTimerFunctions\n");
    InitTimerFunctions();
    // mcalc turns microseconds into delay steps using tval, so InitTimerFunctions must have
    // measured it first.
    mue3 = mcalc(6);
    mue23 = mcalc(46);
    dbprintf("SBSetUp() - mcalcs- [m3: %u] [m23: %u]\n", mue3, mue23);
    if (!whichcard()) return 0;
    dsp_vers = DSPGetVersion();
    dbprintf("SBSetUp() - DSP version: %d.%d%d\n", dsp_vers >> 8, (dsp_vers & 0xFF) / 10,
             (dsp_vers & 0xFF) % 10);
    dbprintf("SBSetUp() - Processed BLASTER=A%X P%X I%u D%u T%u\n", io_addr, midi_mpuport, intnr,
             dma_ch, card_id);
    DSPWrite(0xD1);

    uint8_t *block = allocdma(2u * dma_bufferlen + 5);
    if (!block) {
        sberr = 4;
        return 0;
    }
    dma_buffer[0] = block;
    dma_buffer[1] = block + dma_bufferlen;
    mix_buffer = static_cast<int16_t *>(farmalloc(2u * dma_bufferlen + 10));
    if (!mix_buffer) {
        sberr = 4;
        return 0;
    }
    // The inclusive bound writes one element past each half, which the spare bytes in both
    // allocations cover.
    for (int i = 0; i <= dma_bufferlen; i++) {
        dma_buffer[0][i] = mix_silence;
        dma_buffer[1][i] = mix_silence;
        mix_buffer[i] = mix_silence;
    }
    // Comes after dsp_vers is read, because the rate limit depends on it.
    SetSampleRate(11000);
    vinit = 1;
    return 1;
}

// Clamping keeps the divisor within 22 to 250, so the time constant fits a byte. The rate returned
// is the one the whole divisor gives: 11000 yields divisor 90, byte 166 and 11111 Hz.
uint16_t SetSampleRate(uint16_t rate) {
    if (rate < 4000) rate = 4000;
    if (rate > 45000) rate = 45000;
    if (rate > 22000 && dsp_vers < 0x200) rate = 22000;
    uint16_t divisor = static_cast<uint16_t>(1000000 / rate);
    DSPWrite(0x40);
    DSPWrite(static_cast<uint8_t>(256 - divisor));
    sample_rate = static_cast<uint16_t>(1000000 / divisor);
    return sample_rate;
}

void GoGadwick() {
    // The handler must be in place before the DSP is asked for an interrupt below.
    sbsetvector();
    if (debug_lowdsp) dsp_vers = static_cast<uint16_t>(debug_lowdsp);
    if (dsp_vers >= 0x300) debug_reverseflipflop = 1;
    if (debug_forceflipflop != -1) debug_reverseflipflop = debug_forceflipflop;

    // Both counts are one less than the bytes moved. With 64-byte halves the DMA covers 128 bytes
    // (127) while the DSP counts 64 (63), giving an interrupt per half.
    uint16_t half = dma_bufferlen - 1;
    uint16_t whole = 2 * dma_bufferlen - 1;
    if (dsp_vers >= 0x400) {
        dmaset(dma_buffer[0], whole, dma_ch);
        DSPWrite(0xC6);
        DSPWrite(0x00);
        dspwritecount(half);
    } else if (dsp_vers >= 0x200) {
        DSPWrite(0x48);
        dspwritecount(half);
        dmaset(dma_buffer[0], whole, dma_ch);
        DSPWrite(dsp_vers >= 0x300 ? 0x90 : 0x1C);
    } else {
        // This is 0x58 without the DMA controller's auto-initialize bit: a transfer stops at its
        // end instead of wrapping. No transfer is programmed here.
        dma_controlbyte = 0x48;
    }
    DSPWrite(0xF2);
    // Returns only once vclock has moved, so interrupts must be enabled by the caller.
    uint32_t start = vclock;
    while (vclock == start) mdelay(1);
}

// Output is halted before the vector is removed, so an interrupt arriving meanwhile still finds
// the handler.
void DropDeadGadwick() {
    DSPWrite(0xD0);
    if (dsp_vers >= 0x200) DSPWrite(0xDA);
    DSPWrite(0xD0);
    sbremovevector();
}

// Leaves the interrupt vector alone; call DropDeadGadwick first. Frees dma_block rather than
// dma_buffer[0], which may point inside the block.
void SBCleanUp() {
    DSPWrite(0xD3);
    DSPReset();
    farfree(dma_block);
    farfree(mix_buffer);
    dma_block = nullptr;
    dma_buffer[0] = dma_buffer[1] = nullptr;
    mix_buffer = nullptr;
}

void MPUExit() {
    if (!mpu_available) return;
    vdisable();
    outportb(midi_mpuport + 1, 0xFF);
    venable();
}

// Relates timer ticks (about 1.193 MHz) to the playing time of one half, in tenths of a percent:
// 700 ticks at 11000 Hz with 64 bytes give 100.
uint16_t PercentOverhead(uint16_t ticks) {
    return static_cast<uint16_t>(uint32_t{sample_rate} * ticks / (dma_bufferlen * 1193u));
}

// Resets variables only: buffers still allocated are forgotten, not freed, and the card is not
// touched.
void resetsb() {
    io_addr = 0x220;
    intnr = 5;
    dma_ch = 1;
    card_id = 1;
    midi_mpuport = 0x330;
    mpu_available = 0;
    dsp_vers = 0;
    dma_bufferlen = 64;
    dma_block = nullptr;
    dma_buffer[0] = dma_buffer[1] = nullptr;
    dma_currentbuffer = 0;
    mix_buffer = nullptr;
    dma_controlbyte = 0x58;
    sample_rate = 11000;
    sberr = 0;
    tst_cnt = 0;
    mue3 = mue23 = 0;
    korapstr[0] = 0;
    handlerint = sbint;
    oldsbvector = oldtestvector = nullptr;
    blasterenv = nullptr;
    debug_lowdsp = 0;
    debug_reverseflipflop = 0;
    debug_forceflipflop = -1;
    sync_on = 0;
    bytes_per_synccheck = 8;
    syncbytecount = 0;
    vclock = 0;
    vsyncclock = 0;
    vsync_toolong = 4;
    vinit = 0;
    DSP_overhead = 0;
}
