// The virtual PC as the host, the devices and the tests see it: time,
// pacing, yield points, device registration and the devices' host sides.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint32_t pit_hz = 1193182;

// Virtual time in PIT input ticks since power-on.
uint64_t now();

// An explicit yield point for busy loops: delivers what fell due and, in
// real-time pacing, sleeps when virtual time is ahead of the wall clock.
void idle();

enum class Pacing { RealTime, FreeRunning };
void set_pacing(Pacing pacing);

// Power-on state: devices, vectors, heap, console, time zero (tests).
void reset();

// Far heap limit in bytes (out-of-memory tests).
void set_heap_limit(uint32_t bytes);

// Device side.
using PortIn = uint8_t (*)(uint16_t port);
using PortOut = void (*)(uint16_t port, uint8_t value);
void map_ports(uint16_t first, uint16_t last, PortIn in, PortOut out);
void raise_irq(int line);                          // an edge into the PIC pair
void schedule(uint64_t when, void (*event)());     // a due device event

// Keyboard controller, host side: one set-1 byte as the keyboard sends it
// (make, break with bit 7, 0xE0 prefixes).
void feed_keyboard(uint8_t byte);

}  // namespace pc
