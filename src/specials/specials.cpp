// TODO(issue 7): placeholder until special firing lands.
#include "specials/specials.h"

const char *const specialname[22] = {};

void activatespecial(int, PLAYER *) {}
int pickspecial(uint16_t *) { return -1; }
