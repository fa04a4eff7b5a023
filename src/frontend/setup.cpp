// TODO(issue 6): placeholder until start-up lands.
#include "frontend/setup.h"

int16_t slowcomputer;

void setup() {}
uint16_t speedtest() { return 0; }
