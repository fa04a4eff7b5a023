// The sprite sheet: 20 cells of 19 x 19 per row, 11 rows.
#pragma once

#include <string>

#include "art.h"
#include "kit/pcx.h"

namespace sheet {

constexpr int cell = 19;
constexpr int columns = 20;
constexpr int rows = 11;

constexpr int cell_x(int n) {
    return (n % columns) * cell;
}
constexpr int cell_y(int n) {
    return (n / columns) * cell;
}

// The seven block colours of the pieces, cells 1..7.
const art::BlockLook &piece_look(int colour);

art::Canvas draw();

// Reads a drawn sheet from a PCX file; throws when it is none.
pcx::Image read(const std::string &path);

// Puts cell n of a drawn sheet at (x, y); its clear pixels let the canvas
// show through, as the game draws blocks over a pit's background.
void put_cell(const pcx::Image &sheet, art::Canvas &out, int n, int x, int y);

} // namespace sheet
