/*
 * Records typed bytes at their virtual time while feeding them to the keyboard, and writes such
 * events as script text that parse_script can read.
 */
#include "host/common/tape.h"

#include <cstdio>

#include "host/common/pads.h"
#include "pc/machine.h"

namespace common {

void KeyTape::type(const uint8_t *bytes, std::size_t count) {
    if (count == 0) return;
    pump_.add(pump_.ms_at(pc::now()), bytes, count);
    pump_.feed_if_due();
}

std::string script_lines(const KeyEvent &event) {
    std::string out;
    const auto &b = event.bytes;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const bool prefixed = (b[i] == 0xE0 || b[i] == pad_prefix) && i + 1 < b.size();
        const char *prefix = !prefixed ? "" : b[i] == 0xE0 ? "e0 " : "e2 ";
        if (prefixed) ++i;
        const uint8_t code = b[i] & 0x7F;
        // Bit 7 is the release flag, masked off above: E0 C8 becomes "release e0 0x48", while 0x80
        // leaves code 0 and is skipped.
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
