/*
 * Connects a key script, a frame counter and an optional WAV writer to the virtual PC as its host,
 * from construction to destruction. Keys go to the link when there is one.
 */
#include "host/headless/headless.h"

#include "host/common/link.h"
#include "host/common/stop_signal.h"
#include "pc/machine.h"

namespace headless {

Host::Host(common::Script script, WavWriter *wav, common::Link *link)
    : feeder_(pc::now(),
              link ? common::KeyPump::Sink([link](const uint8_t *bytes, std::size_t count) {
                  link->type(bytes, count);
              })
                   : nullptr),
      wav_(wav) {
    feeder_.add(script.events);
    pc::set_pacing(pc::Pacing::FreeRunning);
    pc::set_host(this);
}

Host::~Host() {
    pc::set_host(nullptr);
}

void Host::audio_out(const int16_t *samples, std::size_t count) {
    this->samples += count;
    if (wav_) wav_->write(samples, count);
}

void Host::poll_input() {
    if (interrupted_ || !common::stop_signal()) return;
    // Set before the throw, so that polls during the shutdown that follows do not throw again.
    interrupted_ = true;
    throw pc::Exit{128 + common::stop_signal()};
}

void Host::present(int, int) {
    ++presents;
}

} // namespace headless
