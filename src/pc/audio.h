// The virtual PC's audio out: signed 16-bit mono samples at audio_rate() in
// virtual time. Devices add their sound into it; the host takes it.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

// Samples a second. The host picks the rate before the program starts
// (power-on: the default).
constexpr uint32_t default_audio_rate = 44100;
constexpr uint32_t min_audio_rate = 8000, max_audio_rate = 96000;
uint32_t audio_rate();
void set_audio_rate(uint32_t hz); // within min_audio_rate..max_audio_rate

// The card's output filter. On (power-on), the card's held samples reach
// the audio out band-limited below the card's Nyquist frequency, as a good
// card's output filter leaves them, a fraction of a millisecond late, at
// (byte - 128) x 128: room for the filter's overshoot, so that no bytes
// reach the 16-bit limits. Off, each byte is held for its period exactly,
// at (byte - 128) x 256: what tests of the card's bytes read.
void set_card_filter(bool on);

// The tick of sample n (n * pit_hz / audio_rate()), stepped from sample to
// sample without a division.
struct SampleClock {
    explicit SampleClock(uint64_t n)
        : rate(audio_rate()), tick(n * pit_hz / rate), rest(n * pit_hz % rate) {}
    void next() {
        tick += pit_hz / rate;
        rest += pit_hz % rate;
        if (rest >= rate) {
            rest -= rate;
            ++tick;
        }
    }
    uint32_t rate;
    uint64_t tick;
    uint32_t rest;
};

// A device's sound: adds `count` samples, the first being sample number
// `first` since power-on, into out (the sum is clipped to 16 bits later).
// Sources are registered by the devices at reset().
using AudioSource = void (*)(int32_t *out, int count, uint64_t first);
void add_audio_source(AudioSource source);

} // namespace pc
