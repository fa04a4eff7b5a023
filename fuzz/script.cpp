// libFuzzer target: the key-script parser on arbitrary text. A refused
// script must keep no events and name a line of the text; a parsed one
// must be in time order, every event a key's code after at most one
// prefix, and must write out as lines that parse to the same events.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/common/pads.h"
#include "host/common/script.h"
#include "host/common/tape.h"

namespace {

bool same(const common::Script &a, const common::Script &b) {
    return std::equal(a.events.begin(), a.events.end(), b.events.begin(), b.events.end(),
                      [](const common::KeyEvent &x, const common::KeyEvent &y) {
                          return x.ms == y.ms && x.bytes == y.bytes;
                      });
}

bool sound(const common::KeyEvent &e) {
    const auto &b = e.bytes;
    if (e.ms > common::max_ms + common::tap_ms || b.empty() || b.size() > 2) return false;
    if (b.size() == 2 && b[0] != 0xE0 && b[0] != common::pad_prefix) return false;
    return (b.back() & 0x7F) != 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const common::Script script = common::parse_script(text);
    const std::size_t lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (!script.error.empty()) {
        const unsigned long number = std::strtoul(script.error.c_str() + 5, nullptr, 10);
        if (!script.events.empty() || script.error.rfind("line ", 0) != 0 || number < 1 ||
            number > lines)
            std::abort();
        return 0;
    }
    if (script.events.size() > 2 * lines) std::abort();
    std::string again;
    for (const common::KeyEvent &e : script.events) {
        if (!sound(e)) std::abort();
        again += common::script_lines(e);
    }
    if (!std::is_sorted(script.events.begin(), script.events.end(),
                        [](const auto &a, const auto &b) { return a.ms < b.ms; }))
        std::abort();
    const common::Script back = common::parse_script(again);
    if (!back.error.empty() || !same(back, script)) std::abort();
    return 0;
}
