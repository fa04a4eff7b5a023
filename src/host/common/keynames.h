// Keys by name, as key scripts write them, and their set-1 scan codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace common {

struct Key {
    uint8_t code;       // make code, 0x01..0x7F
    bool extended;      // sent after an 0xE0 prefix
    bool extra = false; // a game pad's key, sent after 0xE2 (pads.h)
};

// A key name (case does not matter: "Esc", "a", "KP7", "Left", "F1", ...,
// "Pad1Left", "Pad2A", "Pad4RB"), or a scan code written "0x1C", "e0 0x48"
// for an extended key, "e2 0x24" for a pad's key.
std::optional<Key> key_by_name(std::string_view name);

} // namespace common
