/*
 * Draws the game's sprite sheet into numbered cells and copies cells out of a loaded one. draw()
 * starts from a blank canvas and gives each drawing helper the corner of its cell; the helpers
 * here work at offsets 0 to 18 from that corner. read() loads a sheet and checks its size, which
 * put_cell() relies on when it copies one cell to a canvas and leaves out the clear pixels.
 */
#include "sheet.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "fileio.h"
#include "icons.h"
#include "tiles.h"

namespace sheet {

using art::BlockLook;
using art::Canvas;
using art::cube;
using art::grey;

namespace {

struct Rgb {
    int r, g, b;
};

// Body colours of the seven pieces; the bevel is derived from them.
const Rgb bodies[7] = {{5, 0, 0}, {0, 4, 0}, {0, 1, 5}, {5, 5, 0}, {0, 4, 4}, {4, 0, 4}, {5, 3, 0}};
const Rgb lights[7] = {{5, 3, 3}, {3, 5, 3}, {3, 3, 5}, {5, 5, 4}, {3, 5, 5}, {5, 3, 5}, {5, 4, 2}};

uint8_t c(const Rgb &v) {
    return cube(v.r, v.g, v.b);
}
Rgb darker(const Rgb &v, int by) {
    return {std::max(0, v.r - by), std::max(0, v.g - by), std::max(0, v.b - by)};
}

// Block looks: light edges, body, dark edges, shine.
struct Looks {
    BlockLook piece[7];
    Looks() {
        for (int i = 0; i < 7; ++i)
            piece[i] = {c(lights[i]), c(bodies[i]), c(darker(bodies[i], 2)), cube(5, 5, 5)};
    }
};
const Looks looks;

// Frozen: pale and icy, with every other face pixel see-through.
void frozen(Canvas &s, int x, int y, int colour) {
    const Rgb &b = bodies[colour];
    // Each level goes half of the way to 5, rounded down, and blue one further but not past 5: red
    // {5, 0, 0} becomes {5, 2, 3}.
    Rgb ice = {b.r + (5 - b.r) / 2, b.g + (5 - b.g) / 2, std::min(5, b.b + (5 - b.b) / 2 + 1)};
    BlockLook look = {cube(5, 5, 5), c(ice), c(darker(ice, 2)), cube(5, 5, 5)};
    art::block(s, x, y, cell, look);
    for (int j = 3; j <= 15; ++j)
        for (int i = 3; i <= 15; ++i)
            if ((i + j) % 2 == 0) s.set(x + i, y + j, art::clear);
    // Frost glints.
    const int glints[][2] = {{4, 4}, {5, 5}, {6, 4}, {12, 8}, {8, 12}, {13, 13}};
    // Each glint lies where i + j is even, on a pixel just cleared, so they must be drawn after
    // the holes.
    for (auto &g : glints) s.set(x + g[0], y + g[1], cube(5, 5, 5));
}

// A pane of glass: its edges and a reflection, clear inside.
void glass(Canvas &s, int x, int y) {
    art::block(s, x, y, cell, {grey(13), art::clear, grey(6), art::clear});
    s.set(x, y, grey(15));
    for (int i = 0; i < 4; ++i) s.set(x + 4 + i, y + 7 - i, grey(15));
    s.set(x + 5, y + 9, grey(11));
    s.set(x + 9, y + 5, grey(11));
}

// Stone bricks for the tower, laid so that the cells stack into a wall.
void stone(Canvas &s, int x, int y) {
    s.box(x, y, x + 18, y + 18, grey(3));
    struct Brick {
        int x1, y1, x2, y2;
    };
    // Bricks end at 17, which leaves row and column 18 as the joint to the next cell.
    const Brick bricks[] = {{0, 0, 8, 5},    {10, 0, 17, 5}, {0, 7, 3, 11},   {5, 7, 13, 11},
                            {15, 7, 17, 11}, {0, 13, 8, 17}, {10, 13, 17, 17}};
    for (const Brick &b : bricks) {
        for (int j = b.y1; j <= b.y2; ++j)
            for (int i = b.x1; i <= b.x2; ++i) {
                uint8_t col = cube(3, 3, 2);
                // The light edge is tested first, so it wins at the corners where it meets the
                // dark one.
                if (j == b.y1 || i == b.x1)
                    col = cube(4, 4, 3);
                else if (j == b.y2 || i == b.x2)
                    col = cube(2, 2, 1);
                else if ((i * 7 + j * 13) % 11 == 0)
                    col = cube(2, 2, 2);
                s.set(x + i, y + j, col);
            }
    }
}

// The row-clear sweep: a bright head leading a fading trail. Moving
// right, each step leaves the first columns behind in the row.
void sweep(Canvas &s, int x, int y, bool leftwards) {
    static const uint8_t ramp[] = {0,
                                   cube(1, 0, 0),
                                   cube(3, 0, 0),
                                   cube(5, 1, 0),
                                   cube(5, 3, 0),
                                   cube(5, 5, 0),
                                   cube(5, 5, 3),
                                   cube(5, 5, 5)};
    for (int i = 0; i < cell; ++i) {
        // t runs from 0 at the tail to 1 at the head, and reach widens with it from 1 to 9 rows
        // either side of row 9.
        double t = i / 18.0;
        double reach = 1 + 8 * t * t;
        for (int j = 0; j < cell; ++j) {
            double dy = std::abs(j - 9);
            double v = dy <= reach ? t * (1 - dy / (reach + 1)) : 0;
            // At the head's centre v is 1 and 8.5 becomes 8, one past the ramp, so the clamp is
            // needed. Halfway, at i = 9, the centre gives 4.
            int k = std::clamp(static_cast<int>(v * 8.5), 0, 7);
            if (i < 3 && j == 9) k = 2; // a glowing seam is left behind
            s.set(x + (leftwards ? 18 - i : i), y + j, ramp[k]);
        }
    }
}

// Menu arrow frame k of 10: larger and brighter as k grows.
void arrow(Canvas &s, int x, int y, int k) {
    static const uint8_t fills[10] = {cube(3, 1, 0), cube(4, 1, 0), cube(4, 2, 0), cube(5, 2, 0),
                                      cube(5, 3, 0), cube(5, 3, 1), cube(5, 4, 0), cube(5, 4, 1),
                                      cube(5, 5, 1), cube(5, 5, 3)};
    double half = 5.5 + 3.5 * k / 9.0;
    // u runs from -1 at the tail to 1 at the tip: a thin shaft, then a head that narrows to a
    // point. half grows from 5.5 to 9, so the last frame spans the cell's width.
    auto inside = [half](int i, int j) {
        double u = (i - 9) / half, v = (j - 8) / half; // level with the text
        if (u < -1 || u > 1) return false;
        if (u < 0) return std::abs(v) <= 0.32;
        return std::abs(v) <= 0.95 * (1 - u);
    };
    uint8_t edge = k < 5 ? cube(2, 0, 0) : cube(3, 1, 0);
    for (int j = 0; j < cell; ++j)
        for (int i = 0; i < cell; ++i) {
            if (!inside(i, j)) continue;
            bool rim =
                !inside(i - 1, j) || !inside(i + 1, j) || !inside(i, j - 1) || !inside(i, j + 1);
            uint8_t col = rim ? edge : fills[k];
            // Pixels just under the upper rim are lit, with the fill three steps on up to frame 5,
            // as fills[5] for frame 2, and white after.
            if (!rim && !inside(i, j - 2)) col = k < 6 ? fills[std::min(9, k + 3)] : cube(5, 5, 5);
            s.set(x + i, y + j, col);
        }
}

} // namespace

// colour is 0 to 6 and is not checked here.
const BlockLook &piece_look(int colour) {
    return looks.piece[colour];
}

Canvas draw() {
    Canvas s(columns * cell, rows * cell, 0);
    for (int n = 1; n <= 7; ++n) art::block(s, cell_x(n), cell_y(n), cell, looks.piece[n - 1]);
    // A frozen piece sits 7 cells after the solid one of the same colour.
    for (int n = 8; n <= 14; ++n) frozen(s, cell_x(n), cell_y(n), n - 8);
    glass(s, cell_x(15), cell_y(15));
    stone(s, cell_x(16), cell_y(16));
    for (int n = 0; n < icons::count; ++n) icons::special(s, cell_x(40 + n), cell_y(40 + n), n);
    for (int i = 0; i < tiles::count; ++i) {
        // Tiles start two cell numbers apart, ten to a group, and the next ten start 40 on: tile
        // 13 is at 80 + 6 + 40 = 126.
        int first = 80 + 2 * (i % 10) + 40 * (i / 10);
        for (int y = 0; y < tiles::size; ++y)
            for (int x = 0; x < tiles::size; ++x)
                s.set(cell_x(first) + x, cell_y(first) + y, tiles::pixel(i, x, y));
    }
    sweep(s, cell_x(200), cell_y(200), true);
    sweep(s, cell_x(201), cell_y(201), false);
    for (int k = 0; k < 10; ++k) arrow(s, cell_x(202 + k), cell_y(202 + k), k);
    return s;
}

void put_cell(const pcx::Image &s, Canvas &out, int n, int x, int y) {
    for (int j = 0; j < cell; ++j)
        for (int i = 0; i < cell; ++i) {
            // Rows are s.width apart, as the image may be wider than the sheet. n must be a cell
            // of the sheet, since the index is not checked.
            uint8_t p = s.pixels[(cell_y(n) + j) * s.width + cell_x(n) + i];
            if (p != art::clear) out.set(x + i, y + j, p);
        }
}

pcx::Image read(const std::string &path) {
    const std::vector<uint8_t> bytes = fileio::read(path);
    pcx::Image s;
    // A larger image passes; a smaller one would let put_cell() read past the pixels.
    if (!pcx::decode(bytes.data(), bytes.size(), s) || s.width < columns * cell ||
        s.height < rows * cell)
        throw std::runtime_error(path + " is not a sprite sheet");
    return s;
}

} // namespace sheet
