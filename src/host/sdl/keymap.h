// Keys of a US PC keyboard as the keyboard sends them: set-1 scan codes.
#pragma once

#include <SDL2/SDL_scancode.h>

#include <cstdint>

namespace sdl {

// The bytes the keyboard sends when `key` goes down (or up): the make
// code, or the break code (bit 7 set), after 0xE0 for extended keys.
// Pause sends its six-byte sequence when pressed and nothing when
// released. Returns the count written to out (0 for keys a PC keyboard
// does not have).
constexpr int max_key_bytes = 6;
int set1_bytes(SDL_Scancode key, bool down, uint8_t out[max_key_bytes]);

} // namespace sdl
