// The game's sound effects, on the Sound Blaster or the PC speaker.
#pragma once

void setsounds();
void dosound(int sn, int vol, int freq);
void pcsound(int s);
void sticksound(int p);
void menuclicksound(int f);
