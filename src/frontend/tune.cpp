#include "frontend/tune.h"

#include "audio/mod.h"
#include "audio/sb.h"
#include "frontend/songwatch.h"
#include "pc/dos.h"

const char *tunefile = "";
uint16_t tunerate = 22000;

namespace {

constexpr int esc = 27;
constexpr int16_t tunevolume = 50; // the game's default music volume

// One kind of module as the tune player drives it.
struct TUNEKIND {
    // Loads the file, prints its title, and starts it once through under
    // its song watch; false with the loader's message in `err`.
    bool (*start)(const char *name, char *err);
    const SONGWATCH &watch;
    bool (*playing)();
    void (*place)(int &order, int &orders, int &row);
    void (*stop)(); // stops and frees the song
};

MOD *modsong;

bool startmod(const char *name, char *err) {
    modsong = LoadMod(name, err);
    if (!modsong) return false;
    cprintf("%s\r\n", modsong->title);
    modsong->repeatmusic = 1; // the restart lets the last row sound out
    watchmod(modsong);
    mod_volume = tunevolume;
    mod_data = modsong;
    ModCommand(0);
    return true;
}

bool modplaying() {
    return mod_on;
}

void modplace(int &order, int &orders, int &row) {
    order = mod_tablepos;
    orders = modsong->num_positions;
    row = modrow();
}

void stopmod() {
    ModCommand(1);
    mod_data = nullptr;
    mod_rowfunc = nullptr;
    FreeMod(modsong);
}

const TUNEKIND modtune{startmod, modwatch, modplaying, modplace, stopmod};

void fail(const char *message) {
    cprintf("%s\r\n", message);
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
    uint32_t endclock = 0; // vclock once the last row has sounded
    uint32_t shown = UINT32_MAX;
    while (!(endclock && vclock >= endclock) && kind.playing()) {
        if (kbhit() && getch() == esc) return true;
        if (kind.watch.ended && !endclock)
            endclock = vclock + (kind.watch.tail + dma_bufferlen - 1) / dma_bufferlen;
        if (elapsed(start) != shown) showplace(kind, shown = elapsed(start));
    }
    return false;
}

} // namespace

void tunemain() {
    clrscr();
    if (!SBSetUp()) fail("No Sound Blaster found.");
    SetSampleRate(tunerate);
    cprintf("%s\r\n", tunefile);
    const TUNEKIND &kind = modtune;
    char err[mod_errsize];
    GoGadwick();
    if (!kind.start(tunefile, err)) {
        DropDeadGadwick();
        SBCleanUp();
        fail(err);
    }
    const bool stopped = play(kind);
    kind.stop();
    DropDeadGadwick();
    SBCleanUp();
    gotoxy(1, 6);
    cprintf("Length: %.3f seconds%s\r\n", static_cast<double>(kind.watch.samples) / sample_rate,
            stopped ? " (stopped)" : "");
}
