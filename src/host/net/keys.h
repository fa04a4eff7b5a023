// Key bytes and the game's key codes: what a machine's keyboard sends is
// read key by key, so that each machine sends only its own players' keys,
// turned into the keys their slots have in the shared roster.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/net/messages.h"

namespace net {

// One key as the keyboard sent it: its bytes (a prefix and the code) and
// the game's key code (0: one the game has no fixed code for).
struct KeyStroke {
    std::vector<uint8_t> bytes;
    uint16_t code = 0;
    bool pressed = false;
};

// Reads bytes into strokes; a prefix waits for its byte across calls.
class KeyReader {
  public:
    std::vector<KeyStroke> read(const uint8_t *bytes, std::size_t count);

  private:
    uint8_t prefix_ = 0;
};

// The bytes of a key code pressed or released (none for a code without them).
std::vector<uint8_t> key_bytes(uint16_t code, bool pressed);

// A joiner's translation: its players' own keys (one array per seat, in
// the seats' order) to the keys of their slots; every other key is left out.
std::vector<uint8_t> translate(const std::vector<KeyStroke> &strokes,
                               const std::vector<std::array<uint16_t, 8>> &own,
                               const std::vector<Seat> &seats);

// The host's keys without those of joined slots (they are the joiners').
std::vector<uint8_t> without_keys(const std::vector<KeyStroke> &strokes,
                                  const std::vector<uint16_t> &remote);

} // namespace net
