/*
 * Tests text for printable ASCII and escapes the bytes that are not.
 */
#include "host/common/printable.h"

#include <algorithm>

namespace common {
namespace {

bool printable_byte(char c) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test.
    return c >= 0x20 && c < 0x7F;
}

} // namespace

bool printable_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), printable_byte);
}

std::string printable(std::string_view text) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (char c : text) {
        if (printable_byte(c)) {
            out += c;
            continue;
        }
        // Made unsigned so that the shift gives 0 to 15.
        const auto byte = static_cast<unsigned char>(c);
        out += {'\\', 'x', digits[byte >> 4], digits[byte & 0xF]};
    }
    return out;
}

} // namespace common
