/*
 * Turns keyboard bytes into strokes with game codes, and codes back into strokes. A joiner passes
 * what KeyReader reads through translate() to get its slots' keys; without_keys() instead takes
 * the joined slots' keys out of the same kind of list.
 */
#include "host/net/keys.h"

#include <algorithm>

#include "io/kbd.h"

namespace net {
namespace {

// The game's code of a stroke, as its keyboard handler folds them.
uint16_t code_of(const pc::KeyStroke &s) {
    switch (s.prefix()) {
    case 0:
        return s.code();
    case pc::extended_prefix:
        return extended_key_code(s.code());
    case pc::extra_prefix:
        // The high bit keeps these codes apart from plain ones: 0x10 becomes 0x90, and
        // key_stroke() masks the bit off again.
        return static_cast<uint16_t>(0x80 | s.code());
    default:
        return 0;
    }
}

} // namespace

bool listed(const std::vector<uint16_t> &codes, uint16_t code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

void append(std::vector<uint8_t> &out, const pc::KeyStroke &s) {
    out.insert(out.end(), s.begin(), s.end());
}

std::vector<Key> KeyReader::read(const uint8_t *bytes, std::size_t count) {
    std::vector<Key> keys;
    for (std::size_t i = 0; i < count; ++i)
        if (const auto s = strokes_.read(bytes[i])) keys.push_back({*s, code_of(*s)});
    return keys;
}

std::optional<pc::KeyStroke> key_stroke(uint16_t code, bool pressed) {
    if (code > 0 && code < 0x60) return pc::KeyStroke::of(0, static_cast<uint8_t>(code), pressed);
    // The extended table is asked before the pad range, so a code it knows never gets the extra
    // prefix.
    if (const uint8_t byte = code <= 0xFF ? extended_key_byte(static_cast<uint8_t>(code)) : 0)
        return pc::KeyStroke::of(pc::extended_prefix, byte, pressed);
    if (code >= first_pad_code && code <= 0xFF)
        return pc::KeyStroke::of(pc::extra_prefix, code & 0x7F, pressed);
    return std::nullopt;
}

std::vector<uint8_t> translate(const std::vector<Key> &keys,
                               const std::vector<std::array<uint16_t, 8>> &own,
                               const std::vector<Seat> &seats) {
    std::vector<uint8_t> out;
    for (const Key &k : keys) {
        // Code 0 stands for no known key; without this it would match an action whose own key is
        // 0.
        if (k.code == 0) continue;
        // Presses and releases are both translated, and a key listed for several actions or seats
        // gives a stroke for each.
        for (std::size_t seat = 0; seat < std::min(own.size(), seats.size()); ++seat)
            for (std::size_t action = 0; action < own[seat].size(); ++action)
                if (own[seat][action] == k.code)
                    if (const auto s = key_stroke(seats[seat].keys[action], k.stroke.pressed()))
                        append(out, *s);
    }
    return out;
}

std::vector<uint8_t> without_keys(const std::vector<Key> &keys,
                                  const std::vector<uint16_t> &remote) {
    std::vector<uint8_t> out;
    // A key without a code cannot belong to a joined slot, so it stays.
    for (const Key &k : keys)
        if (k.code == 0 || !listed(remote, k.code)) append(out, k.stroke);
    return out;
}

} // namespace net
