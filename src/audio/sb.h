// Sound Blaster driver: card settings, the output buffers and the state
// the mixing interrupt shares with the players, detection, set-up, output
// start and stop, and the services around them.
#pragma once

#include <cstdint>

#include "pc/dos.h"

// Card settings, from BLASTER or found by probing.
extern uint16_t io_addr;
extern uint16_t intnr;
extern uint16_t dma_ch;
extern uint16_t card_id;
extern uint16_t midi_mpuport;
extern int16_t mpu_available;
extern uint16_t dsp_vers;
extern const uint16_t sbportlist[6];
extern const uint8_t sbirqlist[8];

// Output buffers. mix_buffer holds dma_bufferlen + 5 accumulators; the
// players add into the first dma_bufferlen of them.
extern uint16_t dma_bufferlen;
extern uint8_t *dma_buffer[2];
extern volatile int16_t dma_currentbuffer;
extern int16_t *mix_buffer;
extern uint8_t dma_controlbyte;
extern uint16_t sample_rate;

// The level the card's DAC rests at: what an empty mix plays.
constexpr uint8_t mix_silence = 128;

// A sample times a volume, scaled down by 2^shift into the mix: to the
// nearest step, halves away from zero, so that scaling adds no offset.
inline int16_t scaledsample(int32_t product, int shift) {
    const int32_t half = int32_t{1} << (shift - 1);
    return static_cast<int16_t>(product >= 0 ? (product + half) >> shift
                                             : -((half - product) >> shift));
}

// Status and diagnostics.
extern int16_t sberr;
extern const char *const errname[5];
extern volatile int16_t tst_cnt;
extern uint16_t mue3;
extern uint16_t mue23;
extern char korapstr[255];
extern const char kordebugstring[];
extern isr_t handlerint;
extern isr_t oldsbvector;
extern isr_t oldtestvector;
extern const char *blasterenv;

// Tuning and debugging switches.
extern int16_t debug_lowdsp;
extern int16_t debug_reverseflipflop;
extern int16_t debug_forceflipflop;

// Retrace watching while mixing, and the interrupt's clocks.
extern uint8_t sync_on;
extern uint16_t bytes_per_synccheck;
extern uint16_t syncbytecount;
extern volatile uint32_t vclock;
extern volatile uint16_t vsyncclock;
extern uint16_t vsync_toolong;
extern int16_t vinit;
extern volatile uint16_t DSP_overhead;

// 256 * sin(2 pi i / 100), truncated: the players' vibrato table.
extern const int16_t vsin[100];

// With sync_on set, a retrace seen now ends the next GadwickVSync at once.
void retracecheck();
// The same, once every bytes_per_synccheck calls: for per-sample loops.
void retracecount();

// Host interface.
int SBSetUp();
void GoGadwick();
void DropDeadGadwick();
void SBCleanUp();
uint16_t SetSampleRate(uint16_t rate);
int DSPReset();
uint8_t DSPRead();
void DSPWrite(uint8_t value);
uint16_t DSPGetVersion();
// A transfer length for the DSP: low byte, then high byte.
void dspwritecount(uint16_t count);
int getsbenv();
int cardcheck();
int whichcard();
void MPUExit();
void GadwickVSync();
void TimeVSync();
uint16_t PercentOverhead(uint16_t ticks);

// The mixing interrupt (handler.cpp), installed through handlerint.
void sbint();

// DMA, vectors and masks.
void dmaset(const uint8_t *buffer, uint16_t count, uint16_t channel);
uint32_t far2long(const void *p);
int int2vect(int line);
void enableint(int line);
void disableint(int line);
void testdisableint(int line, uint8_t *mask);
void sbsetvector();
void sbremovevector();
// Acknowledges the DSP's interrupt and ends it on both controllers.
void ackint();

// Back to the program-start state (tests).
void resetsb();
