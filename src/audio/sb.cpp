// TODO(sound card issue): no Sound Blaster driver yet; set-up always fails,
// so the game falls back to the PC speaker.
#include "audio/sb.h"

#include "pc/dos.h"

uint16_t dma_bufferlen = 64;
uint8_t *dma_buffer[2];
volatile int16_t dma_currentbuffer;
int16_t *mix_buffer;
uint16_t sample_rate = 11000;

uint8_t sync_on;
uint16_t bytes_per_synccheck = 8;
uint16_t syncbytecount;
volatile uint32_t vclock;
volatile uint16_t vsyncclock;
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

void retracecheck() {
    if (sync_on && (inportb(0x3DA) & 0x08)) vsyncclock = 1000;
}

void retracecount() {
    if (sync_on && syncbytecount++ % bytes_per_synccheck == 0) retracecheck();
}

int SBSetUp() {
    return 0;
}
void GoGadwick() {}
void DropDeadGadwick() {}
void SBCleanUp() {}
uint16_t SetSampleRate(uint16_t rate) {
    return sample_rate = rate;
}
