// The game's built-in effect samples: signed 8-bit mono, no header, to be
// played at 11000 samples a second.
#pragma once

#include <cstdint>

struct SOUNDSAMPLE {
    const int8_t *data;
    uint32_t size;
};

constexpr int builtin_sounds = 22;
extern const SOUNDSAMPLE soundsamples[builtin_sounds]; // sound0 .. sound21
