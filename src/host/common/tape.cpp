#include "host/common/tape.h"

#include <cstdio>

#include "host/common/feeder.h"
#include "pc/keystroke.h"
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

// A stroke after 0xE0 or 0xE2 is one line; any other (Pause's three bytes)
// a line for each byte, as press or release of its code.
std::string script_lines(const KeyEvent &event) {
    std::string out;
    const auto line = [&](const char *prefix, uint8_t byte) {
        if ((byte & 0x7F) == 0) return;
        char text[64];
        std::snprintf(text, sizeof text, "%llu %s %s0x%02X\n",
                      static_cast<unsigned long long>(event.ms), byte & 0x80 ? "release" : "press",
                      prefix, byte & 0x7F);
        out += text;
    };
    pc::KeyStrokeReader reader;
    for (uint8_t b : event.bytes) {
        const std::optional<pc::KeyStroke> s = reader.read(b);
        if (!s) continue;
        if (s->prefix() == pc::extended_prefix || s->prefix() == pc::extra_prefix)
            line(s->prefix() == pc::extended_prefix ? "e0 " : "e2 ", s->bytes[1]);
        else
            for (uint8_t byte : *s) line("", byte);
    }
    return out;
}

} // namespace common
