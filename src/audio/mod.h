// MOD player: loading, commands and the mixing interrupt's entry points.
#pragma once

#include <cstdint>

struct MOD {
    int16_t repeatmusic;
};

extern MOD *mod_data;
extern int16_t mod_on;
extern uint16_t mod_bytespertick;
extern int16_t mod_volume;

MOD *LoadMod(const char *name, char *err);
void FreeMod(MOD *m);
void ModCommand(int command);

void initmod();
void modplayer();
