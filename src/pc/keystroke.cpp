/*
 * Builds a key's byte sequence and splits a byte stream back into such sequences, an unfinished
 * one being kept between calls.
 */
#include "pc/keystroke.h"

namespace pc {

KeyStroke KeyStroke::of(uint8_t prefix, uint8_t code, bool pressed) {
    KeyStroke s;
    if (prefix) s.bytes[s.size++] = prefix;
    s.bytes[s.size++] = static_cast<uint8_t>(code | (pressed ? 0 : 0x80));
    return s;
}

std::optional<KeyStroke> KeyStrokeReader::read(uint8_t byte) {
    const bool pausing = partial_.size > 0 && partial_.bytes[0] == pause_prefix;
    if (!pausing && (byte == extended_prefix || byte == extra_prefix)) {
        partial_ = {{byte}, 1};
        return std::nullopt;
    }
    if (partial_.size == 0 && byte == pause_prefix) {
        partial_ = {{byte}, 1};
        return std::nullopt;
    }
    partial_.bytes[partial_.size++] = byte;
    // E1 1D waits here at size 2 and 45 completes it at 3; a stroke without E1 ends at size 1 or
    // 2.
    if (pausing && partial_.size < 3) return std::nullopt;
    const KeyStroke done = partial_;
    partial_ = {};
    return done;
}

} // namespace pc
