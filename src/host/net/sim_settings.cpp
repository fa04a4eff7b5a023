/*
 * Reads a text such as "delay=50,loss=5" into the settings of the simulated network, or stops at
 * the first bad item with a message in error. Items are split at commas and looked up in a table
 * that ties each name to its field, largest value and unit. A setting the text leaves out keeps
 * its default.
 */
#include "host/net/sim_settings.h"

#include <algorithm>
#include <charconv>

namespace net {
namespace {
constexpr uint32_t most_delay_ms = 10000, most_loss_percent = 90;
}

std::optional<SimSettings> parse_net_sim(const std::string &text, std::string &error) {
    SimSettings s;
    struct Key {
        const char *name;
        uint32_t SimSettings::*field;
        uint32_t most;
        const char *unit;
        bool seen = false;
    } keys[] = {{"delay", &SimSettings::delay_ms, most_delay_ms, " ms"},
                {"jitter", &SimSettings::jitter_ms, most_delay_ms, " ms"},
                {"loss", &SimSettings::loss_percent, most_loss_percent, " %"}};
    std::size_t at = 0;
    for (;;) {
        // The last item has no comma after it, so npos is cut down to the text's size. A trailing
        // comma leaves an empty item, which is refused.
        const std::size_t end = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, end - at);
        if (item.empty()) {
            error = "an empty setting in '" + text + "'";
            return std::nullopt;
        }
        const std::size_t eq = item.find('=');
        const std::string name = item.substr(0, eq);
        Key *key = std::find_if(std::begin(keys), std::end(keys),
                                [&name](const Key &k) { return name == k.name; });
        if (key == std::end(keys)) {
            error = "unknown setting '" + name + "' (delay, jitter, loss)";
            return std::nullopt;
        }
        // Without '=' eq is npos and eq + 1 wraps to 0; the npos test below still refuses such an
        // item.
        const char *first = item.data() + std::min(eq + 1, item.size());
        const char *last = item.data() + item.size();
        uint32_t value = 0;
        auto [stop, err] = std::from_chars(first, last, value);
        // "loss=5x" stops at the x, short of last, and is refused.
        if (eq == std::string::npos || first == last || err != std::errc{} || stop != last) {
            error = "'" + item + "' needs a whole number";
            return std::nullopt;
        }
        if (value > key->most) {
            error = "'" + item + "' is above " + std::to_string(key->most) + key->unit;
            return std::nullopt;
        }
        if (key->seen) {
            error = "'" + name + "' is given twice";
            return std::nullopt;
        }
        key->seen = true;
        s.*(key->field) = value;
        if (end == text.size()) break;
        at = end + 1;
    }
    return s;
}

} // namespace net
