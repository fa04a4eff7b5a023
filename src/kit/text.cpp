// Fonts and opaque text.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kit/font.h"
#include "kit/kit.h"
#include "kit/raster.h"

namespace {

Font installed = kit::builtin_font();

} // namespace

// Sizes beyond what a glyph holds (8 x 16) are cut to it.
void fontset(const Font *font) {
    if (font == nullptr) return;
    installed = *font;
    installed.width = std::min<uint8_t>(installed.width, 8);
    installed.height = std::min<uint8_t>(installed.height, 16);
}

void fontgetinfo(int *width, int *height) {
    if (width) *width = installed.width;
    if (height) *height = installed.height;
}

const Font *fontinuse() {
    return &installed;
}

// Renders the text into one picture, ink fc on bc, and puts it as a block.
void drwstring(PixelMode mode, int fc, int bc, const char *text, int x, int y) {
    if (text == nullptr) return;
    const int w = installed.width, h = installed.height;
    const int n = static_cast<int>(std::strlen(text));
    if (n == 0 || w == 0 || h == 0) return;
    const int stride = n * w;
    std::vector<uint8_t> picture(static_cast<std::size_t>(stride) * h);
    for (int i = 0; i < n; ++i) {
        const uint8_t *glyph = installed.data + 16 * static_cast<uint8_t>(text[i]);
        for (int r = 0; r < h; ++r) {
            uint8_t *out = picture.data() + r * stride + i * w;
            for (int c = 0; c < w; ++c)
                out[c] = static_cast<uint8_t>(glyph[r] & (0x80 >> c) ? fc : bc);
        }
    }
    kit::blit(mode, x, y, stride, h, picture.data(), stride, -1);
}
