// TODO(sound issue): no music players yet; loading always fails.
#include "audio/music.h"

#include <cstring>

// Both loaders copy a fixed message into the caller's buffer, which needs 33 bytes, and return
// null; the free and command calls do nothing.
MOD *mod_data;
S3M *s3m_data;
int16_t mod_volume;
int16_t s3m_volume;

MOD *LoadMod(const char *, char *err) {
    std::strcpy(err, "Music players are not built yet.");
    return nullptr;
}
void FreeMod(MOD *) {}
void ModCommand(int) {}
S3M *LoadS3M(const char *, char *err) {
    std::strcpy(err, "Music players are not built yet.");
    return nullptr;
}
void FreeS3M(S3M *) {}
void S3MCommand(int) {}
