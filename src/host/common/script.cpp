/*
 * Turns the text of a key script into keyboard bytes stamped with virtual milliseconds.
 * parse_script cuts the text into lines and hands each to parse_line, which takes words off the
 * front with next_word and appends one or two events. The first bad line ends the parse and leaves
 * an error without events; otherwise a stable sort puts the events in time order.
 */
#include "host/common/script.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "host/common/keynames.h"
#include "pc/keystroke.h"

namespace common {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Moves `s` past the word and the blanks after it, so an empty `s` afterwards means that the line
// holds nothing more.
std::string_view next_word(std::string_view &s) {
    s = trim(s);
    std::size_t end = s.find_first_of(" \t");
    std::string_view word = s.substr(0, end);
    s = end == std::string_view::npos ? std::string_view{} : trim(s.substr(end));
    return word;
}

std::vector<uint8_t> bytes_of(Key key, bool release) {
    const uint8_t prefix = key.extended ? pc::extended_prefix : key.extra ? pc::extra_prefix : 0;
    const pc::KeyStroke s = pc::KeyStroke::of(prefix, key.code, !release);
    return {s.begin(), s.end()};
}

// A word of the script as an error message shows it: quoted, cut when
// long, and bytes that are not printable written \xNN, so that the
// terminal shows them rather than obeys them.
std::string quote(std::string_view word) {
    constexpr std::size_t shown = 40;
    std::string out = "'";
    // The unsigned type keeps bytes above 0x7F from being sign-extended, so each fits the two hex
    // digits that `hex` has room for.
    for (unsigned char c : word.substr(0, shown)) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += c >= ' ' && c <= '~' ? std::string(1, static_cast<char>(c)) : std::string(hex);
    }
    return out + (word.size() > shown ? "...'" : "'");
}

// One line into events; an error text when it is not one.
std::string parse_line(std::string_view line, std::vector<KeyEvent> &events) {
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) return {};
    std::string_view time = next_word(line);
    uint64_t ms = 0;
    auto [end, err] = std::from_chars(time.data(), time.data() + time.size(), ms);
    // from_chars stops at the first character that is no digit: "12x" would pass as 12 if the end
    // were not compared too.
    if (err != std::errc{} || end != time.data() + time.size()) return "bad time " + quote(time);
    if (ms > max_ms) return "time " + quote(time) + " beyond " + std::to_string(max_ms) + " ms";
    std::string_view action = next_word(line);
    if (action != "press" && action != "release" && action != "tap")
        return "expected press, release or tap, not " + quote(action);
    // The release must stay within max_ms as well, so the last tap allowed is at 999,999,999,949.
    if (action == "tap" && ms > max_ms - tap_ms)
        return "tap at " + quote(time) + " released beyond " + std::to_string(max_ms) + " ms";
    if (line.empty()) return "no key";
    // All that is left of the line is the key, not just one word, since "e0 0x48" has a blank in
    // it.
    auto key = key_by_name(line);
    if (!key) return "unknown key " + quote(line);
    if (action != "release") events.push_back({ms, bytes_of(*key, false)});
    if (action == "release") events.push_back({ms, bytes_of(*key, true)});
    if (action == "tap") events.push_back({ms + tap_ms, bytes_of(*key, true)});
    return {};
}

} // namespace

Script parse_script(std::string_view text) {
    Script script;
    int number = 0;
    while (!text.empty()) {
        ++number;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        std::string error = parse_line(line, script.events);
        if (!error.empty()) {
            script.events.clear();
            script.error = "line " + std::to_string(number) + ": " + error;
            return script;
        }
    }
    // Needed even for a script written in order: a tap at 100 gives events at 100 and 150, and a
    // press at 120 on the next line belongs between them.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const KeyEvent &a, const KeyEvent &b) { return a.ms < b.ms; });
    return script;
}

} // namespace common
