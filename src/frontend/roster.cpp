/*
 * Keeps the four player records in person[], fills them from the player file and lets the user
 * edit them on two screens. newplayer gives a record a full set of defaults, so the file and the
 * editor need only change single fields. readplayerconfig passes each line to playerslotline and
 * then readplayerline; writeplayerconfig writes the same layout back. playersetup is the outer
 * menu loop, and choosing a slot there enters defineplayer, which creates, edits or deletes that
 * slot's record in place. A null pointer is an empty slot.
 */
#include "frontend/roster.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/timer.h"
#include "computer/computer.h"
#include "engine/random.h"
#include "engine/render.h"
#include "frontend/menu.h"
#include "io/kbd.h"
#include "io/text.h"
#include "kit/kit.h"
#include "pc/dos.h"
#include "pc/dosfile.h"
#include "sfx/sfx.h"

const char *playerfile = "players.cfg";

// In the same order as keylabels and keyprompts below. The KEYS line of the player file uses this
// order too, so a reordering would change what saved files mean.
const int16_t defaultkeys[numactions] = {0x47, 0x49, 0x4C, 0x4B, 0x48, 0x4D, 0x4E, 0x4F};

namespace {

// Speed and accuracy follow from the level, so the three fields are set together. The level may
// come from the player file and indexes both tables, hence the clamp: -3 becomes 0, and anything
// too high becomes numlevels - 1.
void setsmarts(PLAYER *p, int smarts) {
    if (smarts < 0) smarts = 0;
    if (smarts > numlevels - 1) smarts = numlevels - 1;
    p->computer_smarts = static_cast<int16_t>(smarts);
    p->computer_speed = cspeed[smarts];
    p->computer_accuracy = caccuracy[smarts];
}

// The name is the rest of the line after "NAME ", cut to the field and
// without line-end characters at its end (where a cut may leave one).
void readname(PLAYER *p, const char *line) {
    // Five is the length of "NAME ". A line no longer than that, such as "NAME" and its newline,
    // gives an empty name.
    const char *rest = std::strlen(line) > 5 ? line + 5 : "";
    std::size_t n = std::min(std::strlen(rest), sizeof p->name - 1);
    std::memcpy(p->name, rest, n);
    p->name[n] = 0;
    while (n > 0 && (p->name[n - 1] == '\n' || p->name[n - 1] == '\r')) p->name[--n] = 0;
}

// sscanf counts the leading word too, so n - 1 keys were read: "KEYS 47 49" gives n = 3 and sets
// pkey[0] and pkey[1]. Keys left out, or over 0xFF, keep the value they had, which in a new record
// is the default.
void readkeys(PLAYER *p, const char *line) {
    char word[256];
    unsigned key[8];
    int n = std::sscanf(line, "%255s %X %X %X %X %X %X %X %X", word, &key[0], &key[1], &key[2],
                        &key[3], &key[4], &key[5], &key[6], &key[7]);
    // A key code indexes the 256 press counters; anything larger is not a key.
    for (int i = 0; i < n - 1; i++)
        if (key[i] <= 0xFF) p->pkey[i] = static_cast<int16_t>(key[i]);
}

bool readint(const char *line, int &value) {
    char word[256];
    return std::sscanf(line, "%255s %d", word, &value) == 2;
}

} // namespace

void freeplayers() {
    for (PLAYER *&p : person) {
        farfree(p);
        p = nullptr;
    }
}

PLAYER *newplayer(int num) {
    auto *p = static_cast<PLAYER *>(farmalloc(sizeof(PLAYER)));
    if (!p) return nullptr;
    std::memset(p, 0, sizeof *p);
    p->bw = block_width;
    p->bh = block_height;
    std::snprintf(p->name, sizeof p->name, "%s", names[randint(13)]);
    p->controltype = control_human;
    p->computer_counter = 0;
    p->special_probability = maxtime_to_special;
    p->special_lifetime = static_cast<uint16_t>(special_lifetime);
    p->special_counter = 0;
    std::memcpy(p->pkey, defaultkeys, sizeof p->pkey);
    setsmarts(p, 0);
    p->plaindraw = 0;
    // The grids stand side by side, 200 pixels apart: slot 2 starts at screenleft() + 405.
    p->gridx = static_cast<int16_t>(200 * num + screenleft() + 5);
    p->gridy = static_cast<int16_t>(screentop() + 5);
    return p;
}

bool playerslotline(const char *line, int *slot) {
    if (!std::strstr(line, "PLAYER")) return false;
    int value;
    if (readint(line, value)) *slot = value;
    return true;
}

