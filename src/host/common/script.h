// Key scripts: what a headless run types, and when.
//
//   # comment
//   <ms> press|release|tap <key>
//
// <ms> is the virtual time in milliseconds since the start; <key> is a key
// name or a scan code (keynames.h). A tap is a press and, 50 ms later, its
// release. Lines may come in any order; equal times keep the file's order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common {

constexpr uint32_t tap_ms = 50;
// The latest time of an event, a tap's release too (about 31 years), so
// that every event stays within the virtual clock's range and a script
// written from the events reads back.
constexpr uint64_t max_ms = 999'999'999'999;
// The longest script read.
constexpr std::size_t max_script_bytes = 1 << 20;

// Bytes the keyboard sends at one moment.
struct KeyEvent {
    uint64_t ms;
    std::vector<uint8_t> bytes;
    bool operator==(const KeyEvent &) const = default;
};

struct Script {
    std::vector<KeyEvent> events; // sorted by time
    std::string error;            // "line N: ..." when the text is not a script
};

Script parse_script(std::string_view text);

} // namespace common
