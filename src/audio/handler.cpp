// The mixing interrupt: once per played half-buffer it copies the samples
// mixed last time into the free half, mixes the next ones from the effect
// and music players, restarts a single-cycle card and acknowledges.
#include "audio/mod.h"
#include "audio/s3m.h"
#include "audio/sb.h"
#include "audio/timer.h"
#include "audio/wav.h"

namespace {

void copyout() {
    uint8_t *half = dma_buffer[dma_currentbuffer];
    for (int i = 0; i < dma_bufferlen; i++) {
        int16_t &sample = mix_buffer[i];
        if (sample > 255) sample = 255;
        if (sample < 0) sample = 0;
        half[i] = static_cast<uint8_t>(sample);
        retracecount();
    }
}

void flip() {
    dma_currentbuffer = dma_currentbuffer ^ 1;
}

void mix() {
    for (int i = 0; i <= dma_bufferlen; i++) mix_buffer[i] = mix_silence;
    if (soundlist) wavplayer();
    limiteffects();
    retracecheck();
    if (mod_bytespertick < dma_bufferlen) mod_on = 0;
    if (s3m_bytespertick < dma_bufferlen) s3m_on = 0;
    if (mod_on && mod_data) modplayer();
    if (s3m_on && s3m_data) s3mplayer();
}

// Below DSP 2.00 every half is one block, started here.
void playsingle() {
    uint16_t count = dma_bufferlen - 1;
    dmaset(dma_buffer[dma_currentbuffer], count, dma_ch);
    retracecheck();
    DSPWrite(0x14);
    dspwritecount(count);
}

} // namespace

void sbint() {
    vdisable();
    if (DSP_overhead) TimerOn();
    if (debug_reverseflipflop) flip();
    retracecheck();
    copyout();
    if (!debug_reverseflipflop) flip();
    if (vinit) {
        initwav();
        initmod();
        inits3m();
        vinit = 0;
    }
    retracecheck();
    mix();
    if (dsp_vers < 0x200) playsingle();
    vclock = vclock + 1;
    vsyncclock = vsyncclock + 1;
    if (DSP_overhead) DSP_overhead = TimerOff();
    ackint();
    venable();
}
