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

void fail(const char *format, const char *text) {
    cprintf(format, text);
    dosexit(1);
}

uint32_t elapsed(uint32_t start) {
    return static_cast<uint32_t>(uint64_t{vclock - start} * dma_bufferlen / sample_rate);
}

// The place on line 4, once the first row is read; the cursor waits below.
void showplace(const MOD *song, uint32_t seconds) {
    if (!modwatch.started) return;
    gotoxy(1, 4);
    cprintf("Order %3u/%-3u  Row %2d  %2u:%02u", mod_tablepos, song->num_positions, modrow(),
            seconds / 60, seconds % 60);
    gotoxy(1, 5);
}

} // namespace

void tunemain() {
    clrscr();
    if (!SBSetUp()) fail("%s\r\n", "No Sound Blaster found.");
    SetSampleRate(tunerate);
    char err[mod_errsize];
    MOD *song = LoadMod(tunefile, err);
    if (!song) {
        SBCleanUp();
        fail("%s\r\n", err);
    }
    GoGadwick();
    cprintf("%s\r\n%s\r\n", tunefile, song->title);
    song->repeatmusic = 1; // the restart lets the last row sound out
    watchmod(song);
    mod_volume = tunevolume;
    const uint32_t start = vclock;
    mod_data = song;
    ModCommand(0);

    uint32_t endclock = 0; // vclock once the last row has sounded
    bool stopped = false;
    uint32_t shown = UINT32_MAX;
    while (!stopped && !(endclock && vclock >= endclock) && mod_on) {
        if (kbhit()) stopped = getch() == esc;
        if (modwatch.ended && !endclock)
            endclock = vclock + (modwatch.tail + dma_bufferlen - 1) / dma_bufferlen;
        if (elapsed(start) != shown) showplace(song, shown = elapsed(start));
    }
    ModCommand(1);
    mod_data = nullptr;
    mod_rowfunc = nullptr;
    FreeMod(song);
    DropDeadGadwick();
    SBCleanUp();
    gotoxy(1, 6);
    cprintf("Length: %.3f seconds%s\r\n", static_cast<double>(modwatch.samples) / sample_rate,
            stopped ? " (stopped)" : "");
}
