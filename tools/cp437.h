// Code page 437: the Unicode character shown by each of the 256 codes.
#pragma once

namespace cp437 {

extern const char32_t unicode[256];

// A character that looks the same as c in fonts that lack c, or 0.
char32_t lookalike(char32_t c);

} // namespace cp437
