// TODO(issue 9): placeholder until the configuration reader lands.
#include "frontend/config.h"

MUSIC tune[100];
int16_t numtunes;
int16_t musicvolume = 50;
int16_t musicon = 1;
int16_t soundon = 1;
int16_t soundtype = 1;
int16_t debug_lowdsp;
uint16_t tetrissamplerate = 22000;
int16_t hires;
int16_t highscoreson = 1;
char configfilename[20] = "tumblox.cfg";

void readconfig() {}
int isfilechar(int) { return 0; }
