/*
 * Feeds a script one booked input at a time: the constructor books the first event, and feed_due
 * types the events of that millisecond and books the next. Being static, feed_due finds its feeder
 * through running.
 */
#include "host/common/feeder.h"

#include "host/common/link.h"
#include "pc/machine.h"

namespace common {
namespace {
ScriptFeeder *running = nullptr; // the feeder whose script is being typed
}

ScriptFeeder::ScriptFeeder(Script script, uint64_t start, Link *link)
    : script_(std::move(script)), start_(start), link_(link) {
    running = this;
    if (!script_.events.empty())
        pc::schedule_input(tick_of(start_, script_.events[0].ms), feed_due);
}

ScriptFeeder::~ScriptFeeder() {
    if (running != this) return;
    // A feed left booked would follow running after it is null.
    pc::cancel(feed_due);
    running = nullptr;
}

uint64_t ScriptFeeder::tick_of(uint64_t start, uint64_t ms) {
    return start + ms * pc::pit_hz / 1000;
}

uint64_t ScriptFeeder::ms_at(uint64_t start, uint64_t tick) {
    // Both divisions round down, so this quotient can fall a millisecond short; the loop steps up
    // to the first that is not too early.
    uint64_t ms = (tick - start) * 1000 / pc::pit_hz;
    while (tick_of(start, ms) < tick) ++ms;
    return ms;
}

void ScriptFeeder::feed_due() {
    ScriptFeeder &f = *running;
    const auto &events = f.script_.events;
    uint64_t ms = events[f.next_].ms;
    for (; f.next_ < events.size() && events[f.next_].ms == ms; ++f.next_) {
        const std::vector<uint8_t> &bytes = events[f.next_].bytes;
        if (f.link_)
            f.link_->type(bytes.data(), bytes.size());
        else
            for (uint8_t b : bytes) pc::feed_keyboard(b);
    }
    if (f.next_ < events.size())
        pc::schedule_input(tick_of(f.start_, events[f.next_].ms), feed_due);
}

} // namespace common
