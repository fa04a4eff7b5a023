// The configuration file and the settings it writes.
#pragma once

#include <cstdint>

struct MUSIC {
    char *name;
    char type; // 'O' MOD, 'S' S3M
    uint8_t fmmap[32];
};

extern MUSIC tune[100];
extern int16_t numtunes;
extern int16_t musicvolume;
extern int16_t musicon;
extern int16_t soundon;
extern int16_t soundtype;

// The values of soundtype: the device the effects and music play on.
inline constexpr int16_t sound_none = 0;
inline constexpr int16_t sound_blaster = 1;
inline constexpr int16_t sound_speaker = 2;
extern uint16_t tetrissamplerate;
extern int16_t hires;
extern int16_t highscoreson;
extern char configfilename[20];

void readconfig();
// The command line's say on sound, over the configuration file's: no sound
// at all, or the music off at the start (F2 still turns it on).
void setcommandsound(bool nosound, bool nomusic);
int isfilechar(int c);

// Settings back to their program-start values, the playlist emptied (tests).
void resetconfig();
