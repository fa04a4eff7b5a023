// make_icons SHEET.pcx OUTDIR: the desktop icon in the sizes desktops use,
// OUTDIR/tumblox-<size>.png, drawn from the sprite sheet's cells: a piece
// falling onto a small stack with a special block in it.
#include <cstdio>
#include <exception>
#include <string>

#include "art.h"
#include "fileio.h"
#include "kit/pcx.h"
#include "png.h"
#include "sheet.h"

namespace {

constexpr int sizes[] = {16, 24, 32, 48, 64, 128, 256};
constexpr int side = 3; // cells

// Cells row by row; 0 is the pit's background.
const int picture[side][side] = {
    {6, 6, 6},
    {0, 6, 0},
    {2, 43, 4},
};

pcx::Image compose(const pcx::Image &s) {
    art::Canvas c(side * sheet::cell, side * sheet::cell, 0);
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col) {
            const int x = col * sheet::cell, y = row * sheet::cell;
            sheet::put_cell(s, c, 80 + col % 2 + 20 * (row % 2), x, y);
            if (picture[row][col]) sheet::put_cell(s, c, picture[row][col], x, y);
        }
    pcx::Image image;
    image.width = c.width;
    image.height = c.height;
    image.pixels = c.pixels;
    image.palette = s.palette;
    return image;
}

// Nearest-neighbour resampling to size x size.
pcx::Image resize(const pcx::Image &in, int size) {
    pcx::Image out;
    out.width = out.height = size;
    out.palette = in.palette;
    out.pixels.resize(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            out.pixels[y * size + x] =
                in.pixels[(y * in.height / size) * in.width + x * in.width / size];
    return out;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons SHEET.pcx OUTDIR\n");
        return 2;
    }
    try {
        const pcx::Image s = sheet::read(argv[1]);
        const pcx::Image icon = compose(s);
        for (int size : sizes)
            fileio::write(std::string(argv[2]) + "/tumblox-" + std::to_string(size) + ".png",
                          png::from_pcx(resize(icon, size), 1));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_icons: %s\n", e.what());
        return 1;
    }
    return 0;
}
