// The Sound Blaster card's DAC and speaker switch, into the audio out. The
// DAC holds the last byte it was given; while the speaker is on its level
// reaches the audio out, otherwise the middle level. A good card's output
// filter ends its sound below its Nyquist frequency: with the filter on
// (pc::set_card_filter) each step of the level is band-limited so
// (step_filter.h), at (byte - 128) x 128, which leaves room for the
// filter's overshoot; off, each byte is held for its period exactly, at
// (byte - 128) x 256.
#include "pc/audio.h"
#include "pc/internal.h"
#include "pc/machine.h"
#include "pc/soundblaster.h"
#include "pc/step_filter.h"

namespace pc {
namespace {

bool speaker = false;
uint8_t dac = 128;

// What the card sends to the audio out, as (time, level) steps.
struct Step {
    uint64_t time;
    uint8_t level;
};
constexpr int history_size = 4096; // far more than a host frame's worth
Step history[history_size];
int history_first = 0;
int history_count = 0;
uint8_t history_level = 128; // level before the first step
uint8_t last_level = 128;    // level of the last step

static_assert((history_size & (history_size - 1)) == 0);
bool history_dropped = false; // steps went unrendered

bool filter_on = true;
detail::StepFilter filter;

int32_t held_level(uint8_t level) {
    return (level - 128) * 256;
}

// Through the filter, any bytes at all may come out larger than they went
// in, by up to the sum of the filter's impulse response's magnitudes: at
// most 1.99 for every card rate and audio rate. Half the held scale keeps
// the worst case inside 16 bits (32 486 at most).
int32_t filtered_level(uint8_t level) {
    return (level - 128) * 128;
}

void drop_oldest() {
    history_level = history[history_first].level;
    history_first = (history_first + 1) & (history_size - 1);
    --history_count;
}

void output_level(uint64_t when) {
    const uint8_t level = speaker ? dac : uint8_t{128};
    if (level == last_level) return;
    last_level = level;
    if (history_count == history_size) {
        drop_oldest();
        history_dropped = true;
    }
    history[(history_first + history_count++) & (history_size - 1)] = {when, level};
}

// The level held from step to step, sampled.
void render_held(int32_t *out, int count, uint64_t first) {
    SampleClock clock(first);
    for (int i = 0; i < count;) {
        while (history_count && history[history_first].time <= clock.tick) drop_oldest();
        const uint64_t change = history_count ? history[history_first].time : UINT64_MAX;
        const int32_t level = held_level(history_level);
        do {
            out[i++] += level;
            clock.next();
        } while (i < count && clock.tick < change);
    }
}

// The steps through the output filter, which ends at the card's Nyquist
// frequency.
void render_filtered(int32_t *out, int count, uint64_t first) {
    if (history_dropped) {
        filter.reset(filtered_level(history_level));
        history_dropped = false;
    }
    filter.design(card::nyquist_hz(), audio_rate());
    filter.move_to(first);
    const uint64_t last = SampleClock(first + count - 1).tick;
    while (history_count && history[history_first].time <= last) {
        filter.step(history[history_first].time, filtered_level(history[history_first].level));
        drop_oldest();
    }
    filter.render(out, count);
}

void render(int32_t *out, int count, uint64_t first) {
    detail::catch_up_card();
    (filter_on ? render_filtered : render_held)(out, count, first);
}

} // namespace

void card::set_dac(uint64_t when, uint8_t byte) {
    dac = byte;
    output_level(when);
}

void card::set_speaker(uint64_t when, bool on) {
    speaker = on;
    output_level(when);
}

void card::silence(uint64_t when) {
    dac = 128;
    speaker = false;
    output_level(when);
}

void card::reset_output() {
    history_first = history_count = 0;
    history_level = last_level = 128;
    history_dropped = false;
    filter_on = true;
    filter = {}; // designed at the first render
    add_audio_source(render);
}

void set_card_filter(bool on) {
    detail::audio_sync();
    filter_on = on;
    filter.reset(filtered_level(history_level));
}

} // namespace pc
