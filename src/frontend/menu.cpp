/*
 * Draws the title screen and runs the main menu with its high-score, instruction and about pages.
 * mainmenu loops: it repaints what the last choice spoiled, animates the arrow until a key comes,
 * then feeds the key to the hidden-word window and to the selection. The pages clear only the box
 * at the left, so the title picture beside it stays, and only a played game makes the title be
 * drawn again. Two pixels in the title's top left corner carry localkey, which is why it is read
 * before hidekey paints over them.
 */
#include "frontend/menu.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/timer.h"
#include "engine/playgame.h"
#include "engine/random.h"
#include "engine/records.h"
#include "engine/render.h"
#include "frontend/egg.h"
#include "frontend/hiscore.h"
#include "frontend/release.h"
#include "frontend/roster.h"
#include "io/text.h"
#include "kit/kit.h"
#include "pc/dos.h"
#include "sfx/sfx.h"
#include "specials/specials.h"

uint16_t localkey;
// Runs the arrow's pictures from 0 up to 9 and back to 1, so the step from the last entry to the
// first is as small as the others.
const int arrowseq[18] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 7, 6, 5, 4, 3, 2, 1};
unsigned frame;
char easterstring[20];

namespace {

constexpr int NUMOPTIONS = 6;
const char *const options[NUMOPTIONS] = {"PLAY",        "PLAYER SET UP", "INSTRUCTIONS",
                                         "HIGH SCORES", "ABOUT TUMBLOX", "QUIT"};

// Set by typing a hidden word; it stays on until resetmenu.
int egg2on;

// True when the picture was drawn.
bool drawtitle() {
    // Clearing first means a picture that fails to load leaves zero pixels, which readlocalkey
    // takes as no key.
    fillscreen(0);
    return pcxput(SET, screenleft(), screentop(), "title.pcx") != 0;
}

void hidekey() {
    drwline(1, 0, screenleft(), screentop(), screenleft(), screentop() + 1);
}

// A title that could not be drawn is left as it is on disk: the new key
// then lasts for this run only.
void readlocalkey(bool drawn) {
    // The upper pixel is the low byte and the one below it the high byte: colours 52 and 18 give
    // 18 * 256 + 52 = 4660.
    localkey = static_cast<uint16_t>(getpoint(screenleft(), screentop()) |
                                     getpoint(screenleft(), screentop() + 1) << 8);
    if (localkey) return;
    localkey = static_cast<uint16_t>(randint(65535) + 1);
    if (!drawn) return;
    // The key is put on the screen and the whole 800 by 600 picture is saved from there. This has
    // to happen while the title is all that is shown and before hidekey, or the file would hold
    // menu text or a blanked key.
    drwpoint(1, localkey & 0xFF, screenleft(), screentop());
    drwpoint(1, localkey >> 8, screenleft(), screentop() + 1);
    pcxmake(screenleft(), screentop(), screenleft() + 799, screentop() + 599, "title.pcx");
}

// The line over the high scores when they could not be saved: as much of
// the folder's end as the menu's box holds.
std::string unsavednotice() {
    const std::string text = "The scores could not be saved in ";
    const std::size_t room = 60 - text.size();
    const std::string &folder = unsavedscores;
    // The text takes 33 characters, leaving 27. A folder of 40 characters is cut to "..." and its
    // last 24, which fills the 60 exactly.
    return text +
           (folder.size() <= room ? folder : "..." + folder.substr(folder.size() - room + 3));
}

void clearmenubox() {
    // Stops at 520 pixels across, short of the eyes at 641 and beyond, so they survive a change of
    // page.
    drwfillbox(1, 0, screenleft(), screentop() + 150, screenleft() + 520, maxy);
}

void drawmenu() {
    clearmenubox();
    // The 18-pixel step from 250 is shared with the arrow in mainmenu; change both together.
    for (int i = 0; i < NUMOPTIONS; i++) print(1, 194, 240, 250 + 18 * i, "%s", options[i]);
    print(1, 35, 230, 380, "Current Players");
    for (int i = 0; i < 4; i++) {
        if (!person[i]) continue;
        print(1, 30, 200, 400 + 16 * i, "%s", person[i]->name);
        print(1, 30, 350, 400 + 16 * i,
              person[i]->controltype == control_computer ? "Computer " : "Human     ");
    }
}

// Paints the outer discs once, when the word is found. Their rim at radius 13 stays visible around
// the radius 11 discs that eyes repaints.
void bigeyes() {
    const int cx[2] = {screenleft() + 641, screenleft() + 680},
              cy[2] = {screentop() + 487, screentop() + 480};
    for (int e = 0; e < 2; e++) {
        drwfillcircle(1, 226, cx[e], cy[e], 13);
        drwcircle(1, 217, cx[e], cy[e], 13);
    }
}

// The pupils sit one pixel lower for each option, so they follow the arrow down the menu. The disc
// is filled first to wipe the pupil's previous position.
void eyes(int opt) {
    const int cx[2] = {screenleft() + 641, screenleft() + 680},
              cy[2] = {screentop() + 487, screentop() + 480};
    const int px[2] = {screenleft() + 636, screenleft() + 677},
              py[2] = {screentop() + 481 + opt, screentop() + 474 + opt};
    for (int e = 0; e < 2; e++) {
        drwfillcircle(1, 226, cx[e], cy[e], 11);
        drwfillcircle(1, 230, px[e], py[e], 5);
        drwfillcircle(1, 216, px[e], py[e], 2);
        drwcircle(1, 224, px[e], py[e], 5);
    }
}

// Adds a typed key to the window of the last 19 and looks for the words.
void hiddenwords(int code, bool &eyesflag) {
    // Drops the oldest character and leaves index 18 for the new one; the terminator at index 19
    // is not moved. Letters are lowered, so the words match in either case.
    std::memmove(easterstring, easterstring + 1, 18);
    easterstring[18] = static_cast<char>(std::tolower(code));
    if (std::strstr(easterstring, "pumpkins")) {
        bigeyes();
        eyesflag = true;
    }
    if (std::strstr(easterstring, "hail")) egg2on = 1;
}

void instructions() {
    clearmenubox();
    const int x = screenleft(), y = screentop();
    struct Line {
        int colour, x, y;
        const char *text;
    };
    const Line lines[] = {
        {35, 10, 151, "Instructions-"},
        {210, 10, 165, "   Gadwick's Tumblox is a competitive game.  You can play for"},
        {210, 10, 179, "points or for survival against human and/or computer"},
        {210, 10, 193, "opponents.  The game play is pretty straight forward except"},
        {210, 10, 207, "for twists provided by special pieces.  To activate one"},
        {210, 10, 221, "of these special pieces, simply clear the row it is in."},
        {210, 10, 240, "   All specials are listed below-  You can have fun\n"},
        {210, 10, 254, "figuring out on your own what they do:"},
        {210, 10, 470, "Special keys you can press during play:"},
        {35, 30, 490, "F1  - Pause/Continue Game"},
        {35, 30, 504, "F2  - Toggle Music"},
        {35, 30, 518, "F3  - Toggle Sound Effects"},
        {35, 30, 532, "F4  - Toggle Turbo Mode"},
        {35, 30, 546, "ESC - End Round"},
    };
    for (const Line &l : lines) print(1, l.colour, x + l.x, y + l.y, "%s", l.text);
    // Fills three columns from left to right. The last special, i = 21, lands in column 0 of row 7
    // at y + 438, just above the key list at y + 470. Picture 40 + i and name i must stay in step.
    for (int i = 0; i < 22; i++) {
        int sx = x + 30 + 150 * (i % 3), sy = y + 284 + 22 * (i / 3);
        blkput(SET, sx, sy, shape[40 + i]);
        print(1, 35, sx + 25, sy, "%s", specialname[i]);
    }
    menukey();
}

void about() {
    clearmenubox();
    const int x = screenleft() + 50, y = screentop();
    drawbox(screenleft() + 30, y + 240, screenleft() + 510, y + 500, 5, 215, 120, 43);
    print(1, 35, x, y + 250, "Gadwick's Tumblox %s", game_version);
    print(1, 104, x, y + 265, "Game design and programming: the Tumblox team");
    print(1, 104, x, y + 285, "Linux release %s, free under the GNU GPL", release_version);
    print(1, 30, x, y + 310, "Pictures, font and sounds made for this game");
    print(1, 30, x, y + 330, "SVGA Graphics: the Tumblox graphics kit");
    print(1, 30, x, y + 350, "Sound: Gadwick's Audio Tools 0.73f (beta)");
    print(1, 30, x, y + 370, "Music: Various artists. (P.D. MODs and S3Ms)");
    print(1, 210, x, y + 400, "World Wide Web Site:");
    print(1, 210, x, y + 420, "https://tumblox.example/");
    print(1, 5, x, y + 460, "Maximum music file size: %lu Kb",
          static_cast<unsigned long>(farcoreleft() / 1000));
    menukey();
}

} // namespace

