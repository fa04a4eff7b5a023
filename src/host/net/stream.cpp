#include "host/net/stream.h"

#include "host/common/feeder.h"
#include "pc/machine.h"

namespace net {
namespace {
Stream *current = nullptr;
}

Stream::Stream(uint64_t start, void (*wait)()) : start_(start) {
    current = this;
    pc::set_input_horizon(start_);
    pc::set_input_gate(wait);
}

Stream::~Stream() {
    if (current != this) return;
    pc::cancel(feed_due);
    pc::set_input_gate(nullptr);
    current = nullptr;
}

uint64_t Stream::now_ms() const {
    return common::ScriptFeeder::ms_at(start_, pc::now());
}

void Stream::add(const std::vector<common::KeyEvent> &events, uint64_t horizon_ms) {
    events_.insert(events_.end(), events.begin(), events.end());
    if (horizon_ms > horizon_ms_) {
        horizon_ms_ = horizon_ms;
        pc::set_input_horizon(common::ScriptFeeder::tick_of(start_, horizon_ms_));
    }
    schedule_next();
}

void Stream::complete() {
    completed_ = true;
    pc::set_input_gate(nullptr);
}

// Only the next event waits in the machine's queue, as a replay's does.
void Stream::schedule_next() {
    if (pending_ || fed_ == events_.size()) return;
    pending_ = true;
    pc::schedule_input(common::ScriptFeeder::tick_of(start_, events_[fed_].ms), feed_due);
}

void Stream::feed_due() {
    Stream &s = *current;
    s.pending_ = false;
    const uint64_t ms = s.events_[s.fed_].ms;
    for (; s.fed_ < s.events_.size() && s.events_[s.fed_].ms == ms; ++s.fed_)
        for (uint8_t b : s.events_[s.fed_].bytes) pc::feed_keyboard(b);
    s.schedule_next();
}

} // namespace net
