// libFuzzer target: the network messages' reader on arbitrary bytes. A
// message it takes must write out to bytes that read back the same, and a
// start's end must be a whole millisecond it can hold.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/net/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const net::Decoded d = net::decode(data, size);
    if (!d.message) {
        if (d.error.empty()) std::abort();
        return 0;
    }
    if (const auto *start = std::get_if<net::Start>(&*d.message))
        if (start->game.end_ms && (*start->game.end_ms != std::floor(*start->game.end_ms) ||
                                   *start->game.end_ms > static_cast<double>(net::max_end_ms)))
            std::abort();
    const std::vector<uint8_t> again = net::encode(*d.message);
    const net::Decoded back = net::decode(again.data(), again.size());
    if (!back.message || *back.message != *d.message) std::abort();
    return 0;
}
