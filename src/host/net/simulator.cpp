/*
 * Keeps outgoing messages in one queue per peer until their time and hands over what is due,
 * looking only at each queue's front.
 */
#include "host/net/simulator.h"

#include <algorithm>

namespace net {

void Simulator::hold(PeerId peer, const std::vector<uint8_t> &message, uint64_t now_ms) {
    // With a delay of 50 and a jitter of 10 the wait is 50 to 60 ms, both included.
    const uint64_t due =
        now_ms + settings_.delay_ms + random_() % (uint64_t{settings_.jitter_ms} + 1);
    held_[peer].push_back({due, message, false});
}

bool Simulator::hold_disconnect(PeerId peer) {
    auto held = held_.find(peer);
    if (held == held_.end() || held->second.empty()) return false;
    // Due at 0, the end goes out together with the last message before it.
    held->second.push_back({0, {}, true});
    return true;
}

std::vector<Simulator::Due> Simulator::take_due(std::optional<uint64_t> now_ms) {
    std::vector<Due> due;
    for (auto &[peer, queue] : held_) {
        while (!queue.empty() && (!now_ms || queue.front().due <= *now_ms)) {
            Held h = std::move(queue.front());
            queue.pop_front();
            due.push_back({peer, std::move(h.data), h.disconnect});
            // What was queued behind the end of the link is dropped.
            if (h.disconnect) queue.clear();
        }
    }
    std::erase_if(held_, [](const auto &q) { return q.second.empty(); });
    return due;
}

std::optional<uint64_t> Simulator::next_due() const {
    std::optional<uint64_t> next;
    for (const auto &[peer, queue] : held_)
        if (!queue.empty() && (!next || queue.front().due < *next)) next = queue.front().due;
    return next;
}

} // namespace net
