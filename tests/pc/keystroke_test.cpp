// Set-1 bytes read key by key, in pieces or at once.
#include <gtest/gtest.h>

#include <vector>

#include "pc/keystroke.h"

namespace {

// The strokes of `bytes` read one call at a time, each as its bytes.
std::vector<std::vector<uint8_t>> strokes(const std::vector<uint8_t> &bytes) {
    // The reader keeps an unfinished stroke between calls, so one reader must see all the bytes in
    // order. A fresh one per call of strokes starts with nothing pending.
    pc::KeyStrokeReader reader;
    std::vector<std::vector<uint8_t>> out;
    for (uint8_t b : bytes)
        if (const auto s = reader.read(b)) out.emplace_back(s->begin(), s->end());
    return out;
}

TEST(KeyStrokeReader, ReadsEachKeyWhole) {
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        std::vector<std::vector<uint8_t>> strokes;
    };
    // 0xE1 takes the next two bytes whatever they are, so 0xE0 and 0xE2 after it are plain
    // content. Elsewhere a second prefix replaces the first, and a lone one at the end yields no
    // stroke.
    const std::vector<Case> cases = {
        {"plain make and break", {0x1E, 0x9E}, {{0x1E}, {0x9E}}},
        {"extended", {0xE0, 0x48, 0xE0, 0xC8}, {{0xE0, 0x48}, {0xE0, 0xC8}}},
        {"a pad's key", {0xE2, 0x24, 0xE2, 0xA4}, {{0xE2, 0x24}, {0xE2, 0xA4}}},
        {"Pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {{0xE1, 0x1D, 0x45}, {0xE1, 0x9D, 0xC5}}},
        {"Pause holds prefixes", {0xE1, 0xE0, 0xE2, 0x1E}, {{0xE1, 0xE0, 0xE2}, {0x1E}}},
        {"a prefix after a prefix", {0xE0, 0xE2, 0x20}, {{0xE2, 0x20}}},
        {"a prefix at the end", {0x1E, 0xE0}, {{0x1E}}},
        {"the key 0", {0x00, 0x80}, {{0x00}, {0x80}}},
    };
    for (const Case &c : cases) EXPECT_EQ(strokes(c.bytes), c.strokes) << c.what;
}

TEST(KeyStroke, TellsPrefixCodeAndDirection) {
    pc::KeyStrokeReader reader;
    std::optional<pc::KeyStroke> pause;
    // The first two reads give an empty optional; the third completes the stroke, which is what
    // remains in pause.
    for (uint8_t b : {0xE1, 0x9D, 0xC5}) pause = reader.read(b);
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->prefix(), pc::pause_prefix);
    // The code is the last byte without its top bit, which marks a release: 0xC5 is 0x45 let go.
    EXPECT_EQ(pause->code(), 0x45);
    EXPECT_FALSE(pause->pressed());
    const pc::KeyStroke up = pc::KeyStroke::of(pc::extended_prefix, 0x48, false);
    EXPECT_EQ(std::vector<uint8_t>(up.begin(), up.end()), (std::vector<uint8_t>{0xE0, 0xC8}));
    // Prefix 0 stands for no prefix.
    const pc::KeyStroke a = pc::KeyStroke::of(0, 0x1E, true);
    EXPECT_EQ(a.prefix(), 0);
    EXPECT_EQ(a.code(), 0x1E);
    EXPECT_TRUE(a.pressed());
}

} // namespace
