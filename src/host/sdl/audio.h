// The virtual PC's audio out on the sound device: a small device buffer
// fed from the ring by the stream. Without a sound device (or with SDL's
// dummy driver) the run is silent, said in one line on standard error.
#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>

#include "host/sdl/audio_ring.h"
#include "host/sdl/audio_stream.h"

namespace sdl {

class Audio {
  public:
    static constexpr int device_samples = 256; // about 6 ms at 44100 Hz

    Audio();
    ~Audio();
    Audio(const Audio &) = delete;
    Audio &operator=(const Audio &) = delete;

    // Program thread: samples of the audio out as they are rendered.
    void push(const int16_t *samples, std::size_t count);

    bool open() const { return device_ != 0; }
    int device_buffer() const { return buffer_; } // samples per callback, as granted
    const AudioRing &ring() const { return ring_; }
    const AudioStream &stream() const { return stream_; }

  private:
    static void play(void *self, uint8_t *stream, int bytes);

    SDL_AudioDeviceID device_ = 0;
    int buffer_ = 0;
    AudioRing ring_;
    AudioStream stream_;
};

} // namespace sdl
