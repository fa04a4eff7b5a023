// TODO(S3M issue): no S3M player yet; loading always fails, nothing plays.
#include "audio/s3m.h"

#include <cstring>

S3M *s3m_data;
int16_t s3m_on;
uint16_t s3m_bytespertick = 220;
int16_t s3m_volume;

S3M *LoadS3M(const char *, char *err) {
    std::strcpy(err, "The S3M player is not built yet.");
    return nullptr;
}
void FreeS3M(S3M *) {}
void S3MCommand(int) {}
void inits3m() {}
void s3mplayer() {}
