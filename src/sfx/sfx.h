// The game's sound effects, on the Sound Blaster or the PC speaker.
#pragma once

struct WAVE;

// The built-in effects as wave records (0..21; the rest stay null).
extern WAVE *soundbite[50];

void setsounds();
void dosound(int sn, int vol, int freq);
void pcsound(int s);
// One sound on whichever device is in use: a sample on the Sound Blaster
// or a tone on the PC speaker.
void playeffect(int sample, int volume, int pitch, int hz);
void sticksound(int p);
void menuclicksound(int f);

// Gives back the effect records and empties the table (tests).
void resetsounds();
