// The virtual PC's audio out: signed 16-bit mono samples at audio_rate in
// virtual time. Devices add their sound into it; the host takes it.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint32_t audio_rate = 44100;

// A device's sound: adds `count` samples, the first being sample number
// `first` since power-on, into out (the sum is clipped to 16 bits later).
// Sources are registered by the devices at reset().
using AudioSource = void (*)(int32_t *out, int count, uint64_t first);
void add_audio_source(AudioSource source);

} // namespace pc
