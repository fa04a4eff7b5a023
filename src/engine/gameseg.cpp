// TODO(issue 3): placeholder until the game segment lands.
#include "engine/gameseg.h"

uint8_t charbuffer[256];
RGB fogpal[256];

int gamesegment() { return 0; }
void resetgamesegment() {}
