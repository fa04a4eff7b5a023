// The headless host: no window, no sound device. Keys come from a script
// at their virtual times; the run is free running and deterministic.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/headless/feeder.h"
#include "pc/host.h"

namespace headless {

class Host : public pc::Host {
  public:
    // Becomes the virtual PC's host, in free-running pacing, and feeds the
    // script's events at their times from now on.
    explicit Host(Script script);
    ~Host() override;

    void present(int y1, int y2) override;
    void poll_input() override {}
    void audio_out(const int16_t *, std::size_t count) override { samples += count; }

    int presents = 0;     // frames shown
    uint64_t samples = 0; // audio samples received (and dropped)

  private:
    ScriptFeeder feeder_;
};

} // namespace headless
