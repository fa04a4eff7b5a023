// Keys by name, as key scripts write them, and their set-1 scan codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace headless {

struct Key {
    uint8_t code;  // make code, 0x01..0x7F
    bool extended; // sent after an 0xE0 prefix
};

// A key name (case does not matter: "Esc", "a", "KP7", "Left", "F1", ...),
// or a scan code written "0x1C", or "e0 0x48" for an extended key.
std::optional<Key> key_by_name(std::string_view name);

} // namespace headless
