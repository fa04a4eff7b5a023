// The kit's own fallback font, in use until a font is installed: the
// VGA's 8 x 16 character set, as a DOS program finds it in the card's ROM.
#include "kit/font.h"

#include <cstring>

#include "pc/romfont.h"

namespace kit {
namespace {

Font build() {
    Font f{};
    f.width = pc::rom_font_width;
    f.height = pc::rom_font_height;
    static_assert(sizeof f.data == sizeof pc::rom_font);
    std::memcpy(f.data, pc::rom_font, sizeof f.data);
    return f;
}

} // namespace

const Font &builtin_font() {
    static const Font font = build();
    return font;
}

} // namespace kit
