/*
 * Turns a paletted picture into a complete PNG in memory. The pixels are scaled up and expanded to
 * lines of RGB, compressed by zlib in one go, and wrapped in chunks; a picture or scale that
 * cannot be used gives an empty result.
 */
#include "png.h"

#include <zlib.h>

#include <string>

namespace png {

namespace {

void put32(std::vector<uint8_t> &out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void chunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data) {
    put32(out, static_cast<uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so it is taken from here on.
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<uint32_t>(crc));
}

} // namespace

std::vector<uint8_t> from_pcx(const pcx::Image &image, int scale) {
    if (image.width <= 0 || image.height <= 0 || scale < 1) return {};
    // Fewer pixels than the size claims would make the loops below read past the end.
    if (image.pixels.size() < static_cast<std::size_t>(image.width) * image.height) return {};
    const uint32_t w = static_cast<uint32_t>(image.width * scale);
    const uint32_t h = static_cast<uint32_t>(image.height * scale);

    // Scan lines, each led by filter type 0.
    std::vector<uint8_t> raw;
    raw.reserve((3 * w + 1) * h);
    for (uint32_t y = 0; y < h; ++y) {
        raw.push_back(0);
        const uint8_t *row =
            image.pixels.data() + static_cast<std::size_t>(y / scale) * image.width;
        for (uint32_t x = 0; x < w; ++x) {
            // The division repeats source pixels: at scale 3, x from 0 to 2 reads column 0.
            const uint8_t *rgb = image.palette.data() + 3 * row[x / scale];
            raw.insert(raw.end(), rgb, rgb + 3);
        }
    }
    // This is the worst case; compress2 replaces it with the real length, to which the buffer is
    // then cut.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) !=
        Z_OK)
        return {};
    packed.resize(packed_size);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32(header, w);
    put32(header, h);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

} // namespace png
