// The pit background patterns: each set is a 38 x 38 picture (2 x 2 tiles
// of 19 x 19) that repeats without seams.
#pragma once

#include <cstdint>

namespace tiles {

constexpr int count = 18;
constexpr int size = 38;

// Colour of pixel (x, y), 0 <= x, y < size, of background set n.
uint8_t pixel(int n, int x, int y);

} // namespace tiles
