// The calls that make a sound: a built-in sample at a volume and pitch
// through the wave effects, or a tone on the PC speaker.
#include "sfx/sfx.h"

#include "audio/sb.h"
#include "audio/timer.h"
#include "audio/wav.h"
#include "engine/random.h"
#include "frontend/config.h"
#include "pc/dos.h"
#include "sfx/sdata.h"

WAVE *soundbite[50];

void setsounds() {
    for (int n = 0; n < builtin_sounds; n++)
        soundbite[n] = LoadWaveFromMemory(nullptr, soundsamples[n].data, soundsamples[n].size);
}

void dosound(int sn, int vol, int freq) {
    if (soundon == 0) return;
    int32_t id = PlaySound(soundbite[sn], 0);
    // Pitch 100 plays an 11000-per-second sample at its own rate.
    if (freq != 0) AlterSoundEffect(id, 7, int32_t{freq} * 256 * 110 / sample_rate);
    if (vol != 0) AlterSoundEffect(id, 8, static_cast<int16_t>(vol * 32) / 100);
}

void pcsound(int s) {
    if (soundon == 0) return;
    sound(static_cast<unsigned>(s));
}

void playeffect(int sample, int volume, int pitch, int hz) {
    if (soundtype == sound_blaster) {
        dosound(sample, volume, pitch);
    } else if (soundtype == sound_speaker) {
        pcsound(hz);
    }
}

void sticksound(int p) {
    if (soundon == 0) return;
    if (soundtype == sound_blaster)
        dosound(17, 20 + randint(60), 150 + 50 * p);
    else if (soundtype == sound_speaker)
        sound(static_cast<unsigned>(200 + 5 * p));
}

void menuclicksound(int f) {
    if (soundtype == sound_blaster) {
        dosound(10, 50, f);
    } else if (soundtype == sound_speaker) {
        pcsound(f);
        MilliDelay(10);
        nosound();
    }
}

void resetsounds() {
    for (WAVE *&w : soundbite) {
        farfree(w); // the samples are the program's own
        w = nullptr;
    }
}
