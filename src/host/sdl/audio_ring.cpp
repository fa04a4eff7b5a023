/*
 * Moves samples through the ring with two running counts, wrapped only when indexing.
 */
#include "host/sdl/audio_ring.h"

#include <algorithm>

namespace sdl {

std::size_t AudioRing::size() const {
    return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
}

std::size_t AudioRing::push(const int16_t *samples, std::size_t count) {
    std::size_t head = head_.load(std::memory_order_relaxed);
    // With head at 8200 and tail at 100, 8100 samples wait and 92 fit.
    std::size_t room = capacity - (head - tail_.load(std::memory_order_acquire));
    count = std::min(count, room);
    for (std::size_t i = 0; i < count; ++i) data_[(head + i) % capacity] = samples[i];
    // Stored after the copying, so the reader never sees a count ahead of its samples.
    head_.store(head + count, std::memory_order_release);
    return count;
}

void AudioRing::drop(std::size_t n) {
    tail_.store(tail_.load(std::memory_order_relaxed) + n, std::memory_order_release);
}

} // namespace sdl