void readplayerline(PLAYER *p, const char *line) {
    int value;
    if (std::strstr(line, "NAME")) {
        readname(p, line);
    } else if (std::strstr(line, "CONTROLTYPE")) {
        char word[256], type;
        if (std::sscanf(line, "%255s %c", word, &type) == 2) p->controltype = type;
    } else if (std::strstr(line, "KEYS")) {
        readkeys(p, line);
    } else if (std::strstr(line, "SMARTS")) {
        if (readint(line, value)) setsmarts(p, value);
    } else if (std::strstr(line, "ACCURACY")) {
        // setsmarts sets the accuracy from its table, so this value lasts only when the line comes
        // after SMARTS.
        if (readint(line, value)) p->computer_accuracy = static_cast<int16_t>(value);
    }
}

void readplayerconfig() {
    FILE *f = dosopen(playerfile, "r");
    if (!f) return;
    int slot = 0;
    PLAYER *current = nullptr;
    char line[playerlinesize];
    while (std::fgets(line, sizeof line, f)) {
        if (playerslotline(line, &slot)) {
            // Cleared first, so that after a slot number outside 0..3 the field lines that follow
            // are skipped instead of landing in the player before.
            current = nullptr;
            if (slot < 0 || slot > 3) continue;
            // A slot already filled keeps its record, and the file changes only the fields it
            // names.
            if (!person[slot]) person[slot] = newplayer(slot);
            current = person[slot];
        } else if (current) {
            readplayerline(current, line);
        }
    }
    std::fclose(f);
}

// Replaced whole, so a failed save never loses the roster on disk.
void writeplayerconfig() {
    std::string text;
    char line[64];
    for (int i = 0; i < 4; i++) {
        PLAYER *p = person[i];
        if (!p) continue;
        text += "PLAYER " + std::to_string(i) + "\nNAME " + p->name + "\nCONTROLTYPE " +
                p->controltype + "\nKEYS";
        for (int16_t key : p->pkey) {
            std::snprintf(line, sizeof line, " %X", key);
            text += line;
        }
        text += "\nSMARTS " + std::to_string(p->computer_smarts) + "\n";
    }
    doswrite(playerfile, text.data(), text.size());
}

namespace {

bool leaves(int code) {
    return code == 27 || code == 'q' || code == 'Q';
}
bool chooses(int code) {
    return code == ' ' || code == 13;
}

// Animates the arrow at (x, y) until a key waits; then clicks and reads it.
int arrowkey(int x, int y) {
    while (!kbhit()) {
        drawarrow(x, y);
        MilliDelay(30);
    }
    menuclicksound(500);
    return menukey();
}

const char *const keylabels[numactions] = {"Key controls: Left: %s", "             Right: %s",
                                           "              Down: %s", "              Drop: %s",
                                           "       Rotate Left: %s", "      Rotate Right: %s",
                                           "     Change Victim: %s", "      Use Antedote: %s"};
const char *const keyprompts[numactions] = {
    "Key to Move Left:",   "Key to Move Right:",   "Key to Move Down:",     "Key to Drop:",
    "Key to Rotate Left:", "Key to Rotate Right:", "Key to Change Victim:", "Key to Use Antedote:"};

// Grey 224 is darker than 230 (see buildpalette), so the part that doesn't apply is dimmed: the
// keys for a computer player, the intelligence for a human one. defineplayer's arrow relies on the
// rows being 20 pixels apart, with the keys on rows 2 to 9.
void drawplayer(PLAYER *p, int x, int y) {
    drwfillbox(1, 0, 0, y - 50, x + 370, maxy);
    bool computer = p->controltype == control_computer;
    print(1, 230, x, y, "Name:          %s", p->name);
    print(1, 230, x, y + 20, "Controltype:   %s", computer ? "Computer" : "Human   ");
    for (int i = 0; i < numactions; i++) {
        const char *name = keyname(p->pkey[i]);
        print(1, computer ? 224 : 230, x, y + 40 + 20 * i, keylabels[i], name ? name : "?");
    }
    print(1, computer ? 230 : 224, x, y + 200, "Intelligence:         [%d]  %s   ",
          p->computer_smarts + 1, ctypes[p->computer_smarts]);
    print(1, 30, x, y + 220, "Delete this Player");
    print(1, 30, x, y + 240, "Done -> Go back");
}

void capturekeys(PLAYER *p, int x, int y) {
    startkeyboard();
    for (int i = 0; i < numactions; i++) {
        drwfillbox(1, 0, x, y + 300, x + 300, y + 320);
        print(1, 231, x, y + 300, "%s", keyprompts[i]);
        p->pkey[i] = getscancode();
    }
    stopkeyboard();
}

void drawroster(int x0, int y0) {
    drwfillbox(1, 0, 0, y0 - 100, x0 + 380, maxy);
    print(1, 180, x0, y0, "SLOT");
    print(1, 180, x0 + 40, y0, "PLAYER");
    print(1, 180, x0 + 160, y0, "TYPE");
    drwline(1, 180, x0, y0 + 18, x0 + 230, y0 + 18);
    for (int i = 0; i < 4; i++) {
        int y = y0 + 20 + 20 * i;
        if (!person[i]) {
            print(1, 35, x0, y, "%d)  >>EMPTY<<", i + 1);
            continue;
        }
        print(1, 35, x0, y, "%d)   %s", i + 1, person[i]->name);
        print(1, 35, x0 + 160, y,
              person[i]->controltype == control_computer ? "Computer " : "Human     ");
    }
    print(1, 35, x0, y0 + 100, "Number of rounds: %d", totalrounds);
    print(1, 35, x0, y0 + 120, "Save player configuration.");
    print(1, 210, x0, y0 + 140, "Done");
}

} // namespace

