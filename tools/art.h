// Drawing helpers shared by the picture generators: a paletted canvas in
// the game palette, simple shapes, character maps and ordered dithering.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace art {

// Index of colour (r, g, b) in the game's 6 x 6 x 6 cube, levels 0..5.
constexpr uint8_t cube(int r, int g, int b) {
    return static_cast<uint8_t>(r + 6 * g + 36 * b);
}
// Grey ramp step 0..15.
constexpr uint8_t grey(int i) {
    return static_cast<uint8_t>(216 + i);
}
// Sprite pixels of this colour let the tile behind show through.
constexpr uint8_t clear = 255;

// The palette the game builds at start-up, as 8-bit components.
std::array<uint8_t, 768> game_palette();

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Canvas(int w, int h, uint8_t fill = 0);
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    void set(int x, int y, uint8_t c);                   // clipped
    uint8_t get(int x, int y) const;                     // 0 outside
    void box(int x1, int y1, int x2, int y2, uint8_t c); // filled, corners inclusive
    void line(int x1, int y1, int x2, int y2, uint8_t c);
    void disc(int cx, int cy, int r, uint8_t c);
    void ring(int cx, int cy, int r, uint8_t c);
};

// Colour of a continuous cube position (components 0..5) at (x, y),
// ordered-dithered between the two nearest levels of each component.
uint8_t dither(double r, double g, double b, int x, int y);

// Draws a picture given as rows of characters, each looked up in the
// legend; characters missing from the legend leave the canvas alone.
using Legend = std::map<char, uint8_t>;
void stamp(Canvas &c, int x, int y, const std::vector<std::string> &rows, const Legend &legend);

// A bevelled block of size s: light top-left edges, dark bottom-right.
struct BlockLook {
    uint8_t light, body, dark, glint;
};
void block(Canvas &c, int x, int y, int s, const BlockLook &look);

// Writes the canvas as a PCX picture in the game palette; throws on failure.
void save_pcx(const Canvas &c, const std::string &path);

} // namespace art
