// A freshly powered-on virtual PC for every test, and small helpers.
#pragma once

#include <gtest/gtest.h>

#include "pc/dos.h"
#include "pc/machine.h"

class Machine : public ::testing::Test {
  protected:
    void SetUp() override { pc::reset(); }
    void TearDown() override { pc::reset(); }
};

// Idles until exactly `ticks` of virtual time have passed (the last
// stretch in port accesses of one tick each).
inline void run_for(uint64_t ticks) {
    uint64_t end = pc::now() + ticks;
    while (pc::now() + pc::idle_quantum < end) pc::idle();
    while (pc::now() < end) inportb(0x80);
}
