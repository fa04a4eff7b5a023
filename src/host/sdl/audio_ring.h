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

    // Writer: appends what fits, drops the rest; returns the count taken.
    std::size_t push(const int16_t *samples, std::size_t count);

    // Reader: sample i of those waiting (i < size()), and dropping the
    // first n of them once played.
    int16_t at(std::size_t i) const {
        return data_[(tail_.load(std::memory_order_relaxed) + i) % capacity];
    }
    void drop(std::size_t n);

    std::size_t size() const;
    uint64_t consumed() const { return tail_.load(std::memory_order_acquire); } // ever dropped

  private:
    int16_t data_[capacity] = {};
    std::atomic<std::size_t> head_{0}; // samples ever written
    std::atomic<std::size_t> tail_{0}; // samples ever dropped by the reader
};

} // namespace sdl
