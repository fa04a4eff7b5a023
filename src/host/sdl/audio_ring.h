// The samples between the program's thread, which renders them in virtual
// time, and the audio device's thread, which plays them in real time: one
// writer, one reader, no locks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace sdl {

class AudioRing {
  public:
    static constexpr std::size_t capacity = 8192; // about 0.19 s at 44100 Hz
    // After running dry the reader waits for this much before it plays on,
    // so one late batch gives one gap, not a crackle.
    static constexpr std::size_t prime = 1024;

    // Writer: appends what fits, drops the rest; returns the count taken.
    std::size_t push(const int16_t *samples, std::size_t count);
    // Reader: fills all of out, with silence where there is nothing.
    void pop(int16_t *out, std::size_t count);

    std::size_t size() const;

  private:
    int16_t data_[capacity] = {};
    std::atomic<std::size_t> head_{0}; // samples ever written
    std::atomic<std::size_t> tail_{0}; // samples ever read
    bool playing_ = false;             // reader side only
};

} // namespace sdl
