#include "engine/random.h"

namespace {
uint32_t state = 1;
}

void seedrandom(uint32_t seed) {
    state = seed;
}

// Linear congruential generator; the high bits are the good ones.
int rand15() {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

int randint(int n) {
    return static_cast<int>((static_cast<int32_t>(rand15()) * n) / 32768);
}
