// TODO(issue 4): placeholder until the obscured score lands.
#include "engine/score.h"

#include <cstring>

const int32_t scoretable[7] = {};

void setscore(PLAYER *p, int32_t score) { std::memcpy(p->scoreblock, &score, sizeof score); }
int32_t getscore(PLAYER *p) {
    int32_t score;
    std::memcpy(&score, p->scoreblock, sizeof score);
    return score;
}
void addtoscore(PLAYER *p, int32_t change) { setscore(p, getscore(p) + change); }
