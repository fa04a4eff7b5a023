// The headless host: no window, no sound device. Keys come from a script
// at their virtual times; the run is free running and deterministic. The
// audio out is kept when asked for (a WAV file), up to a limit, and counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/common/feeder.h"
#include "pc/host.h"

namespace headless {

class Host : public pc::Host {
  public:
    // Becomes the virtual PC's host, in free-running pacing, and feeds the
    // script's events at their times from now on (typed into `link` when
    // given: a network game's keys). Keeps the first
    // `keep_audio` samples of the audio out, and says once on stderr when
    // it has to let later ones go.
    Host(common::Script script, std::size_t keep_audio = 0, common::Link *link = nullptr);
    ~Host() override;

    void present(int y1, int y2) override;
    // Ends the run, once, when a stop signal came (stop_signal.h): throws
    // pc::Exit with 128 + the signal's number.
    void poll_input() override;
    bool interrupted() const { return interrupted_; }
    void audio_out(const int16_t *samples, std::size_t count) override;

    int presents = 0;           // frames shown
    uint64_t samples = 0;       // audio samples received
    std::vector<int16_t> audio; // and the samples themselves, when kept

  private:
    common::ScriptFeeder feeder_;
    std::size_t keep_audio_;
    bool cut_ = false; // samples were let go
    bool interrupted_ = false;
};

} // namespace headless
