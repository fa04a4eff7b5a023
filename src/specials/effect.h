// One sound on whichever device is in use: a sample on the Sound Blaster
// or a tone on the PC speaker.
#pragma once

#include "frontend/config.h"
#include "sfx/sfx.h"

inline void playeffect(int sample, int volume, int pitch, int hz) {
    if (soundtype == sound_blaster) {
        dosound(sample, volume, pitch);
    } else if (soundtype == sound_speaker) {
        pcsound(hz);
    }
}
