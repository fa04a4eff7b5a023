// TODO(sound issue): no Sound Blaster driver yet; set-up always fails, so
// the game falls back to the PC speaker.
#include "audio/sb.h"

int16_t DSP_overhead;
uint16_t sample_rate = 11000;

int SBSetUp() {
    return 0;
}
void GoGadwick() {}
void DropDeadGadwick() {}
void SBCleanUp() {}
uint16_t SetSampleRate(uint16_t rate) {
    return sample_rate = rate;
}
