// One sound on whichever device is in use: a sample on the Sound Blaster
// or a tone on the PC speaker.
#pragma once

#include "frontend/config.h"
#include "sfx/sfx.h"

inline void playeffect(int sample, int volume, int pitch, int hz) {
    if (soundtype == 1) {
        dosound(sample, volume, pitch);
    } else if (soundtype == 2) {
        pcsound(hz);
    }
}
