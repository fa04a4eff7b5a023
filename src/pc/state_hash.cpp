// The machine's state in 64 bits, for machines that should be in step.
#include <cstring>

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

} // namespace

uint64_t state_hash() {
    const uint64_t t = now();
    uint64_t h = mix(0, reinterpret_cast<const uint8_t *>(&t), sizeof t);
    const auto heap = detail::heap_in_use();
    h = mix(h, heap.data(), heap.size());
    const Framebuffer fb = vga_framebuffer();
    if (fb.pixels) {
        h = mix(h, fb.pixels, static_cast<std::size_t>(fb.width) * fb.height);
        h = mix(h, fb.palette, 256 * 3);
    }
    return h;
}

} // namespace pc
