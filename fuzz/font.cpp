// libFuzzer target: the font-file loader on arbitrary bytes, served from
// memory. A whole file with a cell size of the format must be installed
// byte for byte, anything else must leave the font in use as it was; text
// drawn in the font must stay in its cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/setup.h"
#include "io/text.h"
#include "kit/font.h"
#include "kit/kit.h"
#include "pc/dosfile.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

std::string file;
const char sample[] = "\x01\xff"; // the glyphs at both ends of the block
constexpr int chars = sizeof sample - 1;
constexpr int area = 8 * chars + 4; // the screen corner the text may touch, and a margin

void clear_corner() {
    const pc::Framebuffer fb = pc::vga_framebuffer();
    for (int y = 0; y < area; y++) std::memset(fb.pixels + y * fb.width, 0, area);
}

// Whether the column right of w x h or the row below it has ink: text
// past its cells would reach them first.
bool ink_outside(int w, int h) {
    const pc::Framebuffer fb = pc::vga_framebuffer();
    for (int i = 0; i < area; i++)
        if (fb.pixels[i * fb.width + w] != 0 || fb.pixels[h * fb.width + i] != 0) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    pc::reset();
    if (!res800()) std::abort();
    pc::serve_from_memory("tumblox.fon", &file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const Font &builtin = kit::builtin_font();
    fontset(&builtin);
    file.assign(reinterpret_cast<const char *>(data), size);
    loadfont();

    const Font *in_use = fontinuse();
    const bool fits =
        size >= sizeof(Font) && data[0] >= 1 && data[0] <= 8 && data[1] >= 1 && data[1] <= 16;
    if (std::memcmp(in_use, fits ? static_cast<const void *>(data) : &builtin, sizeof(Font)) != 0)
        std::abort();
    if (fits && std::memcmp(&font, data, sizeof(Font)) != 0) std::abort();

    int w, h;
    fontgetinfo(&w, &h);
    clear_corner();
    drwstring(SET, 15, 0, sample, 0, 0);
    if (ink_outside(chars * w, h)) std::abort();
    clear_corner();
    print(SET, 15, 0, 0, "%s", sample); // two rows lower, two rows more
    if (ink_outside(chars * w, h + 2)) std::abort();
    return 0;
}
