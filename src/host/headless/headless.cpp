#include "host/headless/headless.h"

#include <algorithm>
#include <cstdio>

#include "host/common/stop_signal.h"
#include "pc/machine.h"

namespace headless {

Host::Host(common::Script script, std::size_t keep_audio, common::Link *link)
    : feeder_(std::move(script), pc::now(), link), keep_audio_(keep_audio) {
    pc::set_pacing(pc::Pacing::FreeRunning);
    pc::set_host(this);
}

Host::~Host() {
    pc::set_host(nullptr);
}

void Host::audio_out(const int16_t *samples, std::size_t count) {
    this->samples += count;
    const std::size_t room = keep_audio_ - audio.size();
    if (keep_audio_ && count > room && !cut_) {
        cut_ = true;
        std::fprintf(
            stderr,
            "tumblox: the WAV capture is full (the format's limit); later sound is left out\n");
    }
    audio.insert(audio.end(), samples, samples + std::min(count, room));
}

void Host::poll_input() {
    if (interrupted_ || !common::stop_signal()) return;
    interrupted_ = true;
    throw pc::Exit{128 + common::stop_signal()};
}

void Host::present(int, int) {
    ++presents;
}

} // namespace headless
