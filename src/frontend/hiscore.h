// End of round, the high-score table and its file.
#pragma once

#include <cstdint>
#include <string>

struct HISCORE {
    char *name;
    int32_t score;
    int16_t rows;
    HISCORE *next;
};

extern HISCORE *scores;
// The folder the last round's scores (the table, the web score) could not
// be saved in; empty while they are saved.
extern std::string unsavedscores;
// Called each time a round's scores could not be saved, with that folder;
// null by default.
extern void (*scoresnotsaved)(const char *folder);

HISCORE *newscore(const char *name, int32_t score, int16_t rows);
void freescore(HISCORE *hs);
uint32_t hihash(const char *name, int32_t score, int32_t rows, uint16_t rnum);
int insertscore(HISCORE **head, HISCORE *hs);
HISCORE *readscores();
// Writes the first hundred entries of a table whole; false when the file
// could not be written.
bool writescores(HISCORE *hs);
// Saves the game's table into the file as the file is now: under the
// file's lock, the entries entered since the last save are inserted into
// what the file holds, so that entries other games saved meanwhile stay.
// False when it could not be written; the entries then wait for the next.
bool savescores();
void endround();
// The entries waiting to be saved and the last save's failure forgotten.
void resetscores();
