/*
 * Takes the program from the text screen to the point where the game can run, and releases the
 * pictures at the end. The order in setup matters: the configuration is read before the sound and
 * screen choices that depend on it, and the sprite sheet is cut from the graphics page before the
 * colours are sent to the display. A step that cannot go on ends the program through fail.
 */
#include "frontend/setup.h"

#include <cstdio>

#include "audio/sb.h"
#include "audio/timer.h"
#include "engine/gameseg.h"
#include "engine/random.h"
#include "engine/records.h"
#include "frontend/config.h"
#include "frontend/hiscore.h"
#include "frontend/release.h"
#include "io/frameclock.h"
#include "io/text.h"
#include "kit/kit.h"
#include "pc/dos.h"
#include "pc/dosfile.h"
#include "sfx/sfx.h"

int16_t slowcomputer;
bool cardready;

namespace {

// Leaves graphics, reports, gives the timer (and card) back and ends.
[[noreturn]] void fail(const char *message, int code) {
    restext();
    cprintf("%s", message);
    RemoveTimer0();
    if (cardready) SBCleanUp();
    dosexit(code);
}

void greet() {
    textcolor(15);
    cprintf("\n                        Gadwick's Tumblox Version %s\r\n\n", game_version);
    textcolor(12);
    cprintf("If you are having problems running Gadwick's Tumblox, please read\r\n"
            "the file named TROUBLE.TXT for some troubleshooting tips.\r\n\r\n");
    textcolor(7);
    cprintf("Tumblox is free to copy and to give away, as long as it is given\r\n"
            "whole and unchanged, with all of its files, and ");
    textcolor(14);
    cprintf("never sold");
    textcolor(7);
    cprintf(".\r\n");
}

void highscorenotice() {
    clrscr();
    cprintf("Notice:  \r\n\r\nHigh scores have been deactivated because you have altered game "
            "play\r\noptions in TUMBLOX.CFG.  If you want to play with high scores enabled,\r\n"
            "you need to comment out any game play option settings.\r\n\r\n"
            "Please press any key to continue...\r\n");
    getch();
}

// integritytest is set just around the card's set-up, so the watch on a card that never interrupts
// covers only that time. When SBSetUp fails the sound type falls back to the speaker, which the
// last test then picks up.
void startsound() {
    if (soundtype == sound_blaster) {
        integritytest = 1;
        if (SBSetUp()) {
            cardready = true;
            SetSampleRate(tetrissamplerate);
            setsounds();
        } else {
            soundtype = sound_speaker;
        }
        integritytest = 0;
    }
    if (soundtype != sound_blaster) InitTimerFunctions();
}

// Colours 0 to 215 are a 6 x 6 x 6 cube, 216 to 231 are greys, and the rest stay black. Levels run
// up to 12.6 * 5 = 63. bwfade maps each colour to a grey by weighted brightness: r = 5, g = 2, b =
// 1 is entry 53 and gives 2.3 * 1.2 + 216 = 218.76, cut to 218.
void buildpalette() {
    const RGB black{0, 0, 0};
    for (RGB &c : palette) c = black;
    palset(palette, 0, 255);
    for (int b = 0; b < 6; b++)
        for (int g = 0; g < 6; g++)
            for (int r = 0; r < 6; r++) {
                int i = r + 6 * g + 36 * b;
                setcol(&palette[i], static_cast<int>(12.6 * r), static_cast<int>(12.6 * g),
                       static_cast<int>(12.6 * b));
                bwfade[i] = static_cast<uint8_t>((0.2 * r + 0.5 * g + 0.3 * b) * 1.2 + 216.0);
            }
    for (int i = 0; i < 16; i++) {
        int v = static_cast<int>(4.2 * i);
        setcol(&palette[216 + i], v, v, v);
        bwfade[216 + i] = static_cast<uint8_t>(216 + i / 3);
    }
}

// A sheet cell copied into a new block; null when memory runs out.
RasterBlock *cutcell(int n) {
    auto *block = static_cast<RasterBlock *>(
        farmalloc(static_cast<uint32_t>((block_width + 1) * (block_height + 1) + 20)));
    if (!block) return nullptr;
    // The sheet has 20 cells a row: cell 45 is column 5 of row 2. blkget reads the page, so the
    // sheet must still be on it.
    int x = (n % 20) * block_width, y = (n / 20) * block_height;
    blkget(x, y, x + block_width - 1, y + block_height - 1, block);
    return block;
}

void cutcells(int first, int last, const char *message) {
    for (int n = first; n <= last; n++)
        if (!(shape[n] = cutcell(n))) fail(message, 1);
}

void cutbackgrounds() {
    for (int i = 0; i < numbackgrounds; i++) {
        bgrnd[i] = static_cast<BGROUND *>(farmalloc(sizeof(BGROUND)));
        if (!bgrnd[i]) fail("OUT of memory. (Backgrounds)\n", 1);
        for (int column = 0; column < 2; column++)
            for (int row = 0; row < 2; row++) {
                // Backgrounds are 2 by 2 cells, ten to a band of two sheet rows, from cell 80 on:
                // number 13 takes cells 126, 127, 146 and 147.
                int cell = 80 + 2 * (i % 10) + 40 * (i / 10) + column + 20 * row;
                if (!(bgrnd[i]->b[column][row] = cutcell(cell)))
                    fail("OUT of memory. (Backgrounds)\n", 1);
            }
    }
}

void cutsprites() {
    pcxput(SET, 0, 0, "res800.pcx");
    for (RasterBlock *&s : shape) s = nullptr;
    cutcells(0, 16, "OUT of memory.\n");
    cutcells(40, 61, "OUT of memory. (special sprites)\n");
    cutbackgrounds();
    cutcells(200, 211, "OUT of memory.\n");
    // Numbers without a picture share shape[0], and freepictures has to allow for that.
    for (RasterBlock *&s : shape)
        if (!s) s = shape[0];
}

} // namespace

