// Special firing: the 22 specials, their supply, afflictions and antidotes.
#pragma once

#include "engine/records.h"

extern const char *const specialname[22];

// Scratch pit for Switch Screens and Flip.
extern uint8_t ghold[250];

void activatespecial(int special, PLAYER *p);
int pickspecial(uint16_t *sgrid);
