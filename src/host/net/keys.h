// Key bytes and the game's key codes: what a machine's keyboard sends is
// read key by key, so that each machine sends only its own players' keys,
// turned into the keys their slots have in the shared roster.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/net/messages.h"
#include "pc/keystroke.h"

namespace net {

// A key as the keyboard sent it, and the game's code of it (0: one the
// game has no fixed code for).
struct Key {
    pc::KeyStroke stroke;
    uint16_t code = 0;
};

// Reads bytes into keys; a stroke's first bytes wait for its last across calls.
class KeyReader {
  public:
    std::vector<Key> read(const uint8_t *bytes, std::size_t count);

  private:
    pc::KeyStrokeReader strokes_;
};

// Whether `code` is among `codes`.
bool listed(const std::vector<uint16_t> &codes, uint16_t code);
// Adds the stroke's bytes, as they came, to `out`.
void append(std::vector<uint8_t> &out, const pc::KeyStroke &stroke);

// The stroke of a key code pressed or released (none for a code without one).
std::optional<pc::KeyStroke> key_stroke(uint16_t code, bool pressed);

// A joiner's translation: its players' own keys (one array per seat, in
// the seats' order) to the keys of their slots; every other key is left out.
std::vector<uint8_t> translate(const std::vector<Key> &keys,
                               const std::vector<std::array<uint16_t, 8>> &own,
                               const std::vector<Seat> &seats);

// The host's keys without those of joined slots (they are the joiners').
std::vector<uint8_t> without_keys(const std::vector<Key> &keys,
                                  const std::vector<uint16_t> &remote);

} // namespace net
