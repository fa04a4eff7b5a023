// draw_sounds DESCRIPTION OUT.png: one row per effect described (see
// synth.h): its number and role over its waveform, all on one time scale.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "fileio.h"
#include "kit/pcx.h"
#include "pc/romfont.h"
#include "png.h"
#include "synth.h"

namespace {

// A row is 16 pixels of label, the wave and 10 more of spacing, 74 in all.
constexpr int width = 800, margin = 8, wave_height = 48, row_height = 16 + wave_height + 10;
// Samples beyond this time are not drawn.
constexpr double seconds_across = 1.25;
// The order must match the colour table in main.
enum Colour : uint8_t { paper, ink, trace, axis };

// Plots only the set bits, the leftmost being 0x80. Characters are taken as unsigned so that codes
// above 127 index the font correctly. Only the right edge is clipped, so the line must fit in the
// image's height.
void text(pcx::Image &im, int x, int y, const std::string &s) {
    for (unsigned char ch : s) {
        for (int r = 0; r < pc::rom_font_height; r++)
            for (int c = 0; c < pc::rom_font_width; c++)
                if (pc::rom_font[ch][r] & (0x80 >> c) && x + c < im.width)
                    im.pixels[(y + r) * im.width + x + c] = ink;
        x += pc::rom_font_width;
    }
}

void waveform(pcx::Image &im, int top, const std::vector<int8_t> &samples) {
    const int middle = top + wave_height / 2;
    const double per_column = synth::rate * seconds_across / (width - 2 * margin);
    // Drawn first, so the trace covers it.
    for (int x = margin; x < width - margin; x++) im.pixels[middle * width + x] = axis;
    // A column spans many samples, about 17.5 at 11000 a second, and shows their lowest to highest
    // value, so short peaks are kept. Both bounds are computed from x, which stops rounding errors
    // from adding up.
    for (int x = 0; x < width - 2 * margin; x++) {
        size_t first = static_cast<size_t>(x * per_column),
               last = static_cast<size_t>((x + 1) * per_column);
        if (first >= samples.size()) break;
        last = std::min(last, samples.size());
        // The range holds at least one sample, because the results are dereferenced.
        auto [lo, hi] = std::minmax_element(samples.begin() + first,
                                            samples.begin() + std::max(last, first + 1));
        // Rows count downwards, so the highest sample gives the top: 127 reaches 23 rows up and
        // -128 reaches 24 down.
        int y1 = middle - *hi * (wave_height / 2) / 128,
            y2 = middle - *lo * (wave_height / 2) / 128;
        for (int y = y1; y <= y2; y++) im.pixels[y * width + margin + x] = trace;
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: draw_sounds DESCRIPTION OUT.png\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        // Parsed before the image is set up, as the number of effects decides its height.
        std::vector<synth::Effect> effects = synth::parse(in);
        pcx::Image im;
        im.width = width;
        im.height = static_cast<int>(effects.size()) * row_height + margin;
        im.pixels.assign(static_cast<size_t>(im.width) * im.height, paper);
        const uint8_t colours[4][3] = {
            {16, 20, 32}, {230, 230, 220}, {90, 200, 255}, {70, 80, 100}};
        for (int c = 0; c < 4; c++)
            for (int k = 0; k < 3; k++) im.palette[c * 3 + k] = colours[c][k];
        for (size_t n = 0; n < effects.size(); n++) {
            const synth::Effect &e = effects[n];
            const int top = margin + static_cast<int>(n) * row_height;
            char label[32];
            // The division is done in double, since whole numbers would lose the fraction of a
            // second.
            std::snprintf(label, sizeof label, "%2d  %.2f s  ", e.number,
                          e.samples / double{synth::rate});
            text(im, margin, top, label + e.role);
            waveform(im, top + 16 + 2, synth::render(e));
        }
        // Written only after all effects have rendered, so a failure before this leaves the output
        // alone.
        fileio::write(argv[2], png::from_pcx(im, 1));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "draw_sounds: %s\n", e.what());
        return 1;
    }
    return 0;
}
