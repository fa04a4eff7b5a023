// TODO(issue 10): placeholder until the end of round and high scores land.
#include "frontend/hiscore.h"

HISCORE *scores;

HISCORE *newscore(const char *, int32_t, int16_t) { return nullptr; }
void freescore(HISCORE *) {}
uint32_t hihash(const char *, int32_t, int32_t, uint16_t) { return 0; }
int insertscore(HISCORE **, HISCORE *) { return 101; }
HISCORE *readscores() { return nullptr; }
void writescores(HISCORE *) {}
void endround() {}
