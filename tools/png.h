// A minimal PNG writer: 8-bit RGB, one zlib-compressed IDAT chunk.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/pcx.h"

namespace png {

// The PNG file for a paletted picture, each pixel drawn scale x scale.
// Empty on a picture with no pixels or a scale below 1.
std::vector<uint8_t> from_pcx(const pcx::Image &image, int scale);

} // namespace png
