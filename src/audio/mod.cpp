// TODO(MOD issue): no MOD player yet; loading always fails, nothing plays.
#include "audio/mod.h"

#include <cstring>

MOD *mod_data;
int16_t mod_on;
uint16_t mod_bytespertick = 220;
int16_t mod_volume;

MOD *LoadMod(const char *, char *err) {
    std::strcpy(err, "The MOD player is not built yet.");
    return nullptr;
}
void FreeMod(MOD *) {}
void ModCommand(int) {}
void initmod() {}
void modplayer() {}
