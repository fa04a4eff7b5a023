/*
 * Bounds key events by the virtual second they fall in, and holds the host's frames to that bound
 * and to the horizons.
 */
#include "host/net/key_budget.h"

#include <algorithm>

namespace net {

bool EventBudget::take(uint64_t ms) {
    const uint64_t second = ms / 1000;
    if (second > second_) {
        second_ = second;
        used_ = 0;
    }
    if (used_ == per_second_) return false;
    ++used_;
    return true;
}

std::string FrameCheck::check(const Frame &frame, std::optional<uint64_t> reported_ms) {
    if (reported_ms && frame.horizon_ms > *reported_ms) return "a horizon past this machine's own";
    for (const KeyEvent &e : frame.events) {
        if (e.ms < known_ms_) return "keys before what it had already sent";
        // A horizon is exclusive: with 500 reported, a frame's horizon may be 500 but its last
        // event at most 499.
        if (reported_ms && e.ms >= *reported_ms) return "keys past this machine's own horizon";
        if (!budget_.take(e.ms))
            return "more than " + std::to_string(stream_events_per_second) +
                   " key events in a virtual second";
    }
    known_ms_ = std::max(known_ms_, frame.horizon_ms);
    return {};
}

} // namespace net
