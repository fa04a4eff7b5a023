// Sound Blaster driver: card settings, the output buffers and the state
// the mixing interrupt shares with the players.
#pragma once

#include <cstdint>

// Output buffers. mix_buffer holds dma_bufferlen + 5 accumulators; the
// players add into the first dma_bufferlen of them.
extern uint16_t dma_bufferlen;
extern uint8_t *dma_buffer[2];
extern volatile int16_t dma_currentbuffer;
extern int16_t *mix_buffer;
extern uint16_t sample_rate;

// Retrace watching while mixing, and the interrupt's clocks.
extern uint8_t sync_on;
extern uint16_t bytes_per_synccheck;
extern uint16_t syncbytecount;
extern volatile uint32_t vclock;
extern volatile uint16_t vsyncclock;
extern int16_t vinit;
extern volatile uint16_t DSP_overhead;

// 256 * sin(2 pi i / 100), truncated: the players' vibrato table.
extern const int16_t vsin[100];

// With sync_on set, a retrace seen now ends the next GadwickVSync at once.
void retracecheck();
// The same, once every bytes_per_synccheck calls: for per-sample loops.
void retracecount();

int SBSetUp();
void GoGadwick();
void DropDeadGadwick();
void SBCleanUp();
uint16_t SetSampleRate(uint16_t rate);
