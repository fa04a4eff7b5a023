// The pictures of the 22 special blocks.
#pragma once

#include "art.h"

namespace icons {

constexpr int count = 22;

// Draws special n (0..21) as a complete 19 x 19 block at (x, y).
void special(art::Canvas &c, int x, int y, int n);

} // namespace icons
