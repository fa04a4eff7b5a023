// The effect tokens: starting, chaining, steering and releasing effects.
// The play list is shared with the mixing interrupt, so it changes only
// with interrupts held off.
#include "audio/wav.h"

#include <algorithm>
#include <cstring>

#include "audio/timer.h"

SOUNDTOKEN soundtoken[soundtokens];
// Linked through next, newest effect first. Tokens waiting in a chain take slots in the pool but
// are neither in this list nor counted in sounds_in_queue.
SOUNDTOKEN *soundlist;
int16_t sounds_in_queue;
int32_t sampleid;

namespace {

constexpr int16_t free_token = 2;

SOUNDTOKEN *newsoundeffect() {
    for (SOUNDTOKEN &t : soundtoken) {
        if (t.mode != free_token) continue;
        t.data = nullptr;
        t.end = 1;
        t.pos = 0;
        // A step of 256 moves the 24.8 position one whole sample per output sample; 512 plays an
        // octave higher.
        t.step = 256;
        t.repeat = 0;
        t.volume = 43;
        t.active = 1;
        t.id = sampleid++;
        t.chain = nullptr;
        t.next = nullptr;
        t.chainfunc = nullptr;
        return &t;
    }
    return nullptr;
}

// A new token on `wave`, not yet in any list; null when none is free.
SOUNDTOKEN *newtoken(WAVE *wave, int16_t mode) {
    SOUNDTOKEN *t = newsoundeffect();
    if (!t) return nullptr;
    setpiece(t, wave);
    // A raw token counts down from end, so a piece of 1000 samples starts at 999. A resampled one
    // keeps pos 0, its first sample.
    if (mode == 1) settokencount(t, static_cast<uint32_t>(t->end) % 65536);
    t->mode = mode;
    return t;
}

void pushsound(SOUNDTOKEN *t) {
    t->next = soundlist;
    soundlist = t;
    sounds_in_queue++;
}

// Releases the oldest effect, passing over one that repeats without end.
void evictsound() {
    SOUNDTOKEN *t = soundlist;
    while (t->next && t->next->repeat != -1) t = t->next;
    freesound(t->id);
}

void rewind(SOUNDTOKEN *t) {
    // Clearing pos first also drops its fraction, which settokencount would carry over.
    t->pos = 0;
    setpiece(t, t->wave->head);
    if (t->mode == 1) settokencount(t, static_cast<uint32_t>(t->end) % 65536);
}

// Command 6: on from sample `value` of the current piece, held inside it.
void seek(SOUNDTOKEN *t, int32_t value) {
    // An empty piece has end -1, and std::clamp needs an upper bound no lower than the lower one.
    const int32_t last = std::max(t->end, 0);
    const auto at = static_cast<uint32_t>(std::clamp(value, 0, last));
    if (t->mode == 1) {
        // playraw moves data as it reads and counts down, so both change here. In a piece of 1000
        // samples, a seek to 400 moves data on by 400 and sets the count to 599, for 600 samples
        // left. The resampled mixer indexes data by pos, so there only pos changes.
        t->data = t->wave->data + at;
        settokencount(t, static_cast<uint32_t>(last) - at);
    } else {
        settokencount(t, at);
    }
}

} // namespace

SOUNDTOKEN *grabsound(int32_t id) {
    if (id == 0) return nullptr;
    // Searching the pool instead of the play list also finds tokens still waiting in a chain.
    for (SOUNDTOKEN &t : soundtoken) {
        if (t.mode != free_token && t.id == id) return &t;
    }
    return nullptr;
}

void freesound(int32_t id) {
    for (SOUNDTOKEN **link = &soundlist; *link; link = &(*link)->next) {
        SOUNDTOKEN *t = *link;
        if (t->id != id) continue;
        *link = t->next;
        sounds_in_queue--;
        // Everything waiting behind the effect goes with it. startchain detaches the chain first,
        // so an effect that ends by itself hands it over instead.
        for (SOUNDTOKEN *c = t; c; c = c->chain) {
            c->mode = free_token;
            c->id = 0;
        }
        return;
    }
}

void startchain(SOUNDTOKEN *t) {
    if (!t->chain) return;
    pushsound(t->chain);
    t->chain = nullptr;
}

int32_t PlaySound(WAVE *wave, int16_t mode) {
    if (!wave) return 0;
    vdisable();
    if (sounds_in_queue >= max_sounds_in_queue) evictsound();
    SOUNDTOKEN *t = newtoken(wave, mode);
    if (t) pushsound(t);
    venable();
    return t ? t->id : 0;
}

// The id may name any token of a chain; the new one goes to the tail. When the id is no longer in
// use, nothing is queued and the result is 0.
int32_t ChainSoundEffect(WAVE *wave, int16_t mode, int32_t id) {
    if (!wave) return 0;
    vdisable();
    SOUNDTOKEN *after = grabsound(id);
    SOUNDTOKEN *t = after ? newtoken(wave, mode) : nullptr;
    if (t) {
        while (after->chain) after = after->chain;
        after->chain = t;
    }
    venable();
    return t ? t->id : 0;
}

int16_t AddChainFunction(int32_t id, void (*function)()) {
    SOUNDTOKEN *t = grabsound(id);
    if (!t) return 0;
    t->chainfunc = function;
    return 1;
}

void AlterSoundEffect(int32_t id, int16_t command, int32_t value) {
    SOUNDTOKEN *t = grabsound(id);
    if (!t) return;
    switch (command) {
    case 0:
        // Command 4 rewinds too, but leaves a paused effect paused.
        rewind(t);
        t->active = 1;
        break;
    case 1:
        freesound(id);
        break;
    case 2:
        t->active = 0;
        break;
    case 3:
        t->active = 1;
        break;
    case 4:
        rewind(t);
        break;
    case 5:
        t->repeat = static_cast<int16_t>(value);
        break;
    case 6:
        seek(t, value);
        break;
    case 7:
        t->step = static_cast<uint16_t>(value);
        break;
    case 8:
        t->volume = static_cast<uint8_t>(value < 0 ? 0 : value > 63 ? 63 : value);
        break;
    default:
        break;
    }
}

int32_t SoundActive(int32_t x) {
    if (x >= 0) return grabsound(x) ? x : 0;
    for (const SOUNDTOKEN &t : soundtoken) {
        // For a wave of several pieces this matches the piece now playing, which need not be the
        // head.
        if (t.mode != free_token && t.wave && waveaddress(t.wave) == x) return t.id;
    }
    return 0;
}

void initwav() {
    for (SOUNDTOKEN &t : soundtoken) t.mode = free_token;
    soundlist = nullptr;
    sounds_in_queue = 0;
    // Ids start at 1 because 0 stands for no effect.
    sampleid = 1;
    effectgain = 256;
}

void resetwav() {
    std::memset(soundtoken, 0, sizeof soundtoken);
    soundlist = nullptr;
    sounds_in_queue = 0;
    sampleid = 0;
    waveidseed = -1;
    effectgain = 256;
}
