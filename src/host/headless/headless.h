// The headless host: no window, no sound device. Keys come from a script
// at their virtual times; the run is free running and deterministic. The
// audio out is counted, and written to a WAV file when asked for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/common/key_pump.h"
#include "host/headless/wav.h"
#include "pc/host.h"

namespace common {
class Link;
}

namespace headless {

class Host : public pc::Host {
  public:
    // Becomes the virtual PC's host, in free-running pacing, and feeds the
    // script's events at their times from now on (typed into `link` when
    // given: a network game's keys). The audio out goes to `wav` when given.
    Host(common::Script script, WavWriter *wav = nullptr, common::Link *link = nullptr);
    ~Host() override;

    void present(int y1, int y2) override;
    // Ends the run, once, when a stop signal came (stop_signal.h): throws
    // pc::Exit with 128 + the signal's number.
    void poll_input() override;
    bool interrupted() const { return interrupted_; }
    void audio_out(const int16_t *samples, std::size_t count) override;

    int presents = 0;     // frames shown
    uint64_t samples = 0; // audio samples received

  private:
    common::KeyPump feeder_;
    WavWriter *wav_;
    bool interrupted_ = false;
};

} // namespace headless
