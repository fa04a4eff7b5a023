// Our PCX codec: version 5, 8 bits per pixel, one plane, RLE, with the
// 769-byte 256-colour palette trailer (0x0C then 256 x RGB, 8-bit values).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pcx {

// The largest width and height read or written.
inline constexpr int max_side = 4096;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;        // width * height, row by row
    std::array<uint8_t, 768> palette{}; // 8-bit components as in the file
};

// The file's bytes; empty when the image has no pixels, is larger than
// max_side either way, or its pixel count does not match its size.
std::vector<uint8_t> encode(const Image &image);

// False on anything that is not a well-formed picture of this kind
// (truncated, oversized, wrong header, bad run). Never reads past size.
bool decode(const uint8_t *data, std::size_t size, Image &out);

} // namespace pcx