void playersetup() {
    const int x0 = screenleft() + 140, y0 = screentop() + 260;
    // Rows 0 to 3 are the slots, 4 the rounds, 5 saves and 6 is Done, at the heights drawroster
    // uses.
    int choice = 0;
    bool redraw = true;
    for (;;) {
        if (redraw) drawroster(x0, y0);
        redraw = false;
        int code = arrowkey(x0 - 25, y0 + 20 + 20 * choice);
        if (leaves(code)) return;
        // menukey gives an extended key's second code, which is 'H' for the up arrow and 'P' for
        // the down arrow.
        if (code == 'H' || code == 'P') {
            // Covers the arrow at the old row, so it has to come before choice changes.
            blkput(SET, x0 - 25, y0 + 20 + 20 * choice, shape[0]);
            // Adding 6 modulo 7 is one step up without going negative: 0 goes to 6, and 3 to (3 +
            // 6) % 7 = 2.
            choice = (choice + (code == 'H' ? 6 : 1)) % 7;
        } else if (chooses(code)) {
            if (choice <= 3) {
                defineplayer(choice);
                redraw = true;
            } else if (choice == 4) {
                char text[12] = "";
                getinput(x0, y0 + 180, 231, 0, "Enter number of rounds: ", text, 11);
                totalrounds = static_cast<int16_t>(std::strtol(text, nullptr, 10));
                redraw = true;
            } else if (choice == 5) {
                writeplayerconfig();
            } else {
                return;
            }
        }
    }
}

void defineplayer(int num) {
    const int x = screenleft() + 150, y = screentop() + 200;
    // Choosing an empty slot creates the player at once; leaving the editor without a change keeps
    // it, and the delete row empties the slot again.
    if (!person[num]) person[num] = newplayer(num);
    PLAYER *p = person[num];
    if (!p) return;
    int choice = 0;
    bool redraw = true;
    for (;;) {
        if (redraw) drawplayer(p, x, y);
        redraw = false;
        int code = arrowkey(x - 25, y + 20 * choice);
        if (leaves(code)) return;
        if (code == 'H' || code == 'P') {
            blkput(SET, x - 25, y + 20 * choice, shape[0]);
            // The arrow steps over rows 3 to 9, where the other keys are listed: up from 10 lands
            // on 2, and up from 0 wraps to 12. Down does the reverse.
            if (code == 'H')
                choice = choice == 10 ? 2 : choice == 0 ? 12 : choice - 1;
            else
                choice = choice == 2 ? 10 : choice == 12 ? 0 : choice + 1;
        } else if (chooses(code)) {
            switch (choice) {
            case 0: {
                char text[16] = "";
                getinput(x, y + 300, 231, 0, "Enter player name: ", text, 15);
                std::snprintf(p->name, sizeof p->name, "%s", text);
                break;
            }
            case 1:
                p->controltype = p->controltype == control_human ? control_computer : control_human;
                break;
            case 2:
                capturekeys(p, x, y);
                break;
            case 10:
                setsmarts(p, (p->computer_smarts + 1) % numlevels);
                break;
            case 11:
                // p dangles after this, so the slot is cleared and the loop left without another
                // redraw.
                farfree(p);
                person[num] = nullptr;
                return;
            default:
                return;
            }
            redraw = true;
        }
    }
}
