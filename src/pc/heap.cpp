// The far heap: allocations count against a limit, so a program can be
// shown running out of memory. Blocks come zeroed, so a run never depends
// on what an earlier one left behind.
#include <cstdlib>

#include "pc/dos.h"
#include "pc/internal.h"
#include "pc/machine.h"

namespace pc {
namespace {

struct alignas(16) Header {
    uint32_t bytes;
    uint32_t generation; // blocks from before a reset are not counted
};

uint32_t limit = default_heap_limit;
uint32_t used = 0;
uint32_t generation = 0;

} // namespace

void set_heap_limit(uint32_t bytes) {
    limit = bytes;
}

namespace detail {
void reset_heap() {
    limit = default_heap_limit;
    used = 0;
    ++generation;
}
} // namespace detail

} // namespace pc

void *farmalloc(uint32_t bytes) {
    using namespace pc;
    if (bytes == 0 || used > limit || bytes > limit - used) return nullptr;
    auto *h = static_cast<Header *>(std::calloc(1, sizeof(Header) + bytes));
    if (!h) return nullptr;
    h->bytes = bytes;
    h->generation = generation;
    used += bytes;
    return h + 1;
}

void farfree(void *block) {
    using namespace pc;
    if (!block) return;
    Header *h = static_cast<Header *>(block) - 1;
    if (h->generation == generation) used -= h->bytes;
    std::free(h);
}

uint32_t farcoreleft() {
    return pc::used < pc::limit ? pc::limit - pc::used : 0;
}
