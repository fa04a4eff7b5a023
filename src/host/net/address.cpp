/*
 * Splits the text at its last colon into a host and an optional port, and fills `error` on each
 * way out without an address.
 */
#include "host/net/address.h"

#include <charconv>

namespace net {

std::optional<Address> parse_address(const std::string &text, std::string &error) {
    Address a;
    const std::size_t colon = text.rfind(':');
    a.host = text.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string port = text.substr(colon + 1);
        unsigned value = 0;
        auto [end, err] = std::from_chars(port.data(), port.data() + port.size(), value);
        // A sign, a blank or a trailing letter fails: "80x" stops from_chars at the x, before the
        // end.
        if (err != std::errc{} || end != port.data() + port.size() || value == 0 || value > 65535) {
            error = "needs a port from 1 to 65535 after the colon";
            return std::nullopt;
        }
        a.port = static_cast<uint16_t>(value);
    }
    if (a.host.empty()) {
        error = "needs a host name or address";
        return std::nullopt;
    }
    return a;
}

} // namespace net