void loadfont() {
    FILE *f = dosopen("tumblox.fon", "rb");
    if (!f) return;
    Font file;
    bool whole = std::fread(&file, sizeof file, 1, f) == 1;
    std::fclose(f);
    if (!whole || file.width < 1 || file.width > 8 || file.height < 1 || file.height > 16) return;
    font = file;
    fontset(&font);
}

void freepictures() {
    // Runs downwards so that shape[0] is still there to compare with; its block, shared by many
    // entries, is then freed once, at the end.
    for (int i = 255; i >= 0; i--) {
        if (shape[i] && (i == 0 || shape[i] != shape[0])) farfree(shape[i]);
        shape[i] = nullptr;
    }
    for (BGROUND *&b : bgrnd) {
        if (!b) continue;
        for (auto &column : b->b)
            for (RasterBlock *tile : column) farfree(tile);
        farfree(b);
        b = nullptr;
    }
    farfree(dummy[0]);
    dummy[0] = nullptr;
}

int isslow(uint16_t sum) {
    // The limit is on the average: a sum of 22504 gives 4500 and is not slow, 22505 gives 4501 and
    // is.
    return static_cast<uint16_t>(sum / 5) > 4500 ? 1 : 0;
}

// Times 120 puts of one small block down the left edge. Graphics must be on and dummy[0]
// allocated.
uint16_t speedtest() {
    TimerOn();
    blkget(0, 0, 8, 5, dummy[0]);
    for (int y = 0; y < 600; y += 5) blkput(SET, 0, y, dummy[0]);
    return TimerOff();
}

void setup() {
    clrscr();
    DSP_overhead = 0;
    cardready = false;
    InstallTimer0(zamtimer_divisor, zamtimer);
    greet();
    seedrandom(dostime());
    readconfig();
    if (!highscoreson) highscorenotice();

    for (PLAYER *&p : person) p = nullptr;
    for (BGROUND *&b : bgrnd) b = nullptr;
    for (int i = 0; i < 256; i++) {
        charbuffer[i] = 0;
        // Identity for now; buildpalette replaces entries 0 to 231.
        bwfade[i] = static_cast<uint8_t>(i);
    }
    if (!scores) scores = readscores();
    startsound();

    whichvga();
    if (!(hires ? res1024() : res800()))
        fail("ERROR: Graphics cannot initialize.  Perhaps you could try \n"
             "changing the HIRES option in the config file.\n",
             0);
    loadfont();
    if (!(dummy[0] = static_cast<RasterBlock *>(farmalloc(2000)))) fail("Out of memory.\n", 1);
    buildpalette();
    cutsprites();
    fillpage(0);
    palset(palette, 0, 255);

    uint16_t sum = 0;
    for (int i = 0; i < 5; i++) sum = static_cast<uint16_t>(sum + speedtest());
    slowcomputer = static_cast<int16_t>(isslow(sum));
}
