// TODO(sound effects issue): no wave effects yet; the play list stays empty.
#include "audio/wav.h"

SOUNDTOKEN *soundlist;

void initwav() {}
void wavplayer() {}
