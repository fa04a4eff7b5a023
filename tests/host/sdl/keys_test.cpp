// Window keys to the bytes a PC keyboard sends.
#ifdef TUMBLOX_HAVE_SDL
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include <SDL2/SDL_keyboard.h>

#include "host/sdl/keymap.h"

namespace {

std::vector<uint8_t> bytes(SDL_Scancode key, bool down) {
    uint8_t out[sdl::max_key_bytes];
    int n = sdl::set1_bytes(key, down, out);
    return {out, out + n};
}

TEST(SdlKeys, MakeAndBreakCodes) {
    struct Case {
        SDL_Scancode key;
        std::vector<uint8_t> make, brk;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
        {SDL_SCANCODE_A, {0x1E}, {0x9E}},
        {SDL_SCANCODE_RETURN, {0x1C}, {0x9C}},
        {SDL_SCANCODE_LSHIFT, {0x2A}, {0xAA}},
        {SDL_SCANCODE_F12, {0x58}, {0xD8}},
        // the keypad: the default player controls
        {SDL_SCANCODE_KP_7, {0x47}, {0xC7}},
        {SDL_SCANCODE_KP_0, {0x52}, {0xD2}},
        {SDL_SCANCODE_KP_PLUS, {0x4E}, {0xCE}},
        {SDL_SCANCODE_KP_MULTIPLY, {0x37}, {0xB7}},
        // extended keys come after 0xE0, in their break too
        {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
        {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
        {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
        {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
        {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
        {SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
        // Pause: one sequence on the press, nothing on the release
        {SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
        // keys a PC keyboard does not have
        {SDL_SCANCODE_F13, {}, {}},
        {SDL_SCANCODE_VOLUMEUP, {}, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(bytes(c.key, true), c.make) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(bytes(c.key, false), c.brk) << SDL_GetScancodeName(c.key);
    }
}

// Every key of the keyboard has codes of its own.
TEST(SdlKeys, NoTwoKeysSendTheSameCode) {
    std::set<std::vector<uint8_t>> seen;
    int keys = 0;
    for (int k = 0; k < SDL_NUM_SCANCODES; ++k) {
        std::vector<uint8_t> make = bytes(static_cast<SDL_Scancode>(k), true);
        if (make.empty()) continue;
        ++keys;
        EXPECT_TRUE(seen.insert(make).second) << SDL_GetScancodeName(static_cast<SDL_Scancode>(k));
    }
    EXPECT_EQ(keys, 105); // a US 104-key keyboard and the key beside the left Shift
}

} // namespace
#endif
