#include "frontend/tune.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/mod.h"
#include "audio/modkind.h"
#include "audio/s3m.h"
#include "audio/sb.h"
#include "audio/timer.h"
#include "frontend/songwatch.h"
#include "io/frameclock.h"
#include "pc/dos.h"

namespace {

std::string tunefile;
uint16_t tunerate = tunedefaultrate;
bool tuneprogress = false;

constexpr int esc = 27;
constexpr int16_t tunevolume = 50; // the game's default music volume

// One kind of module as the tune player drives it.
struct TUNEKIND {
    // Loads the file, prints its title, and starts it once through under
    // its song watch; false with the loader's message in `err`.
    bool (*start)(const char *name, char *err);
    uint32_t (*size)(const char *name); // far-heap bytes it takes loaded
    const SONGWATCH &watch;
    bool (*playing)();
    void (*place)(int &order, int &orders, int &row);
    void (*stop)(); // stops and frees the song
};

// One player's song, commands and hooks, as the tune player uses them.
template <class Song> struct PLAYERHOOKS {
    Song *(*load)(const char *, char *);
    void (*free)(Song *);
    void (*command)(int);
    void (*watch)(Song *);
    Song *&data;
    int16_t &on;
    int16_t &volume;
    void (*&rowfunc)();
};

const PLAYERHOOKS<MOD> modhooks{LoadMod,  FreeMod, ModCommand, watchmod,
                                mod_data, mod_on,  mod_volume, mod_rowfunc};
const PLAYERHOOKS<S3M> s3mhooks{LoadS3M,  FreeS3M, S3MCommand, watchs3m,
                                s3m_data, s3m_on,  s3m_volume, s3m_rowfunc};
MOD *modsong;
S3M *s3msong;

template <class Song>
bool startsong(const PLAYERHOOKS<Song> &p, Song *&song, const char *name, char *err) {
    song = p.load(name, err);
    if (!song) return false;
    cprintf("%s\r\n", song->title);
    p.watch(song);
    p.volume = tunevolume;
    p.data = song;
    p.command(0);
    return true;
}

template <class Song> void stopsong(const PLAYERHOOKS<Song> &p, Song *song) {
    p.command(1);
    p.data = nullptr;
    p.rowfunc = nullptr;
    p.free(song);
}

void modplace(int &order, int &orders, int &row) {
    order = mod_tablepos;
    orders = modsong->num_positions;
    row = modrow();
}

void s3mplace(int &order, int &orders, int &row) {
    order = s3m_order;
    orders = s3msong->orders;
    row = s3m_division;
}

const TUNEKIND modtune{
    [](const char *name, char *err) { return startsong(modhooks, modsong, name, err); },
    ModSize,
    modwatch,
    [] { return modhooks.on != 0; },
    modplace,
    [] { stopsong(modhooks, modsong); }};
const TUNEKIND s3mtune{
    [](const char *name, char *err) { return startsong(s3mhooks, s3msong, name, err); },
    S3MSize,
    s3mwatch,
    [] { return s3mhooks.on != 0; },
    s3mplace,
    [] { stopsong(s3mhooks, s3msong); }};

// The player for a file of kind `sign` (by its signature); one with
// neither (an old 15-sample MOD) by its name: ".s3m" in any case, else MOD.
const TUNEKIND &kindof(MODKIND sign, const char *name) {
    switch (sign) {
    case modkind_mod:
        return modtune;
    case modkind_s3m:
        return s3mtune;
    default:
        break;
    }
    const std::size_t n = std::strlen(name);
    const char s3m[] = ".s3m";
    const bool iss3m = n >= 4 && std::equal(name + n - 4, name + n, s3m, [](char a, char b) {
                           return std::tolower(static_cast<unsigned char>(a)) == b;
                       });
    return iss3m ? s3mtune : modtune;
}

// A refusal, on the error output; the timer is given back.
[[noreturn]] void fail(const char *message) {
    std::fprintf(stderr, "%s\n", message);
    RemoveTimer0();
    dosexit(1);
}

uint32_t elapsed(uint32_t start) {
    return static_cast<uint32_t>(uint64_t{vclock - start} * dma_bufferlen / sample_rate);
}

// The place on line 4, once the first row is read; the cursor waits below.
void showplace(const TUNEKIND &kind, uint32_t seconds) {
    if (!kind.watch.started) return;
    int order, orders, row;
    kind.place(order, orders, row);
    gotoxy(1, 4);
    cprintf("Order %3d/%-3d  Row %2d  %2u:%02u", order, orders, row, seconds / 60, seconds % 60);
    gotoxy(1, 5);
}

// Plays until the song has sounded to its end, or Esc; true for Esc.
bool play(const TUNEKIND &kind) {
    const uint32_t start = vclock;
    uint32_t shown = UINT32_MAX;
    while (!kind.watch.ended && kind.playing()) {
        if (kbhit() && getch() == esc) return true;
        if (tuneprogress && elapsed(start) != shown) showplace(kind, shown = elapsed(start));
    }
    return false;
}

} // namespace

void setcommandtune(const char *file, uint16_t rate, bool progress) {
    tunefile = file;
    tunerate = rate;
    tuneprogress = progress;
}

void tunemain() {
    clrscr();
    // The card's start-up is watched as the game's is: a card that never
    // interrupts ends the program with the watchdog's message.
    InstallTimer0(zamtimer_divisor, zamtimer);
    integritytest = 1;
    if (!SBSetUp()) fail("No Sound Blaster found.");
    SetSampleRate(tunerate);
    cprintf("%s\r\n", tunefile.c_str());
    char found[modkind_foundsize];
    const MODKIND sign = modulekind(tunefile.c_str(), found);
    const TUNEKIND &kind = kindof(sign, tunefile.c_str());
    char err[std::max(mod_errsize, s3m_errsize)];
    GoGadwick();
    integritytest = 0;
    if (!kind.start(tunefile.c_str(), err)) {
        const uint32_t size = kind.size(tunefile.c_str()), free = farcoreleft();
        DropDeadGadwick();
        SBCleanUp();
        std::string message = err;
        if (size > free)
            message += "\nThe tune takes " + std::to_string(size) + " bytes of memory; " +
                       std::to_string(free) + " are free.";
        if (sign == modkind_none && found[0])
            message += std::string("\nNo MOD or S3M signature: ") + found;
        fail(message.c_str());
    }
    const bool stopped = play(kind);
    kind.stop();
    DropDeadGadwick();
    SBCleanUp();
    RemoveTimer0();
    gotoxy(1, 6);
    cprintf("Length: %.3f seconds%s\r\n", static_cast<double>(kind.watch.samples) / sample_rate,
            stopped ? " (stopped)" : "");
}
