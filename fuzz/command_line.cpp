// libFuzzer target: the command-line parser on arbitrary arguments (the
// input split at its zero bytes). Options it accepts must hold values in
// their ranges, taken whole from the arguments, that go together; a flag
// must be set only by its own argument. Half the inputs parse as if a
// display were there.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/common/options.h"

namespace {

constexpr std::size_t max_args = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    std::vector<std::string> args{"tumblox"};
    const char *text = reinterpret_cast<const char *>(data);
    for (std::size_t start = 0; start <= size && args.size() <= max_args;) {
        const char *end = std::find(text + start, text + size, '\0');
        args.emplace_back(text + start, end);
        start = static_cast<std::size_t>(end - text) + 1;
    }
    std::vector<const char *> argv;
    for (const std::string &a : args) argv.push_back(a.c_str());
    common::Options o;
    try {
        o = common::parse_command_line(static_cast<int>(argv.size()), argv.data(), size % 2);
    } catch (const common::CommandLineError &e) {
        if (std::string(e.what()).empty()) std::abort();
        return 0;
    }

    const auto given = [&args](const std::string &arg) {
        return std::find(args.begin() + 1, args.end(), arg) != args.end();
    };
    if (o.scale < 1 || o.scale > 8 || (o.rounds && (o.rounds < 1 || o.rounds > 32767)) ||
        (o.rate && (*o.rate < 4000 || *o.rate > 45000)))
        std::abort();
    if (o.max_seconds &&
        !(std::isfinite(*o.max_seconds) && *o.max_seconds >= 0 && *o.max_seconds < 1e9))
        std::abort();
    if ((o.rounds && o.match.empty()) || (o.rate && o.tune.empty()) ||
        (!o.replay.empty() && (!o.script.empty() || !o.match.empty() || o.seed)) ||
        (o.host_port && o.headless && !o.expect) || (o.join && o.join->host.empty()) ||
        (o.watch && o.watch->host.empty()) || (o.join && o.join->port == 0))
        std::abort();
    for (const std::string *value : {&o.script, &o.screenshot, &o.match, &o.wav, &o.tune, &o.data,
                                     &o.home, &o.replay, &o.record})
        if (!value->empty() && !given(*value)) std::abort();
    if ((o.help && !given("--help") && !given("-h")) || (o.fullscreen && !given("--fullscreen")) ||
        (o.nosound && !given("--nosound")) || (o.nomusic && !given("--nomusic")) ||
        (o.keyboard && !given("game") && !given("pc")))
        std::abort();
    return 0;
}
