/*
 * Keeps all events in one list, where fed_ parts the fed from the waiting, and books at most one
 * feed in the machine. Appending an event and finishing a feed both lead to schedule_next, which
 * books the event at fed_.
 */
#include "host/common/key_pump.h"

#include <utility>

namespace common {

KeyPump::KeyPump(uint64_t start, Sink sink) : start_(start), sink_(std::move(sink)) {}

KeyPump::~KeyPump() {
    pc::cancel(next_);
}

uint64_t KeyPump::tick_of(uint64_t start, uint64_t ms) {
    return start + ms * pc::pit_hz / 1000;
}

uint64_t KeyPump::ms_at(uint64_t start, uint64_t tick) {
    uint64_t ms = (tick - start) * 1000 / pc::pit_hz;
    while (tick_of(start, ms) < tick) ++ms;
    return ms;
}

void KeyPump::add(KeyEvent event) {
    events_.push_back(std::move(event));
    schedule_next();
}

void KeyPump::add(const std::vector<KeyEvent> &events) {
    events_.insert(events_.end(), events.begin(), events.end());
    schedule_next();
}

void KeyPump::add(uint64_t ms, const uint8_t *bytes, std::size_t count) {
    // Feeding goes in order, so while any event is unfed the last one is too and can still take
    // bytes.
    if (fed_ < events_.size() && events_.back().ms == ms)
        events_.back().bytes.insert(events_.back().bytes.end(), bytes, bytes + count);
    else
        add({ms, std::vector<uint8_t>(bytes, bytes + count)});
}

void KeyPump::feed_if_due() {
    if (fed_ == events_.size() || tick_of(events_[fed_].ms) > pc::now()) return;
    // Left booked, the old feed would run as well and type later events early or read past the
    // end.
    pc::cancel(next_);
    feed_next();
}

void KeyPump::schedule_next() {
    if (next_ || fed_ == events_.size()) return;
    next_ = pc::schedule_input(tick_of(events_[fed_].ms), [this] { feed_next(); });
}

void KeyPump::feed_next() {
    // Emptied first, or schedule_next below would take this feed for one still waiting and book
    // nothing.
    next_ = {};
    const uint64_t ms = events_[fed_].ms;
    for (; fed_ < events_.size() && events_[fed_].ms == ms; ++fed_) {
        const std::vector<uint8_t> &bytes = events_[fed_].bytes;
        if (sink_)
            sink_(bytes.data(), bytes.size());
        else
            for (uint8_t b : bytes) pc::feed_keyboard(b);
    }
    schedule_next();
}

} // namespace common
