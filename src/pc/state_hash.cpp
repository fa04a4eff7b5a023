// The machine's state in 64 bits, for machines that should be in step.
// The program keeps pointers in its records (to other records, to its
// routines); each process has them at addresses of its own, so a word of
// the heap that points into the heap or into the program's image is
// hashed as its offset there.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "pc/internal.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace pc {
namespace {

// Eight bytes at a time, mixed as in a multiply-xorshift hash.
uint64_t mix(uint64_t h, const uint8_t *data, std::size_t size) {
    constexpr uint64_t k = 0x9E3779B97F4A7C15ull;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, data + i, 8);
        h = (h ^ w) * k;
        h ^= h >> 29;
    }
    for (; i < size; ++i) h = ((h ^ data[i]) * k) ^ (h >> 31);
    return (h ^ size) * k;
}

extern "C" const char __executable_start, _end; // the program's image, from the linker

uint64_t mix_heap(uint64_t h, std::span<const uint8_t> heap) {
    const auto heap_at = reinterpret_cast<uintptr_t>(heap.data());
    const auto image_at = reinterpret_cast<uintptr_t>(&__executable_start);
    const auto image_end = reinterpret_cast<uintptr_t>(&_end);
    std::vector<uint64_t> words(heap.size() / 8);
    std::memcpy(words.data(), heap.data(), words.size() * 8);
    for (uint64_t &w : words) {
        if (w >= heap_at && w - heap_at < detail::arena_bytes)
            w = (w - heap_at) ^ 0x4845415000000000ull;
        else if (w >= image_at && w < image_end)
            w = (w - image_at) ^ 0x494D414700000000ull;
    }
    h = mix(h, reinterpret_cast<const uint8_t *>(words.data()), words.size() * 8);
    return mix(h, heap.data() + words.size() * 8, heap.size() % 8);
}

} // namespace

uint64_t state_hash() {
    const uint64_t t = now();
    uint64_t h = mix(0, reinterpret_cast<const uint8_t *>(&t), sizeof t);
    const auto heap = detail::heap_in_use();
    h = mix_heap(h, heap);
    const Framebuffer fb = vga_framebuffer();
    if (fb.pixels) {
        h = mix(h, fb.pixels, static_cast<std::size_t>(fb.width) * fb.height);
        h = mix(h, fb.palette, 256 * 3);
    }
    return h;
}

} // namespace pc
