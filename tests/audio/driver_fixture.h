// A powered-on virtual PC with the audio library in its start state.
#pragma once

#include <gtest/gtest.h>

#include "audio/sb.h"
#include "audio/timer.h"
#include "pc/dos.h"
#include "pc/machine.h"

class Driver : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::reset();
        resettimer();
        resetsb();
        pc::set_env("BLASTER", nullptr);
    }
    void TearDown() override { pc::reset(); }
};

inline void run_for(uint64_t ticks) {
    uint64_t end = pc::now() + ticks;
    while (pc::now() < end) pc::idle();
}
