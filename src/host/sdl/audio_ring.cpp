#include "host/sdl/audio_ring.h"

#include <algorithm>

namespace sdl {

std::size_t AudioRing::size() const {
    return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
}

std::size_t AudioRing::push(const int16_t *samples, std::size_t count) {
    std::size_t head = head_.load(std::memory_order_relaxed);
    std::size_t room = capacity - (head - tail_.load(std::memory_order_acquire));
    count = std::min(count, room);
    for (std::size_t i = 0; i < count; ++i) data_[(head + i) % capacity] = samples[i];
    head_.store(head + count, std::memory_order_release);
    return count;
}

void AudioRing::pop(int16_t *out, std::size_t count) {
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    std::size_t ready = head_.load(std::memory_order_acquire) - tail;
    if (!playing_ && ready < prime) ready = 0;
    std::size_t n = std::min(count, ready);
    for (std::size_t i = 0; i < n; ++i) out[i] = data_[(tail + i) % capacity];
    std::fill(out + n, out + count, int16_t{0});
    tail_.store(tail + n, std::memory_order_release);
    playing_ = n == count;
}

} // namespace sdl
