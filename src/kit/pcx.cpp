// PCX version 5, 8 bits per pixel, one plane.
//
// File layout: a 128-byte header, the RLE picture data (height scan lines
// of bytes_per_line bytes each), then 0x0C and the 768-byte palette.
// RLE: a byte with both top bits set is a run count (its low six bits)
// for the byte that follows; any other byte stands for itself.
#include "kit/pcx.h"

#include <algorithm>
#include <utility>

namespace pcx {
namespace {

constexpr std::size_t header_size = 128;
constexpr std::size_t trailer_size = 1 + 768;
constexpr uint8_t palette_mark = 0x0C;
constexpr int max_run = 63;

uint16_t get16(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void put16(uint8_t *p, int v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// Runs stay within one scan line, as readers of the format expect.
void encode_line(const uint8_t *line, int length, std::vector<uint8_t> &out) {
    int i = 0;
    while (i < length) {
        uint8_t v = line[i];
        int run = 1;
        while (i + run < length && run < max_run && line[i + run] == v) ++run;
        if (run > 1 || v >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(v);
        i += run;
    }
}

} // namespace

std::vector<uint8_t> encode(const Image &image) {
    const int w = image.width;
    const int h = image.height;
    if (w < 1 || h < 1 || w > max_side || h > max_side ||
        image.pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
        return {};
    const int bytes_per_line = w + (w & 1);

    std::vector<uint8_t> out(header_size, 0);
    out[0] = 0x0A; // manufacturer
    out[1] = 5;    // version with a 256-colour palette
    out[2] = 1;    // RLE
    out[3] = 8;    // bits per pixel
    put16(&out[8], w - 1);
    put16(&out[10], h - 1);
    put16(&out[12], 72);
    put16(&out[14], 72);
    out[65] = 1; // planes
    put16(&out[66], bytes_per_line);
    put16(&out[68], 1); // colour palette

    std::vector<uint8_t> line(bytes_per_line, 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t *row = image.pixels.data() + static_cast<std::size_t>(y) * w;
        std::copy(row, row + w, line.begin());
        encode_line(line.data(), bytes_per_line, out);
    }
    out.push_back(palette_mark);
    out.insert(out.end(), image.palette.begin(), image.palette.end());
    return out;
}

bool decode(const uint8_t *data, std::size_t size, Image &out) {
    if (data == nullptr || size < header_size + trailer_size) return false;
    if (data[0] != 0x0A || data[1] != 5 || data[2] != 1 || data[3] != 8 || data[65] != 1)
        return false;
    const int xmin = get16(data + 4), ymin = get16(data + 6);
    const int xmax = get16(data + 8), ymax = get16(data + 10);
    const int bytes_per_line = get16(data + 66);
    if (xmax < xmin || ymax < ymin) return false;
    const int w = xmax - xmin + 1;
    const int h = ymax - ymin + 1;
    if (w > max_side || h > max_side || bytes_per_line < w) return false;

    const std::size_t trailer = size - trailer_size;
    if (data[trailer] != palette_mark) return false;

    Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    std::copy(data + trailer + 1, data + size, image.palette.begin());

    // The scan lines form one stream; padding bytes past the width are dropped.
    const std::size_t total = static_cast<std::size_t>(bytes_per_line) * h;
    std::size_t pos = header_size;
    std::size_t done = 0;
    std::size_t y = 0;
    int x = 0;
    while (done < total) {
        if (pos >= trailer) return false;
        uint8_t b = data[pos++];
        std::size_t run = 1;
        if (b >= 0xC0) {
            run = b & 0x3F;
            if (run == 0 || pos >= trailer) return false;
            b = data[pos++];
        }
        if (run > total - done) return false;
        done += run;
        for (; run > 0; --run) {
            if (x < w) image.pixels[y * w + x] = b;
            if (++x == bytes_per_line) {
                x = 0;
                ++y;
            }
        }
    }
    out = std::move(image);
    return true;
}

} // namespace pcx
