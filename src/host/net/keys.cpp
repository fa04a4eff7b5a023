#include "host/net/keys.h"

#include <algorithm>

#include "host/common/pads.h"
#include "io/kbd.h"

namespace net {

std::vector<KeyStroke> KeyReader::read(const uint8_t *bytes, std::size_t count) {
    std::vector<KeyStroke> strokes;
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        if (!prefix_ && (b == 0xE0 || b == common::pad_prefix)) {
            prefix_ = b;
            continue;
        }
        KeyStroke s;
        s.pressed = (b & 0x80) == 0;
        const uint8_t key = b & 0x7F;
        if (prefix_ == 0xE0) {
            s.bytes = {prefix_, b};
            s.code = extended_key_code(key);
        } else if (prefix_) {
            s.bytes = {prefix_, b};
            s.code = static_cast<uint16_t>(0x80 | key);
        } else {
            s.bytes = {b};
            s.code = key;
        }
        prefix_ = 0;
        strokes.push_back(std::move(s));
    }
    return strokes;
}

std::vector<uint8_t> key_bytes(uint16_t code, bool pressed) {
    const uint8_t release = pressed ? 0 : 0x80;
    if (code > 0 && code < 0x60) return {static_cast<uint8_t>(code | release)};
    if (const uint8_t byte = code <= 0xFF ? extended_key_byte(static_cast<uint8_t>(code)) : 0)
        return {0xE0, static_cast<uint8_t>(byte | release)};
    if (code >= first_pad_code && code <= 0xFF)
        return {common::pad_prefix, static_cast<uint8_t>((code & 0x7F) | release)};
    return {};
}

std::vector<uint8_t> translate(const std::vector<KeyStroke> &strokes,
                               const std::vector<std::array<uint16_t, 8>> &own,
                               const std::vector<Seat> &seats) {
    std::vector<uint8_t> out;
    for (const KeyStroke &s : strokes) {
        if (s.code == 0) continue;
        for (std::size_t seat = 0; seat < std::min(own.size(), seats.size()); ++seat)
            for (std::size_t action = 0; action < own[seat].size(); ++action)
                if (own[seat][action] == s.code) {
                    const auto bytes = key_bytes(seats[seat].keys[action], s.pressed);
                    out.insert(out.end(), bytes.begin(), bytes.end());
                }
    }
    return out;
}

std::vector<uint8_t> without_keys(const std::vector<KeyStroke> &strokes,
                                  const std::vector<uint16_t> &remote) {
    std::vector<uint8_t> out;
    for (const KeyStroke &s : strokes)
        if (s.code == 0 || std::find(remote.begin(), remote.end(), s.code) == remote.end())
            out.insert(out.end(), s.bytes.begin(), s.bytes.end());
    return out;
}

} // namespace net
