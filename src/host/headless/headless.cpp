#include "host/headless/headless.h"

#include "pc/machine.h"

namespace headless {
namespace {
Host *running = nullptr; // the host whose script is being fed
}

Host::Host(Script script, bool keep_audio)
    : script_(std::move(script)), keep_audio_(keep_audio), start_(pc::now()) {
    running = this;
    pc::set_pacing(pc::Pacing::FreeRunning);
    pc::set_host(this);
    if (!script_.events.empty())
        pc::schedule(start_ + script_.events[0].ms * pc::pit_hz / 1000, feed_due);
}

Host::~Host() {
    if (running == this) {
        pc::cancel(feed_due);
        pc::set_host(nullptr);
        running = nullptr;
    }
}

void Host::audio_out(const int16_t *samples, std::size_t count) {
    this->samples += count;
    if (keep_audio_) audio.insert(audio.end(), samples, samples + count);
}

void Host::present(int, int) {
    ++presents;
}

void Host::feed_due() {
    Host &h = *running;
    uint64_t ms = h.script_.events[h.next_].ms;
    for (; h.next_ < h.script_.events.size() && h.script_.events[h.next_].ms == ms; ++h.next_)
        for (uint8_t b : h.script_.events[h.next_].bytes) pc::feed_keyboard(b);
    if (h.next_ < h.script_.events.size())
        pc::schedule(h.start_ + h.script_.events[h.next_].ms * pc::pit_hz / 1000, feed_due);
}

} // namespace headless
