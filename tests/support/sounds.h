// What the game is sounding: the effects in the play list and the tone on
// the PC speaker.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "audio/wav.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "sfx/sfx.h"

struct HeardEffect {
    int effect; // index in soundbite, -1 for another wave
    int volume, step;
    bool operator==(const HeardEffect &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const HeardEffect &e) {
    return out << "effect " << e.effect << " volume " << e.volume << " step " << e.step;
}

// The play list, oldest first.
inline std::vector<HeardEffect> playlist() {
    std::vector<HeardEffect> heard;
    for (SOUNDTOKEN *t = soundlist; t; t = t->next) {
        int effect = -1;
        for (int n = 0; n < 50; n++) {
            if (soundbite[n] && soundbite[n] == t->wave->head) effect = n;
        }
        heard.insert(heard.begin(), {effect, t->volume, t->step});
    }
    return heard;
}

// The tone the speaker makes when asked for `hz`: the timer divides its
// clock by a whole number.
inline double tonehz(unsigned hz) {
    return hz ? double{pc::pit_hz} / (pc::pit_hz / hz) : 0;
}

// The speaker's tone in Hz, timed over ten periods of PIT counter 2's
// output; 0 when the speaker is off.
inline double speakerhz() {
    if ((inportb(0x61) & 0x03) != 0x03) return 0;
    bool high = inportb(0x61) & 0x20;
    uint64_t first = 0, last = 0;
    int edges = 0;
    const uint64_t give_up = pc::now() + pc::pit_hz / 2;
    while (edges < 11 && pc::now() < give_up) {
        bool now_high = inportb(0x61) & 0x20;
        if (now_high && !high) {
            last = pc::now();
            if (edges++ == 0) first = last;
        }
        high = now_high;
    }
    return edges < 2 ? 0 : (edges - 1) * double{pc::pit_hz} / static_cast<double>(last - first);
}