void resetmenu() {
    localkey = 0;
    frame = 0;
    egg2on = 0;
    // Blanks rather than zeros: a zero byte at the front would end the string there, and strstr
    // would find no word until it had been shifted out.
    std::memset(easterstring, ' ', 19);
    easterstring[19] = 0;
}

namespace {
// Runs resetmenu during static initialisation, so the window is ready before the first key.
const bool initialised = (resetmenu(), true);
}

// An arrow or function key arrives as a zero followed by a second code. Returning that second code
// lets callers compare with 'H' for up and 'P' for down, and keeps it from being read as another
// key press.
int menukey() {
    int c = getch();
    if (c == 0 && kbhit()) c = getch();
    return c;
}

void drawarrow(int x, int y) {
    blkput(SET, x, y, shape[202 + arrowseq[frame++ % 18]]);
}

void mainmenu() {
    int opt = 0;
    bool eyesflag = false;
    bool redrawtitle = true, redrawmenu = true;

    // The argument draws the title before the key is read from it.
    readlocalkey(drawtitle());
    hidekey();
    for (;;) {
        if (redrawtitle) {
            drawtitle();
            hidekey();
            redrawtitle = false;
        }
        if (redrawmenu) {
            drawmenu();
            redrawmenu = false;
        }
        while (!kbhit()) {
            drawarrow(215, 250 + 18 * opt);
            // Splits the pause between two arrow pictures into ten short pieces, so that egg2,
            // once on, is called ten times for each arrow step.
            for (int i = 0; i < 10; i++) {
                if (egg2on)
                    egg2();
                else
                    MilliDelay(3);
            }
        }
        menuclicksound(350);
        int code = menukey();
        if (static_cast<signed char>(code) >= 32) hiddenwords(code, eyesflag);

        if (code == 'H' || code == 'P') {
            // Covers the arrow at the old option before opt changes.
            blkput(SET, 215, 250 + 18 * opt, shape[0]);
            // Adding 5 modulo 6 is a step up without going negative: from PLAY, 0 becomes 5, QUIT;
            // down from QUIT, 6 wraps to 0.
            opt = (opt + (code == 'H' ? NUMOPTIONS - 1 : 1)) % NUMOPTIONS;
        } else if (code == ' ' || code == 13) {
            switch (opt) {
            case 0:
                playgame();
                redrawtitle = redrawmenu = true;
                break;
            case 1:
                playersetup();
                redrawmenu = true;
                break;
            case 2:
                instructions();
                redrawmenu = true;
                break;
            case 3:
                clearmenubox();
                showscores();
                redrawmenu = true;
                break;
            case 4:
                about();
                redrawmenu = true;
                break;
            default:
                return;
            }
        }
        if (eyesflag) eyes(opt);
    }
}

