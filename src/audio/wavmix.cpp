// wavplayer: the effects of the play list added into the mix buffer, raw
// effects first, then the resampled ones (pitch and volume).
#include <algorithm>
#include <cstdlib>

#include "audio/sb.h"
#include "audio/wav.h"

namespace {

void addsamples(SOUNDTOKEN *t, int i, uint32_t n) {
    for (uint32_t k = 0; k < n; k++)
        mix_buffer[i + k] = static_cast<int16_t>(mix_buffer[i + k] + *t->data++);
}

// The effect's last piece is over: repeat it from the head, or end it
// and let its chain take over. False when the token was released.
bool replayorend(SOUNDTOKEN *t) {
    if (t->repeat == 0) {
        startchain(t);
        freesound(t->id);
        return false;
    }
    if (t->repeat > 0) t->repeat--;
    setpiece(t, t->wave->head);
    return true;
}

// One raw effect for this interrupt. False when it ended, which ends the
// raw pass for this interrupt.
bool playraw(SOUNDTOKEN *t) {
    const uint32_t n = dma_bufferlen;
    uint32_t count = tokencount(t);
    if (count >= n) {
        addsamples(t, 0, n);
        settokencount(t, count - n);
        return true;
    }
    addsamples(t, 0, count + 1);
    uint32_t i = count + 1;
    if (t->wave->next) {
        setpiece(t, t->wave->next);
        count = static_cast<uint32_t>(t->end) % 65536;
        uint32_t r = n - i;
        if (r < count) {
            addsamples(t, i, r);
            count -= r;
        } else {
            addsamples(t, i, count);
            count = 0;
        }
        settokencount(t, count);
        return true;
    }
    if (!replayorend(t)) return false;
    settokencount(t, static_cast<uint32_t>(t->end));
    return true;
}

void playresampled(SOUNDTOKEN *t) {
    const int n = dma_bufferlen;
    for (int j = 0; j < n; j++) {
        retracecount();
        mix_buffer[j] =
            static_cast<int16_t>(mix_buffer[j] + scaledsample(t->data[t->pos >> 8] * t->volume, 5));
        t->pos += t->step;
        if (int64_t{t->pos} < int64_t{t->end} * 256) continue;
        if (t->wave->next) {
            setpiece(t, t->wave->next);
            t->pos &= 0xFF;
        } else if (replayorend(t)) {
            t->pos = 0;
        } else {
            return;
        }
    }
}

} // namespace

uint16_t effectgain = 256;

void limiteffects() {
    const int n = dma_bufferlen;
    int peak = 0;
    for (int j = 0; j < n; j++) peak = std::max(peak, std::abs(mix_buffer[j] - mix_silence));
    uint32_t gain = effectgain + (256u - effectgain + 15) / 16;
    if (peak && gain * peak > 127u * 256) gain = 127u * 256 / peak;
    effectgain = static_cast<uint16_t>(gain);
    if (gain == 256) return;
    for (int j = 0; j < n; j++)
        mix_buffer[j] = static_cast<int16_t>(
            mix_silence +
            scaledsample((mix_buffer[j] - mix_silence) * static_cast<int32_t>(gain), 8));
}

void wavplayer() {
    retracecheck();
    for (SOUNDTOKEN *t = soundlist, *next; t; t = next) {
        next = t->next;
        if (!t->active || t->mode != 1) continue;
        retracecheck();
        if (!playraw(t)) break;
    }
    retracecheck();
    for (SOUNDTOKEN *t = soundlist, *next; t; t = next) {
        next = t->next;
        if (!t->active || t->mode != 0) continue;
        retracecheck();
        playresampled(t);
    }
}
