// make_font OUT.fon FONT.psf[.gz]...: converts console fonts into the
// game's font block, each character taken from the first font that has it.
#include <cstdio>
#include <exception>

#include "fileio.h"
#include "psf.h"

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_font OUT.fon FONT.psf[.gz]...\n");
        return 2;
    }
    try {
        std::vector<psf::Font> fonts;
        for (int i = 2; i < argc; ++i) fonts.push_back(psf::load(argv[i]));
        std::vector<uint8_t> block;
        std::vector<int> missing;
        std::string error;
        if (!psf::font_block(fonts, block, missing, error)) {
            std::fprintf(stderr, "make_font: %s\n", error.c_str());
            return 1;
        }
        for (int code : missing) std::fprintf(stderr, "make_font: no glyph for code %d\n", code);
        if (int lift = psf::clear_bottom_rows(block))
            std::fprintf(stderr, "make_font: text glyphs moved up %d row(s)\n", lift);
        fileio::write(argv[1], block);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_font: %s\n", e.what());
        return 1;
    }
    return 0;
}
