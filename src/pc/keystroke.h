// Set-1 bytes read key by key: one make or break code, after the prefix of
// its group if it has one. 0xE0 comes before the extended keys; 0xE2,
// which no PC keyboard sends, before the host's extra keys (game pads);
// 0xE1 before the two bytes of half the Pause key's sequence (E1 1D 45,
// E1 9D C5), which has no break of its own. A byte 0x00 or 0x80 reads as
// the key 0 that no keyboard has.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace pc {

constexpr uint8_t extended_prefix = 0xE0;
constexpr uint8_t pause_prefix = 0xE1;
constexpr uint8_t extra_prefix = 0xE2;

struct KeyStroke {
    std::array<uint8_t, 3> bytes{}; // as sent, the prefix first
    uint8_t size = 0;

    const uint8_t *begin() const { return bytes.data(); }
    const uint8_t *end() const { return bytes.data() + size; }
    // 0 for a key without a prefix.
    uint8_t prefix() const { return size > 1 ? bytes[0] : 0; }
    // The make code, 0x00..0x7F (of Pause: its last byte's).
    uint8_t code() const { return bytes[size - 1] & 0x7F; }
    bool pressed() const { return (bytes[size - 1] & 0x80) == 0; }

    // The stroke of `code` (0x00..0x7F) pressed or released after `prefix`
    // (0, 0xE0 or 0xE2).
    static KeyStroke of(uint8_t prefix, uint8_t code, bool pressed);
    bool operator==(const KeyStroke &) const = default;
};

// Reads a byte at a time; a stroke's first bytes wait for its last.
class KeyStrokeReader {
  public:
    // The stroke this byte ends, if it ends one. A prefix after a prefix
    // takes its place.
    std::optional<KeyStroke> read(uint8_t byte);

  private:
    KeyStroke partial_;
};

} // namespace pc
