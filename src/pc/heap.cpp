// The far heap: one arena that plays the PC's memory, so that every block
// has a linear address the DMA controller can reach. Allocations count
// against a limit, so a program can be shown running out of memory. Blocks
// come zeroed, so a run never depends on what an earlier one left behind.
//
// Blocks start on a paragraph (16 bytes) behind a one-paragraph header.
// Free space is kept as runs of paragraphs, first fit, merged on free.
// A reset gives the whole limit back at once; the space of blocks from
// before it returns to the arena when they are freed, so a stale pointer
// never frees a newer block.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>

#include "pc/dos.h"
#include "pc/internal.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr uint32_t paragraph = 16;

struct alignas(paragraph) Header {
    uint32_t bytes;
    uint32_t generation; // blocks from before a reset are not counted
};
static_assert(sizeof(Header) == paragraph);

alignas(paragraph) uint8_t arena[detail::arena_bytes];

std::map<uint32_t, uint32_t> &free_runs() { // first paragraph -> paragraphs
    static std::map<uint32_t, uint32_t> runs{{0, detail::arena_bytes / paragraph}};
    return runs;
}

uint32_t limit = default_heap_limit;
uint32_t used = 0;
uint32_t generation = 0;
uint32_t reach = 0; // end of the furthest block given out since the reset

// Paragraph index of the run taken, or -1 when no run is long enough.
int64_t take(uint32_t paragraphs) {
    auto &runs = free_runs();
    for (auto it = runs.begin(); it != runs.end(); ++it) {
        if (it->second < paragraphs) continue;
        uint32_t first = it->first;
        uint32_t rest = it->second - paragraphs;
        runs.erase(it);
        if (rest) runs.emplace(first + paragraphs, rest);
        return first;
    }
    return -1;
}

void give_back(uint32_t first, uint32_t paragraphs) {
    auto &runs = free_runs();
    auto next = runs.lower_bound(first);
    if (next != runs.end() && first + paragraphs == next->first) {
        paragraphs += next->second;
        next = runs.erase(next);
    }
    if (next != runs.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == first) {
            prev->second += paragraphs;
            return;
        }
    }
    runs.emplace(first, paragraphs);
}

uint32_t paragraphs_for(uint32_t bytes) {
    return 1 + (bytes + paragraph - 1) / paragraph;
}

} // namespace

void set_heap_limit(uint32_t bytes) {
    limit = bytes;
}

namespace detail {

void read_memory(uint32_t linear, uint8_t *out, uint32_t count) {
    for (; count && linear < arena_base; --count, ++linear) *out++ = 0xFF;
    const uint64_t offset = linear - arena_base;
    const uint32_t inside =
        offset < arena_bytes
            ? static_cast<uint32_t>(std::min<uint64_t>(count, arena_bytes - offset))
            : 0;
    if (inside) std::memcpy(out, arena + offset, inside);
    std::memset(out + inside, 0xFF, count - inside);
}

void reset_heap() {
    limit = default_heap_limit;
    used = 0;
    reach = 0;
    ++generation;
}

std::span<const uint8_t> heap_in_use() {
    return {arena, reach};
}

} // namespace detail
} // namespace pc

void *farmalloc(uint32_t bytes) {
    using namespace pc;
    if (bytes == 0 || used > limit || bytes > limit - used) return nullptr;
    int64_t first = take(paragraphs_for(bytes));
    if (first < 0) return nullptr;
    auto *h = reinterpret_cast<Header *>(arena + first * paragraph);
    std::memset(h + 1, 0, bytes);
    h->bytes = bytes;
    h->generation = generation;
    used += bytes;
    reach = std::max(reach, static_cast<uint32_t>((first + paragraphs_for(bytes)) * paragraph));
    return h + 1;
}

void farfree(void *block) {
    using namespace pc;
    if (!block) return;
    Header *h = static_cast<Header *>(block) - 1;
    if (h->generation == generation) used -= h->bytes;
    give_back(static_cast<uint32_t>((reinterpret_cast<uint8_t *>(h) - arena) / paragraph),
              paragraphs_for(h->bytes));
}

uint32_t farcoreleft() {
    return pc::used < pc::limit ? pc::limit - pc::used : 0;
}

uint32_t far2linear(const void *p) {
    using namespace pc;
    auto at = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(arena);
    return at < detail::arena_bytes ? detail::arena_base + static_cast<uint32_t>(at) : 0;
}
