// make_preview SHEET.pcx OUT.pcx: shows every block look on every pit
// background, put together from the sheet's cells the way the game puts
// them (colour 255 lets the background through).
#include <cstdio>
#include <exception>

#include "art.h"
#include "fileio.h"
#include "kit/pcx.h"
#include "sheet.h"

namespace {

constexpr int pit_columns = 8, pit_rows = 4, gap = 6;

// Cells shown in each pit, row by row; 0 is empty.
const int looks[pit_rows][pit_columns] = {
    {1, 2, 3, 4, 5, 6, 7, 40},
    {8, 9, 10, 11, 12, 13, 14, 15},
    {0, 16, 16, 0, 49, 0, 55, 0},
    {0, 0, 16, 0, 0, 0, 0, 61},
};

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_preview SHEET.pcx OUT.pcx\n");
        return 2;
    }
    try {
        const pcx::Image s = sheet::read(argv[1]);
        const int pw = pit_columns * sheet::cell, ph = pit_rows * sheet::cell;
        art::Canvas out(6 * (pw + gap) + gap, 3 * (ph + gap) + gap, 0);
        for (int set = 0; set < 18; ++set) {
            int px = gap + (set % 6) * (pw + gap), py = gap + (set / 6) * (ph + gap);
            int first = 80 + 2 * (set % 10) + 40 * (set / 10);
            for (int row = 0; row < pit_rows; ++row)
                for (int col = 0; col < pit_columns; ++col) {
                    int x = px + col * sheet::cell, y = py + row * sheet::cell;
                    sheet::put_cell(s, out, first + col % 2 + 20 * (row % 2), x, y);
                    if (looks[row][col]) sheet::put_cell(s, out, looks[row][col], x, y);
                }
        }
        art::save_pcx(out, argv[2]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_preview: %s\n", e.what());
        return 1;
    }
    return 0;
}
