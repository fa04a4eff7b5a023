// S3M player: loaded modules, the player's state, the host's commands and
// the mixing interrupt's entry points.
#pragma once

#include <cstdint>

#include "audio/channel.h"

constexpr int s3m_maxchannels = 32;
constexpr int s3m_maxinstruments = 100;
constexpr int s3m_rows = 64;
constexpr int s3m_cellbytes = 5; // note, instrument, volume, command, information

// Cell values meaning "nothing here".
constexpr uint8_t s3m_nonote = 255;
constexpr uint8_t s3m_noteoff = 254;
constexpr uint8_t s3m_novolume = 255;
// An order list entry to pass over.
constexpr uint8_t s3m_skip = 254;

// Fills `count` cells with the empty cell: no note, instrument, volume or command.
inline void s3m_emptycells(uint8_t *cells, int count) {
    for (uint8_t *cell = cells; cell < cells + count * s3m_cellbytes; cell += s3m_cellbytes)
        cell[0] = s3m_nonote, cell[1] = 0, cell[2] = s3m_novolume, cell[3] = 0, cell[4] = 0;
}

struct S3M {
    char title[29];
    char sample_name[s3m_maxinstruments][29];
    uint32_t slength[s3m_maxinstruments]; // bytes, 8-bit mono as loaded
    uint8_t sflag[s3m_maxinstruments];    // bit 0 looped
    uint32_t loopbegin[s3m_maxinstruments];
    uint32_t loopend[s3m_maxinstruments];
    uint32_t c2spd[s3m_maxinstruments]; // Hz x 64; 0: the instrument plays no note
    uint8_t volume[s3m_maxinstruments];
    int8_t *sdata[s3m_maxinstruments];
    uint8_t insnum;  // sample instruments loaded
    uint16_t patnum; // patterns stored
    uint8_t flags;
    uint8_t channelnum; // channels played: the file's enabled ones, in order
    uint16_t orders;    // entries in order
    uint8_t globalvol, initspeed, inittempo, mastervol;
    uint8_t order[256];
    int16_t repeatmusic; // plays left after the end: 0 stop, -1 endless
    S3M *chain;
    void (*chainfunc)(S3M *);
    uint8_t *pattern_data[256]; // 64 rows of channelnum cells; null: 64 empty rows
};

extern S3M *s3m_data;
extern int16_t s3m_on;
extern int32_t s3m_reset;
extern uint16_t s3m_order;
extern uint8_t *s3m_pattern;
extern uint8_t *s3m_pstop;
extern int32_t s3m_division;
extern uint16_t s3m_bytespertick;
extern int32_t s3m_ticksperdivision;
extern uint16_t s3m_currentbyte;
extern int32_t s3m_currenttick;
extern uint16_t s3m_patterndelay;
extern uint8_t *s3m_loopspot;
extern int32_t s3m_divspot;
extern int32_t s3m_loopcount;
extern uint16_t s3m_vibratocount;
extern int16_t s3m_volume; // master volume in percent
extern uint8_t s3m_channelselect[s3m_maxchannels];
extern uint16_t s3m_divbytes;
// Output samples played since the last row was read: the row function
// sees the whole length of the row before.
extern uint32_t s3m_rowbytes;

// LoadS3M's messages fit in this many bytes of the caller's buffer.
constexpr int s3m_errsize = 80;

// Called as each row is about to be read, while the speed, tempo and
// pattern delay of the row before still hold (null: nothing).
extern void (*s3m_rowfunc)();

S3M *LoadS3M(const char *name, char *err);
void FreeS3M(S3M *m);
// Bytes of the far heap the S3M file `name` takes once loaded; 0 when its
// header does not read.
uint32_t S3MSize(const char *name);
// 0 start, 1 stop, 2 pause, 3 continue, 4 rewind.
void S3MCommand(int command);
CHANNEL *S3MChannels();

void inits3m();
void s3mplayer();
