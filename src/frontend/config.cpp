/*
 * Reads the configuration file line by line into global settings, some kept here and some in the
 * engine's records. Each line is split into a keyword, matched in any letter case, and an
 * argument; playlist keywords add tunes, and the others go through two tables that pair a keyword
 * with the variable it sets. A missing file leaves the current values in force. Command-line sound
 * choices are stored beforehand and applied after the file, so they win over it.
 */
#include "frontend/config.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/sb.h"
#include "engine/records.h"
#include "pc/dos.h"
#include "pc/dosfile.h"

MUSIC tune[100];
int16_t numtunes;
int16_t musicvolume;
int16_t musicon;
int16_t soundon;
int16_t soundtype;
uint16_t tetrissamplerate;
int16_t hires;
int16_t highscoreson;
char configfilename[20] = "tumblox.cfg";

// Owns the names in the playlist and frees them before the entries are cleared. On the first run,
// before main, numtunes is still 0 from static storage, so nothing is freed.
void resetconfig() {
    for (int i = 0; i < numtunes; i++) farfree(tune[i].name);
    for (MUSIC &m : tune) m = MUSIC{};
    numtunes = 0;
    musicvolume = 50;
    musicon = 1;
    soundon = 1;
    soundtype = sound_blaster;
    debug_lowdsp = 0;
    tetrissamplerate = 22000;
    hires = 0;
    highscoreson = 1;
}

