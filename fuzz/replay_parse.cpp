// libFuzzer target: the replay reader on arbitrary text. A replay it takes
// must write out to a text that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/common/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    const common::Replay r = common::parse_replay(text);
    if (!r.script.error.empty()) return 0;
    const std::string again = common::format_replay(r);
    const common::Replay back = common::parse_replay(again);
    if (!back.script.error.empty() || back.seed != r.seed || back.end_ms != r.end_ms ||
        back.files != r.files || back.blaster != r.blaster || common::format_replay(back) != again)
        std::abort();
    return 0;
}
