// pcx2png IN.pcx OUT.png [SCALE [X Y W H]]: converts a picture, or a part
// of it, for viewing.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "fileio.h"
#include "png.h"

namespace {

// The part of the picture at (x, y), w x h, cut to the picture.
pcx::Image crop(const pcx::Image &in, int x, int y, int w, int h) {
    pcx::Image out;
    out.palette = in.palette;
    if (x < 0 || y < 0 || x >= in.width || y >= in.height || w < 1 || h < 1) return out;
    out.width = x + w > in.width ? in.width - x : w;
    out.height = y + h > in.height ? in.height - y : h;
    for (int j = 0; j < out.height; ++j) {
        auto row = in.pixels.begin() + static_cast<long>(y + j) * in.width + x;
        out.pixels.insert(out.pixels.end(), row, row + out.width);
    }
    return out;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3 && argc != 4 && argc != 8) {
        std::fprintf(stderr, "usage: pcx2png IN.pcx OUT.png [SCALE [X Y W H]]\n");
        return 2;
    }
    int scale = argc >= 4 ? std::atoi(argv[3]) : 1;
    try {
        std::vector<uint8_t> bytes = fileio::read(argv[1]);
        pcx::Image image;
        if (!pcx::decode(bytes.data(), bytes.size(), image)) {
            std::fprintf(stderr, "pcx2png: %s is not a picture we can read\n", argv[1]);
            return 1;
        }
        if (argc == 8)
            image = crop(image, std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
                         std::atoi(argv[7]));
        std::vector<uint8_t> out = png::from_pcx(image, scale);
        if (out.empty()) {
            std::fprintf(stderr, "pcx2png: nothing to show at that scale or place\n");
            return 1;
        }
        fileio::write(argv[2], out);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "pcx2png: %s\n", e.what());
        return 1;
    }
    return 0;
}
