// Wave effects: sample pieces (WAVE), the pool of effect tokens, the play
// list the mixing interrupt plays, and the commands that steer an effect.
#pragma once

#include <cstdint>

#include "pc/dos.h"

// One piece of a sample sequence; long samples are chains of pieces.
struct WAVE {
    int32_t id; // sequence id, the same in every piece (negative)
    uint16_t sample_rate;
    uint16_t byte_rate;
    const int8_t *data;
    uint32_t chunk_size;  // samples in this piece
    uint32_t sample_size; // samples in the whole sequence
    WAVE *next;
    WAVE *head;
};

// A record's address as SoundActive takes it: its linear address, made
// negative, which no effect id can be.
inline int32_t waveaddress(const WAVE *wave) {
    return -static_cast<int32_t>(far2linear(wave));
}

// One playing or waiting effect. In raw mode the integer part of pos counts
// the samples left in the piece minus one (see tokencount).
struct SOUNDTOKEN {
    const int8_t *data;
    WAVE *wave;
    int32_t end;
    uint32_t pos; // 24.8 fixed point
    uint16_t step;
    int16_t repeat; // further plays: 0 none, -1 without end
    uint8_t volume; // 0..63, 32 = the sample's own level
    uint8_t active;
    int32_t id;
    int16_t mode; // 0 resampled, 1 raw, 2 free
    SOUNDTOKEN *chain;
    SOUNDTOKEN *next;
    void (*chainfunc)();
};

constexpr int soundtokens = 50;
constexpr int16_t max_sounds_in_queue = 16;
constexpr uint32_t wave_piece = 64000;
// Room LoadWave needs in the caller's message buffer.
constexpr int wave_message_size = 160;

extern SOUNDTOKEN soundtoken[soundtokens];
extern SOUNDTOKEN *soundlist;
extern int16_t sounds_in_queue;
extern int32_t sampleid;
extern int32_t waveidseed;

WAVE *LoadWave(const char *filename, char *message);
WAVE *LoadWaveFromMemory(WAVE *head, const int8_t *samples, uint32_t length);
void FreeWave(WAVE *wave);

int32_t PlaySound(WAVE *wave, int16_t mode);
int32_t ChainSoundEffect(WAVE *wave, int16_t mode, int32_t id);
int16_t AddChainFunction(int32_t id, void (*function)());
void AlterSoundEffect(int32_t id, int16_t command, int32_t value);
int32_t SoundActive(int32_t x);

// The mixing interrupt's entry points.
void initwav();
void wavplayer();
// After wavplayer: effects together beyond the card's range are turned down
// together, just enough for the half-buffer's loudest sample, and come back
// up a sixteenth of the way each half-buffer after (about 50 ms).
void limiteffects();
extern uint16_t effectgain; // of 256

// Internals shared by the token commands and the mixer.
SOUNDTOKEN *grabsound(int32_t id);
void freesound(int32_t id);
// The chain's first token enters the play list when its predecessor ends.
void startchain(SOUNDTOKEN *token);
inline void setpiece(SOUNDTOKEN *t, WAVE *wave) {
    t->wave = wave;
    t->data = wave->data;
    t->end = static_cast<int32_t>(wave->chunk_size) - 1;
}
inline uint32_t tokencount(const SOUNDTOKEN *t) {
    return t->pos >> 8;
}
inline void settokencount(SOUNDTOKEN *t, uint32_t count) {
    t->pos = (count << 8) | (t->pos & 0xFF);
}

// Power-on state (tests): every token zero, so none is free until initwav.
void resetwav();
