#include "host/common/tape.h"

#include <cstdio>

#include "host/common/feeder.h"
#include "host/common/pads.h"
#include "pc/machine.h"

namespace common {
namespace {
KeyTape *recording = nullptr;
}

KeyTape::KeyTape(uint64_t start) : start_(start) {
    recording = this;
}

KeyTape::~KeyTape() {
    if (recording != this) return;
    pc::cancel(feed_due);
    recording = nullptr;
}

void KeyTape::type(const uint8_t *bytes, std::size_t count) {
    if (count == 0) return;
    const uint64_t ms = ScriptFeeder::ms_at(start_, pc::now());
    if (!events_.empty() && events_.back().ms == ms && fed_ < events_.size())
        events_.back().bytes.insert(events_.back().bytes.end(), bytes, bytes + count);
    else
        events_.push_back({ms, std::vector<uint8_t>(bytes, bytes + count)});
    const uint64_t when = ScriptFeeder::tick_of(start_, ms);
    if (when <= pc::now())
        feed_due();
    else
        pc::schedule_input(when, feed_due);
}

void KeyTape::feed_due() {
    KeyTape &t = *recording;
    for (; t.fed_ < t.events_.size() &&
           ScriptFeeder::tick_of(t.start_, t.events_[t.fed_].ms) <= pc::now();
         ++t.fed_)
        for (uint8_t b : t.events_[t.fed_].bytes) pc::feed_keyboard(b);
}

std::string script_lines(const KeyEvent &event) {
    std::string out;
    const auto &b = event.bytes;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const bool prefixed = (b[i] == 0xE0 || b[i] == pad_prefix) && i + 1 < b.size();
        const char *prefix = !prefixed ? "" : b[i] == 0xE0 ? "e0 " : "e2 ";
        if (prefixed) ++i;
        const uint8_t code = b[i] & 0x7F;
        if (code == 0 || (!prefixed && (b[i] == 0xE0 || b[i] == pad_prefix))) continue;
        char line[64];
        std::snprintf(line, sizeof line, "%llu %s %s0x%02X\n",
                      static_cast<unsigned long long>(event.ms), b[i] & 0x80 ? "release" : "press",
                      prefix, code);
        out += line;
    }
    return out;
}

} // namespace common