namespace {

const bool initialised = (resetconfig(), true);

bool isalnumascii(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// The number that starts at the argument's first digit, in 16 bits as
// the settings hold it; false when the argument has no digit.
bool readnumber(const char *arg, uint16_t &value) {
    while (*arg && !std::isdigit(static_cast<unsigned char>(*arg))) arg++;
    if (!*arg) return false;
    // Wraps at 16 bits: 70000 becomes 4464. A minus sign is skipped like any other non-digit, so
    // "-5" gives 5.
    uint16_t v = 0;
    for (; std::isdigit(static_cast<unsigned char>(*arg)); arg++)
        v = static_cast<uint16_t>(v * 10 + (*arg - '0'));
    value = v;
    return true;
}

// Without a digit in the argument the setting keeps its value. Numbers over 32767 turn negative:
// 40000 is stored as -25536.
void setnumber(const char *arg, int16_t &setting) {
    uint16_t v;
    if (readnumber(arg, v)) setting = static_cast<int16_t>(v);
}

// Splits the argument into names: each starts at a letter or digit and runs while isfilechar
// accepts, so "a.mod, b.mod" adds two tunes. Names past the hundredth, or without memory for a
// copy, are dropped and the scan goes on.
void addtunes(const char *arg, char type) {
    for (;;) {
        while (*arg && !isalnumascii(*arg)) arg++;
        if (!*arg) return;
        const char *start = arg;
        while (*arg && isfilechar(*arg)) arg++;
        std::size_t length = static_cast<std::size_t>(arg - start);
        if (*arg) arg++; // the character that ends the name
        if (numtunes >= 100) continue;
        char *name = static_cast<char *>(farmalloc(static_cast<uint32_t>(length + 1)));
        if (!name) continue;
        std::memcpy(name, start, length);
        name[length] = 0;
        tune[numtunes].name = name;
        tune[numtunes].type = type;
        numtunes++;
    }
}

// Keywords with a number. Game-play settings switch the high scores off as
// soon as they are met, whatever their argument.
struct NumberKey {
    const char *keyword;
    int16_t *setting;
    bool gameplay;
};
const NumberKey numberkeys[] = {
    {"MUSICVOLUME", &musicvolume, false},
    {"STARTSPEED", &startspeed, true},
    {"FRAMESBETWEENSPEEDUPS", &frames_per_speedup, true},
    {"SPECIALLIFETIME", &special_lifetime, true},
    {"MAXTIMETOSPECIAL", &maxtime_to_special, true},
    {"TETRISSPECIAL", &tetrisspecial, true},
    {"ANTEDOTEFREQUENCY", &antedote_probability, true},
    {"NUMROUNDS", &totalrounds, false},
    {"GAMESPEED", &gamespeed, true},
};

// Keywords without an argument, each setting one value.
struct SwitchKey {
    const char *keyword;
    int16_t *setting;
    int16_t value;
};
const SwitchKey switchkeys[] = {
    {"NOSOUND", &soundtype, sound_none},
    {"PCSOUND", &soundtype, sound_speaker},
    {"SBSOUND", &soundtype, sound_blaster},
    {"SBVERSIONFIX", &debug_lowdsp, 512},
    {"STRESSMODE", &stressmode, 1},
    {"SNAPSHOTMODE", &snapshotmode, 1},
    {"HIRES", &hires, 1},
};

// True once the keyword is known, even if its argument held no number, so the caller reports only
// unknown keywords.
bool numberkey(const std::string &keyword, const char *arg) {
    for (const NumberKey &k : numberkeys) {
        if (keyword != k.keyword) continue;
        if (k.gameplay) highscoreson = 0;
        setnumber(arg, *k.setting);
        return true;
    }
    return false;
}

bool switchkey(const std::string &keyword) {
    for (const SwitchKey &k : switchkeys) {
        if (keyword != k.keyword) continue;
        *k.setting = k.value;
        return true;
    }
    return false;
}

void configline(const char *line) {
    // Blank lines, and lines that open with a space or punctuation, are ignored, so a leading ';'
    // or '#' makes a comment.
    if (!isalnumascii(line[0])) return;
    std::string keyword;
    const char *p = line;
    for (; isalnumascii(*p); p++)
        keyword += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    // Steps over the one character that ended the keyword, but not over the closing zero.
    const char *arg = *p ? p + 1 : p;

    if (keyword == "MOD") {
        addtunes(arg, 'O');
    } else if (keyword == "S3M") {
        addtunes(arg, 'S');
    } else if (keyword == "PERCENTSPEEDUP") {
        highscoreson = 0;
        uint16_t n;
        // 5 gives a factor of 0.95, the same as the default.
        if (readnumber(arg, n)) speedup = 1.0 - static_cast<int16_t>(n) / 100.0;
    } else if (keyword == "SAMPLERATE") {
        // Read directly because this setting is unsigned, while the table's pointers are to
        // int16_t; rates up to 65535 fit.
        readnumber(arg, tetrissamplerate);
    } else if (!numberkey(keyword, arg) && !switchkey(keyword)) {
        textcolor(4);
        cprintf("ERROR- Unknown option in config file: %s\n\r", keyword.c_str());
    }
    // The music volume is the one setting held to a range.
    if (musicvolume < 0) musicvolume = 0;
    // Checked after every line, so 40000, stored as -25536, ends as 0 and 150 ends as 99.
    if (musicvolume > 99) musicvolume = 99;
}

bool commandnosound, commandnomusic; // from the command line

} // namespace

int isfilechar(int c) {
    // The range test comes first because isalnum is undefined for negative values other than EOF.
    if (c > 0 && c < 128 && std::isalnum(c)) return 1;
    // strchr also finds the string's closing zero, so c = 0 has to be ruled out or names would run
    // past their end.
    return c != 0 && std::strchr("_^$~!#%&-{}@`'().:\\", c) != nullptr;
}

// Only stores the choice; it takes effect when readconfig runs, so it must be called before that.
void setcommandsound(bool nosound, bool nomusic) {
    commandnosound = nosound;
    commandnomusic = nomusic;
}

void readconfig() {
    if (FILE *f = dosopen(configfilename, "r")) {
        // fgets hands over a longer line in pieces, and each piece is parsed as a line of its own.
        char buffer[999];
        while (std::fgets(buffer, sizeof buffer, f)) {
            buffer[std::strcspn(buffer, "\r\n")] = 0;
            configline(buffer);
        }
        std::fclose(f);
    }
    if (commandnosound) soundtype = sound_none;
    if (commandnomusic) musicon = 0;
    textcolor(14);
    cprintf("\n\nPress a key to start.\n");
    // Waiting here leaves any error lines from configline on the screen until they can be read.
    getch();
}
