/*
 * Turns the text of a key into the code and prefix flags the keyboard needs. key_by_name lowers
 * the text, then tries the fixed table, the pad buttons and last a hexadecimal scan code with an
 * optional prefix; the first that fits wins. Text that fits none gives an empty result, so the
 * caller has to report it.
 */
#include "host/common/keynames.h"

#include <cctype>
#include <charconv>
#include <string>

#include "host/common/pads.h"

namespace common {
namespace {

// One spelling of a key; several may share a code, as "esc" and "escape" do. The code alone does
// not tell keys apart: "enter" and "kpenter" are both 0x1C and differ only in `extended`. Names
// must be in lower case here, since the text looked up is lowered first.
struct Named {
    std::string_view name;
    uint8_t code;
    bool extended;
};

// Set-1 codes of the US keyboard. Characters that are hard to write in a
// script also have word names.
constexpr Named names[] = {
    {"esc", 0x01, false},       {"escape", 0x01, false},     {"1", 0x02, false},
    {"2", 0x03, false},         {"3", 0x04, false},          {"4", 0x05, false},
    {"5", 0x06, false},         {"6", 0x07, false},          {"7", 0x08, false},
    {"8", 0x09, false},         {"9", 0x0A, false},          {"0", 0x0B, false},
    {"-", 0x0C, false},         {"minus", 0x0C, false},      {"=", 0x0D, false},
    {"equals", 0x0D, false},    {"backspace", 0x0E, false},  {"tab", 0x0F, false},
    {"q", 0x10, false},         {"w", 0x11, false},          {"e", 0x12, false},
    {"r", 0x13, false},         {"t", 0x14, false},          {"y", 0x15, false},
    {"u", 0x16, false},         {"i", 0x17, false},          {"o", 0x18, false},
    {"p", 0x19, false},         {"[", 0x1A, false},          {"lbracket", 0x1A, false},
    {"]", 0x1B, false},         {"rbracket", 0x1B, false},   {"enter", 0x1C, false},
    {"return", 0x1C, false},    {"lctrl", 0x1D, false},      {"ctrl", 0x1D, false},
    {"a", 0x1E, false},         {"s", 0x1F, false},          {"d", 0x20, false},
    {"f", 0x21, false},         {"g", 0x22, false},          {"h", 0x23, false},
    {"j", 0x24, false},         {"k", 0x25, false},          {"l", 0x26, false},
    {";", 0x27, false},         {"semicolon", 0x27, false},  {"'", 0x28, false},
    {"quote", 0x28, false},     {"`", 0x29, false},          {"backquote", 0x29, false},
    {"lshift", 0x2A, false},    {"shift", 0x2A, false},      {"\\", 0x2B, false},
    {"backslash", 0x2B, false}, {"z", 0x2C, false},          {"x", 0x2D, false},
    {"c", 0x2E, false},         {"v", 0x2F, false},          {"b", 0x30, false},
    {"n", 0x31, false},         {"m", 0x32, false},          {",", 0x33, false},
    {"comma", 0x33, false},     {".", 0x34, false},          {"period", 0x34, false},
    {"/", 0x35, false},         {"slash", 0x35, false},      {"rshift", 0x36, false},
    {"kp*", 0x37, false},       {"lalt", 0x38, false},       {"alt", 0x38, false},
    {"space", 0x39, false},     {"capslock", 0x3A, false},   {"f1", 0x3B, false},
    {"f2", 0x3C, false},        {"f3", 0x3D, false},         {"f4", 0x3E, false},
    {"f5", 0x3F, false},        {"f6", 0x40, false},         {"f7", 0x41, false},
    {"f8", 0x42, false},        {"f9", 0x43, false},         {"f10", 0x44, false},
    {"numlock", 0x45, false},   {"scrolllock", 0x46, false}, {"kp7", 0x47, false},
    {"kp8", 0x48, false},       {"kp9", 0x49, false},        {"kp-", 0x4A, false},
    {"kp4", 0x4B, false},       {"kp5", 0x4C, false},        {"kp6", 0x4D, false},
    {"kp+", 0x4E, false},       {"kp1", 0x4F, false},        {"kp2", 0x50, false},
    {"kp3", 0x51, false},       {"kp0", 0x52, false},        {"kp.", 0x53, false},
    {"f11", 0x57, false},       {"f12", 0x58, false},        {"kpenter", 0x1C, true},
    {"rctrl", 0x1D, true},      {"kp/", 0x35, true},         {"ralt", 0x38, true},
    {"home", 0x47, true},       {"up", 0x48, true},          {"pgup", 0x49, true},
    {"pageup", 0x49, true},     {"left", 0x4B, true},        {"right", 0x4D, true},
    {"end", 0x4F, true},        {"down", 0x50, true},        {"pgdn", 0x51, true},
    {"pagedown", 0x51, true},   {"insert", 0x52, true},      {"delete", 0x53, true},
};

std::optional<uint8_t> hex_byte(std::string_view s) {
    // At least one digit must follow the "0x"; the size is tested first so that s[0] and s[1]
    // exist.
    if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return std::nullopt;
    unsigned v = 0;
    // from_chars knows no "0x", so it starts after it. It must stop exactly at the end, which
    // refuses "0x1g", and a value above 0xFF is refused rather than cut to a byte.
    auto [end, err] = std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
    if (err != std::errc{} || end != s.data() + s.size() || v > 0xFF) return std::nullopt;
    return static_cast<uint8_t>(v);
}

std::optional<uint8_t> make_code(std::string_view s) {
    auto v = hex_byte(s);
    // Set 1 marks a release by the top bit, so a make code stays within 0x01 to 0x7F: "0x1c"
    // passes, "0x9c" does not.
    if (!v || *v == 0 || *v > 0x7F) return std::nullopt;
    return v;
}

// "pad<N><button>", N from 1 to 4.
std::optional<Key> pad_key(std::string_view s) {
    // Five characters are the least that hold "pad", a digit and a button, and testing the size
    // before s[3] keeps that read in range.
    if (!s.starts_with("pad") || s.size() < 5 || s[3] < '1' || s[3] > '0' + max_pads)
        return std::nullopt;
    // The whole rest after the digit must match a button's name. "pad2a" looks for "a" and passes
    // pad number 1 to pad_byte, which counts pads from 0.
    for (int b = 0; b < pad_button_count; ++b)
        if (s.substr(4) == pad_button_names[b])
            return Key{pad_byte(s[3] - '1', static_cast<PadButton>(b)), false, true};
    return std::nullopt;
}

} // namespace

std::optional<Key> key_by_name(std::string_view name) {
    std::string lower(name);
    // tolower needs a value that fits unsigned char; a negative char would be outside its range.
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Named &n : names)
        if (lower == n.name) return Key{n.code, n.extended};
    if (auto pad = pad_key(lower)) return pad;
    std::string_view rest = lower;
    bool extended = false, extra = false;
    // Only a prefix followed by a space counts. For "e0 0x48" the search finds "e0 " and sets
    // `extended`; for "e2 0x24" it finds none and sets `extra`. What follows must be a hexadecimal
    // code, so "e0 up" names no key.
    if (rest.starts_with("e0 ") || rest.starts_with("0xe0 ") || rest.starts_with("e2 ") ||
        rest.starts_with("0xe2 ")) {
        (rest.find("e0 ") != std::string_view::npos ? extended : extra) = true;
        // Cuts through the first space, so "e0 " and "0xe0 " need no lengths of their own; further
        // spaces are skipped below.
        rest.remove_prefix(rest.find(' ') + 1);
        while (rest.starts_with(' ')) rest.remove_prefix(1);
    }
    // Without a prefix both flags are still false, and "0x1c" gives the same key as "enter".
    if (auto code = make_code(rest)) return Key{*code, extended, extra};
    return std::nullopt;
}

} // namespace common
