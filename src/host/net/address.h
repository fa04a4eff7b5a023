// HOST[:PORT] as --join and --watch take it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace net {

constexpr uint16_t default_port = 7777;

struct Address {
    std::string host;
    uint16_t port = default_port;
};
// The address in `text`, or an error text when it will not do.
std::optional<Address> parse_address(const std::string &text, std::string &error);

} // namespace net