void showscores() {
    const int x = screenleft() + 20, y = screentop();
    if (!unsavedscores.empty()) print(1, 35, x, y + 190, "%s", unsavednotice().c_str());
    print(1, 210, x, y + 220, "-HIGH SCORES- Use arrows to scroll. ESC exits.");
    drwstring(1, 35, 0, "PLACE   NAME                  SCORE   ROWS", x, y + 250);
    drwline(1, 35, x, y + 265, screenleft() + 420, y + 265);
    int scorespot = 0;
    for (;;) {
        HISCORE *hs = scores;
        int steps = 0;
        // Walks to the entry at the top of the page but never past the last one.
        while (hs && hs->next && steps < scorespot) {
            hs = hs->next;
            steps++;
        }
        // Pulls an overshoot back to the last entry. With 25 scores, a scorespot of 30 becomes 24,
        // place 25 is shown on top, and the next key up goes to 14 instead of 20.
        if (hs && !hs->next) scorespot = steps;
        for (int i = 0; i < 20; i++) {
            // Each line starts as 50 blanks, and lines past the end of the table are drawn too, so
            // they replace what the previous page showed.
            std::string line(50, ' ');
            // Each field is written with its terminator, which shows as a blank.
            auto field = [&line](std::size_t column, const std::string &text) {
                // Replaces as many characters as it inserts, so the line stays 50 long and later
                // columns do not shift. A long name runs on to the right until the score and rows,
                // written after it, cover part of it.
                line.replace(column, std::min(text.size() + 1, 50 - column),
                             (text + ' ').substr(0, 50 - column));
            };
            if (hs) {
                field(0, std::to_string(steps + i + 1) + ")");
                field(8, hs->name);
                char number[16];
                std::snprintf(number, sizeof number, "%6ld", static_cast<long>(hs->score));
                field(30, number);
                std::snprintf(number, sizeof number, "%3d", hs->rows);
                field(38, number);
                hs = hs->next;
            }
            drwstring(1, 210, 0, line.c_str(), x, y + 270 + 16 * i);
        }
        int code = menukey();
        menuclicksound(550);
        if (code == 'H')
            scorespot = scorespot >= 10 ? scorespot - 10 : 0;
        else if (code == 'P')
            scorespot += 10;
        else if (code == 27 || code == 13 || code == ' ')
            return;
    }
}
