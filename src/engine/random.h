// The game's one random source: a 15-bit generator seeded once per run.
#pragma once

#include <cstdint>

void seedrandom(uint32_t seed);
int rand15(); // 0..32767
// A random integer 0..n-1, formed as (rand15() * n) / 32768 in 32 bits.
int randint(int n);
