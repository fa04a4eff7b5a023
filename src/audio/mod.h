// MOD player: loaded modules, the player's state, the host's commands and
// the mixing interrupt's entry points.
#pragma once

#include <cstdint>

#include "audio/channel.h"

struct MOD {
    char title[21];
    char sample_name[32][23];
    uint16_t slength[32]; // bytes
    uint16_t offset[32];  // loop start, bytes
    uint16_t repeat[32];  // loop length, bytes; 0 no loop
    int8_t finetune[32];
    uint8_t volume[32];
    uint8_t num_positions;
    uint8_t maxpattern;
    uint8_t ptable[128];
    char sig[5];
    uint8_t *pattern_data[128]; // 64 rows x 4 channels x 4 bytes
    uint8_t num_samples;
    int8_t *sdata[32];
    int16_t repeatmusic; // plays left after the end: 0 stop, -1 endless
    MOD *chain;
    void (*chainfunc)(MOD *);
};

extern MOD *mod_data;
extern int16_t mod_on;
extern int16_t mod_reset;
extern uint16_t mod_tablepos;
extern uint8_t *mod_pattern;
extern uint8_t *mod_pstop;
extern uint16_t mod_bytespertick;
extern uint16_t mod_ticksperdivision;
extern uint16_t mod_currentbyte;
extern uint16_t mod_currenttick;
extern uint16_t mod_patterndelay;
extern uint8_t *mod_loopspot;
extern int16_t mod_loopcount;
extern int16_t mod_glissando;
extern int16_t mod_finetune;
extern uint16_t mod_vibratocount;
extern int16_t mod_volume; // master volume in percent
extern uint8_t mod_channelselect[4];
// Output samples played since the last row was read: the row function
// sees the whole length of the row before.
extern uint32_t mod_rowbytes;

// LoadMod's messages fit in this many bytes of the caller's buffer.
constexpr int mod_errsize = 80;

// Called as each row is about to be read, while the speed, tempo and
// pattern delay of the row before still hold (null: nothing).
extern void (*mod_rowfunc)();

MOD *LoadMod(const char *name, char *err);
// True for the four bytes at 1080 that mark a 31-sample module.
bool modtag(const char *tag);
void FreeMod(MOD *m);
// Bytes of the far heap the MOD file `name` takes once loaded; 0 when its
// header does not read.
uint32_t ModSize(const char *name);
// 0 start, 1 stop, 2 pause, 3 continue, 4 rewind.
void ModCommand(int command);
CHANNEL *ModChannels();

void initmod();
void modplayer();
