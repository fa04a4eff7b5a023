// libFuzzer target: the replay reader on arbitrary text. A replay it takes
// must write out to a text that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/headless/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    const headless::Replay r = headless::parse_replay(text);
    if (!r.script.error.empty()) return 0;
    const std::string again = headless::format_replay(r);
    const headless::Replay back = headless::parse_replay(again);
    if (!back.script.error.empty() || back.seed != r.seed || back.end_ms != r.end_ms ||
        back.files != r.files || back.blaster != r.blaster ||
        headless::format_replay(back) != again)
        std::abort();
    return 0;
}
