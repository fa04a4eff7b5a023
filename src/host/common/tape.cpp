#include "host/common/tape.h"

#include <cstdio>

#include "pc/keystroke.h"
#include "pc/machine.h"

namespace common {

void KeyTape::type(const uint8_t *bytes, std::size_t count) {
    if (count == 0) return;
    pump_.add(pump_.ms_at(pc::now()), bytes, count);
    pump_.feed_if_due();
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
