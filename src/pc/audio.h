// The virtual PC's audio out: signed 16-bit mono samples at audio_rate in
// virtual time. Devices add their sound into it; the host takes it.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

constexpr uint32_t audio_rate = 44100;

// The tick of sample n (n * pit_hz / audio_rate), stepped from sample to
// sample without a division.
struct SampleClock {
    explicit SampleClock(uint64_t n)
        : tick(n * pit_hz / audio_rate), rest(n * pit_hz % audio_rate) {}
    void next() {
        tick += pit_hz / audio_rate;
        rest += pit_hz % audio_rate;
        if (rest >= audio_rate) {
            rest -= audio_rate;
            ++tick;
        }
    }
    uint64_t tick;
    uint32_t rest;
};

// A device's sound: adds `count` samples, the first being sample number
// `first` since power-on, into out (the sum is clipped to 16 bits later).
// Sources are registered by the devices at reset().
using AudioSource = void (*)(int32_t *out, int count, uint64_t first);
void add_audio_source(AudioSource source);

} // namespace pc
