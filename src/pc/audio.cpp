// Mixes the devices' sound into the audio out, in virtual time. Samples are
// rendered only when a host takes them; without one time just moves on.
#include <algorithm>

#include "pc/audio.h"
#include "pc/host.h"
#include "pc/internal.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr int max_sources = 8;
AudioSource sources[max_sources];
int nsources = 0;

constexpr int chunk = 512;
constexpr std::size_t capacity = max_audio_rate / 2; // more than a host frame's worth
int16_t pending[capacity];
uint32_t rate = default_audio_rate;
std::size_t npending = 0;
uint64_t rendered = 0; // samples since power-on
bool keep = false;     // a host takes them

} // namespace

uint32_t audio_rate() {
    return rate;
}

void set_audio_rate(uint32_t hz) {
    detail::audio_sync();
    rate = std::clamp(hz, min_audio_rate, max_audio_rate);
    rendered = detail::time * rate / pit_hz;
}

void add_audio_source(AudioSource source) {
    if (nsources < max_sources) sources[nsources++] = source;
}

namespace detail {

namespace {

void render_until(uint64_t until) {
    uint64_t target = until * rate / pit_hz;
    if (!keep) {
        rendered = std::max(rendered, target);
        return;
    }
    while (rendered < target) {
        int n = static_cast<int>(std::min<uint64_t>(target - rendered, chunk));
        int32_t mix[chunk] = {};
        for (int s = 0; s < nsources; ++s) sources[s](mix, n, rendered);
        for (int i = 0; i < n && npending < capacity; ++i)
            pending[npending++] = static_cast<int16_t>(std::clamp(mix[i], -32768, 32767));
        rendered += n;
    }
}

} // namespace

void audio_sync() {
    render_until(time);
}

void audio_flush(Host &host) {
    keep = true;
    render_until(audio_horizon());
    host.audio_out(pending, npending);
    npending = 0;
}

void reset_audio() {
    rate = default_audio_rate;
    nsources = 0;
    npending = 0;
    rendered = 0;
    keep = false;
}

} // namespace detail
} // namespace pc
