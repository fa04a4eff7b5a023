// libFuzzer target: the replay reader on arbitrary text. A replay it takes
// must write out to a text that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/common/failure.h"
#include "host/common/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    common::Replay r;
    try {
        r = common::parse_replay(text);
    } catch (const common::Failure &f) {
        if (f.code != 2 || std::string(f.what()).empty()) std::abort();
        return 0;
    }
    const std::string again = common::format_replay(r);
    common::Replay back;
    try {
        back = common::parse_replay(again);
    } catch (const common::Failure &) {
        std::abort();
    }
    if (static_cast<const common::GameStart &>(back) != r || common::format_replay(back) != again)
        std::abort();
    return 0;
}
