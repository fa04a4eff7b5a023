// MOD and S3M players: what the round driver and the end of round use.
#pragma once

#include <cstdint>

struct MOD {
    int16_t repeatmusic;
};
struct S3M {
    int16_t repeatmusic;
};

extern MOD *mod_data;
extern S3M *s3m_data;
extern int16_t mod_volume;
extern int16_t s3m_volume;

MOD *LoadMod(const char *name, char *err);
void FreeMod(MOD *m);
void ModCommand(int command);
S3M *LoadS3M(const char *name, char *err);
void FreeS3M(S3M *s);
void S3MCommand(int command);
