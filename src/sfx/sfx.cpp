// TODO(sound issue): effects are silent until the sound effects land.
#include "sfx/sfx.h"

void setsounds() {}
void dosound(int, int, int) {}
void pcsound(int) {}
void sticksound(int) {}
void menuclicksound(int) {}
