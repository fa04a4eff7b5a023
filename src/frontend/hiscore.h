// End of round, the high-score table and its file.
#pragma once

#include <cstdint>

struct HISCORE {
    char *name;
    int32_t score;
    int16_t rows;
    HISCORE *next;
};

extern HISCORE *scores;

HISCORE *newscore(const char *name, int32_t score, int16_t rows);
void freescore(HISCORE *hs);
uint32_t hihash(const char *name, int32_t score, int32_t rows, uint16_t rnum);
int insertscore(HISCORE **head, HISCORE *hs);
HISCORE *readscores();
void writescores(HISCORE *hs);
void endround();
