// The round score, held only in an obscured form with a tamper check.
#pragma once

#include "engine/records.h"

extern const int32_t scoretable[7];

void setscore(PLAYER *p, int32_t score);
int32_t getscore(PLAYER *p);
void addtoscore(PLAYER *p, int32_t change);
