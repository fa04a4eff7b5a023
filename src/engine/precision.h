// Products of an integer and a floating factor stored back into an
// integer: formed in extended precision (64-bit mantissa) from the factor
// as given and truncated toward zero, so 70 x 0.6 = 41 and 1000 x 0.95 = 949.
#pragma once

#include <cstdint>

int16_t scaleint(int value, double factor);
