/*
 * Multiplies in extended precision and truncates first; narrowing to 16 bits comes last.
 */
#include "engine/precision.h"

int16_t scaleint(int value, double factor) {
    long double product = static_cast<long double>(value) * static_cast<long double>(factor);
    return static_cast<int16_t>(static_cast<long>(product));
}
