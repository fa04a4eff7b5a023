// The virtual PC as the host and the tests see it: time, pacing, yield
// points, devices' host-facing sides.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint32_t pit_hz = 1193182;

// Virtual time in PIT input ticks since power-on.
uint64_t now();

// An explicit yield point for busy loops: delivers what fell due and, in
// real-time pacing, sleeps when virtual time is ahead of the wall clock.
void idle();

}  // namespace pc
