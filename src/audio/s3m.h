// S3M player: loading, commands and the mixing interrupt's entry points.
#pragma once

#include <cstdint>

struct S3M {
    int16_t repeatmusic;
};

extern S3M *s3m_data;
extern int16_t s3m_on;
extern uint16_t s3m_bytespertick;
extern int16_t s3m_volume;

S3M *LoadS3M(const char *name, char *err);
void FreeS3M(S3M *m);
void S3MCommand(int command);

void inits3m();
void s3mplayer();
