// PCX pictures to and from the screen.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/pcx.h"
#include "kit/raster.h"
#include "kit/screen.h"
#include "pc/dosfile.h"
#include "pc/vga.h"

namespace {

// The longest file a picture can need: every pixel escaped, padding too.
constexpr long max_file = 128 + 2L * (pcx::max_side + 1) * pcx::max_side + 769;

// The DOS file `name`, whole.
bool read_file(const char *name, std::vector<uint8_t> &bytes) {
    std::FILE *f = std::fopen(dospath(name).c_str(), "rb");
    if (f == nullptr) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    // The size is checked before the buffer grows, so a file above max_file (33,563,521 bytes) is
    // refused without allocating for it. A failed ftell gives -1 and stops here too.
    ok = size >= 0 && size <= max_file && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    return ok;
}

} // namespace

// Returns 1 once drawn, 0 on failure. Reading and decoding both finish before the blit, so a bad
// file leaves the screen as it was. The picture's palette is not loaded into the DAC, and the
// final -1 means no colour is skipped.
int pcxput(PixelMode mode, int x, int y, const char *file) {
    std::vector<uint8_t> bytes;
    pcx::Image image;
    if (file == nullptr || !read_file(file, bytes) ||
        !pcx::decode(bytes.data(), bytes.size(), image))
        return 0;
    kit::blit(mode, x, y, image.width, image.height, image.pixels.data(), image.width, -1);
    return 1;
}

int pcxmake(int x1, int y1, int x2, int y2, const char *file) {
    if (file == nullptr) return 0;
    pcx::Image image;
    const long long left = std::min(x1, x2), top = std::min(y1, y2);
    // Widened before subtracting, because two int corners can lie further apart than an int holds.
    // Corners are inclusive: 10 and 19 give 10.
    const long long w = static_cast<long long>(std::max(x1, x2)) - left + 1;
    const long long h = static_cast<long long>(std::max(y1, y2)) - top + 1;
    // Must come before the narrowing casts and the product, which is then at most 4096 x 4096.
    if (w > pcx::max_side || h > pcx::max_side) return 0;
    image.width = static_cast<int>(w);
    image.height = static_cast<int>(h);
    image.pixels.resize(static_cast<std::size_t>(w * h));
    kit::grab(left, top, image.width, image.height, image.pixels.data());
    RGB dac[256];
    kit::dac_read(0, 256, dac);
    for (int i = 0; i < 256; ++i) {
        image.palette[3 * i] = pc::dac_8bit(dac[i].r);
        image.palette[3 * i + 1] = pc::dac_8bit(dac[i].g);
        image.palette[3 * i + 2] = pc::dac_8bit(dac[i].b);
    }
    const std::vector<uint8_t> bytes = pcx::encode(image);
    // An empty encoding counts as failure, and replacefile is then not called.
    return !bytes.empty() && replacefile(doswritepath(file), bytes.data(), bytes.size()) ? 1 : 0;
}
