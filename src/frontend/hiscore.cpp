#include "frontend/hiscore.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/mod.h"
#include "audio/s3m.h"
#include "audio/timer.h"
#include "engine/playgame.h"
#include "engine/random.h"
#include "engine/records.h"
#include "engine/render.h"
#include "engine/score.h"
#include "frontend/config.h"
#include "frontend/menu.h"
#include "frontend/setup.h"
#include "io/kbd.h"
#include "io/text.h"
#include "kit/kit.h"
#include "pc/dos.h"
#include "pc/dosfile.h"
#include "sfx/sfx.h"

HISCORE *scores;
std::string unsavedscores;
void (*scoresnotsaved)(const char *folder);

namespace {

const char *const hiscorefile = "hiscores.dat";
const char *const webaddress = "https://tumblox.example/scores";

// The rank a player reached this round, kept in a hidden byte of its record.
uint8_t &position(PLAYER *p) {
    return p->dummtdata[5];
}

// An entry entered into the table and not saved yet.
struct ENTERED {
    std::string name;
    int32_t score;
    int16_t rows;
};
std::vector<ENTERED> unsaved; // in the order entered

HISCORE *glork() {
    return newscore("Glork", 0, 0);
}

// The place of an entry in the table, counted from 1.
int listposition(const HISCORE *hs) {
    int pos = 1;
    for (const HISCORE *e = scores; e != hs; e = e->next) pos++;
    return pos;
}

void freelist(HISCORE *hs) {
    while (hs) {
        HISCORE *next = hs->next;
        freescore(hs);
        hs = next;
    }
}

// Gives back the entries after the hundredth, which no file written keeps.
void keephundred(HISCORE *list) {
    for (int pos = 1; list && pos < 100; pos++) list = list->next;
    if (!list) return;
    HISCORE *rest = list->next;
    list->next = nullptr;
    freelist(rest);
}

void put(std::string &out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The check values' salts of a table's first hundred entries: one of the
// game's random numbers each.
std::vector<uint16_t> drawsalts(const HISCORE *hs) {
    std::vector<uint16_t> salts;
    for (; hs && salts.size() < 100; hs = hs->next)
        salts.push_back(static_cast<uint16_t>(randint(65534)));
    return salts;
}

// The file of a table's first hundred entries, salted in turn by `salts`
// (used again from the first when the table is longer).
std::string encodescores(const HISCORE *hs, const std::vector<uint16_t> &salts) {
    std::string out;
    for (std::size_t i = 0; hs && i < 100 && !salts.empty(); hs = hs->next, i++) {
        std::size_t length = std::strlen(hs->name);
        if (length > 254) length = 254; // the length byte holds at most 255
        const uint16_t rnum = salts[i % salts.size()];
        std::string name(hs->name, length);
        put(out, static_cast<uint32_t>(length + 1), 1);
        out += name;
        out += '\0';
        put(out, static_cast<uint32_t>(hs->score), 4);
        put(out, static_cast<uint16_t>(hs->rows), 2);
        put(out, rnum, 2);
        put(out, hihash(name.c_str(), hs->score, hs->rows, rnum), 4);
    }
    return out;
}

bool get(FILE *f, uint32_t &value, int bytes) {
    value = 0;
    for (int i = 0; i < bytes; i++) {
        int c = std::fgetc(f);
        if (c == EOF) return false;
        value |= static_cast<uint32_t>(c) << (8 * i);
    }
    return true;
}

// Fades a playing song out over 20 ms per volume step, stops and frees it.
template <class Song>
void fadeout(Song *&song, int16_t &volume, void (*command)(int), void (*freesong)(Song *)) {
    while (volume > 0) {
        volume--;
        MilliDelay(20);
    }
    command(1);
    freesong(song);
    song = nullptr;
}

void fademusic() {
    if (soundtype != sound_blaster || numtunes == 0) return;
    if (musictype == 'O' && mod_data)
        fadeout(mod_data, mod_volume, ModCommand, FreeMod);
    else if (musictype == 'S' && s3m_data)
        fadeout(s3m_data, s3m_volume, S3MCommand, FreeS3M);
}

void celebrate() {
    if (soundtype == sound_blaster) {
        for (int i = 0; i < 50; i++) {
            dosound(randint(21), 100, randint(40) + 80);
            MilliDelay(50);
        }
    } else if (soundtype == sound_speaker) {
        for (int j = 0; j < 25; j++) {
            pcsound(1000 + 100 * j);
            MilliDelay(10);
            nosound();
            MilliDelay(90);
        }
    }
}

// The first-place box and the web score; false when the web score could
// not be saved.
bool firstplace(PLAYER *p) {
    int wl = (maxx - 500) / 2, wt = (maxy - 200) / 2;
    int32_t score = getscore(p);
    int32_t rows = p->rows;
    uint32_t code = hihash(nullptr, score, static_cast<int16_t>(rows), localkey);

    drawbox(wl, wt, wl + 500, wt + 200, 2, 131, 1, 2);
    print(1, 35, wl + 10, wt + 10, "All right %s!  You got the number 1 high score!\n", p->name);
    print(1, 210, wl + 10, wt + 30,
          " Show the world: compare your score with players\n"
          "everywhere by entering it on the Tumblox web page,\n"
          "%s\n"
          "where the best of the best are listed.",
          webaddress);
    print(1, 226, wl + 10, wt + 100,
          " You will need this information (saved in webscore.txt):\nScore: %ld\nRows: "
          "%ld\nValidation code: %4.4X%8.8lX\n",
          static_cast<long>(score), static_cast<long>(rows), localkey,
          static_cast<unsigned long>(code));

    char text[256];
    std::snprintf(text, sizeof text,
                  "High Score information.\nEnter this at %s\nScore: %ld\nRows: %ld\n"
                  "Validation code: %4.4X%8.8lX\n",
                  webaddress, static_cast<long>(score), static_cast<long>(rows), localkey,
                  static_cast<unsigned long>(code));
    const bool saved = doswrite("webscore.txt", text, std::strlen(text));

    celebrate();
    MilliDelay(2000);
    flushkey();
    print(1, 229, wl + 60, wt + 175, "Press a key to continue.");
    getscancode();
    return saved;
}

// Adds each player's round to its totals and ends its afflictions; the
// number of players.
int addroundtotals() {
    int filled = 0;
    for (PLAYER *p : person) {
        if (!p) continue;
        filled++;
        p->computer_accuracy = p->accstore;
        p->afflicted = 0;
        p->tscore += getscore(p);
        p->trows += p->rows;
        position(p) = 0;
    }
    return filled;
}

// Enters the round's score of each human who may enter the table, slot by
// slot; true when the table changed.
bool enterscores(HISCORE *entered[4]) {
    bool changed = false;
    for (int slot = 0; slot < 4; slot++) {
        PLAYER *p = person[slot];
        if (!p || p->controltype != control_human || !highscoreson || p->tainted) continue;
        HISCORE *hs = newscore(p->name, getscore(p), static_cast<int16_t>(p->rows));
        if (!hs) continue;
        if (insertscore(&scores, hs) > 100) continue;
        entered[slot] = hs;
        unsaved.push_back({p->name, hs->score, hs->rows});
        changed = true;
    }
    return changed;
}

// Every player gets the place held after all of the round's entries,
// so of two who rank only one can be first; the number who ranked.
// `websaved` turns false when a first place's web score was not saved.
int rankentries(HISCORE *const entered[4], bool &websaved) {
    int ranked = 0;
    for (int slot = 0; slot < 4; slot++) {
        int pos = entered[slot] ? listposition(entered[slot]) : 0;
        if (pos < 1 || pos > 100) continue;
        position(person[slot]) = static_cast<uint8_t>(pos);
        ranked++;
        if (pos == 1 && !slowcomputer && !firstplace(person[slot])) websaved = false;
    }
    return ranked;
}

// Keeps where the round's scores could not be saved, for the high-score
// screen, and tells the host.
void notesave(bool saved) {
    unsavedscores = saved ? "" : doswritefolder();
    if (!saved && scoresnotsaved) scoresnotsaved(unsavedscores.c_str());
}

// The round's winner, its win counted; null when nobody won.
PLAYER *crownvictor() {
    for (PLAYER *p : person) {
        if (p && p->win) {
            p->wins++;
            return p;
        }
    }
    return nullptr;
}

// The round, the victor and each player's scores, rows and wins; the line
// under them.
int drawstandings(int x, int y, const PLAYER *victor) {
    print(1, 226, x, y, "END OF ROUND %d out of %d.", currentround, totalrounds);
    y += 20;
    print(1, 35, x, y, "The victor is: %s", victor ? victor->name : "** Nobody **");
    y += 30;
    print(1, 226, x, y, " PLAYER");
    print(1, 226, x + 150, y, "SCORE (TOTAL)");
    print(1, 226, x + 300, y, "ROWS (TOTAL)");
    print(1, 226, x + 450, y, "TOTAL WINS");
    y += 20;
    for (PLAYER *p : person) {
        if (!p) continue;
        print(1, 210, x + 10, y, "%s", p->name);
        print(1, 210, x + 150, y, "%ld (%ld)", static_cast<long>(getscore(p)),
              static_cast<long>(p->tscore));
        print(1, 210, x + 300, y, "%ld (%ld)", static_cast<long>(p->rows),
              static_cast<long>(p->trows));
        print(1, 210, x + 490, y, "%d", p->wins);
        y += 16;
    }
    return y + 20;
}

// The players who entered the table and their places; the line under them.
int drawranked(int x, int y) {
    print(1, 35, x, y, "PLAYERS WITH HIGH SCORES");
    y += 20;
    for (PLAYER *p : person) {
        if (!p || position(p) < 1 || position(p) > 100) continue;
        print(1, 231, x + 10, y, "%s", p->name);
        print(1, 210, x + 150, y, "(position %d)", position(p));
        y += 16;
    }
    return y + 20;
}

// Waits for the key that goes on ('Q' ends the game); stress mode waits
// for none, and its stop request ends the game.
void nextroundkey(int x, int y) {
    if (stressmode == 0) {
        MilliDelay(500);
        flushkey();
        print(1, 226, x + 130, y,
              "Press virtually any key to continue.\n    ('Q' will end the game.)");
        if (getscancode() == 16) currentround = totalrounds;
    } else {
        flushkey();
        if (stressmode == 2) {
            currentround = totalrounds;
            stressmode = 1;
        }
    }
}

} // namespace

HISCORE *newscore(const char *name, int32_t score, int16_t rows) {
    auto *hs = static_cast<HISCORE *>(farmalloc(sizeof(HISCORE)));
    if (!hs) return nullptr;
    std::size_t length = std::strlen(name);
    hs->name = static_cast<char *>(farmalloc(static_cast<uint32_t>(length + 1)));
    if (!hs->name) {
        farfree(hs);
        return nullptr;
    }
    std::memcpy(hs->name, name, length + 1);
    hs->score = score;
    hs->rows = rows;
    hs->next = nullptr;
    return hs;
}

void freescore(HISCORE *hs) {
    farfree(hs->name);
    farfree(hs);
}

// Each name character times a running counter, summed; mixed with the
// score, the rows and rnum squared; masked and inverted.
uint32_t hihash(const char *name, int32_t score, int32_t rows, uint16_t rnum) {
    uint32_t sum = 0;
    uint32_t counter = 0x1D3;
    if (name)
        for (const char *c = name; *c; c++, counter++) sum += static_cast<uint8_t>(*c) * counter;
    uint32_t h = sum * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(score) * 0x85EBCA77u;
    h += static_cast<uint32_t>(rows) * 0xC2B2AE3Du;
    h ^= static_cast<uint32_t>(rnum) * rnum;
    h ^= h >> 15;
    return ~(h & 0x7FF3FDEFu);
}

int insertscore(HISCORE **head, HISCORE *hs) {
    int pos = 1;
    HISCORE **link = head;
    while (*link && (*link)->score >= hs->score) {
        if (++pos > 100) {
            freescore(hs);
            return 101;
        }
        link = &(*link)->next;
    }
    hs->next = *link;
    *link = hs;
    return pos;
}

HISCORE *readscores() {
    HISCORE *list = nullptr;
    if (FILE *f = dosopen(hiscorefile, "rb")) {
        int n;
        while ((n = std::fgetc(f)) != EOF) {
            char name[256] = {};
            uint32_t score, rows, rnum, check;
            if (std::fread(name, 1, static_cast<std::size_t>(n), f) != static_cast<std::size_t>(n))
                break;
            if (n > 0) name[n - 1] = 0; // its zero byte, in a file the game wrote
            if (!get(f, score, 4) || !get(f, rows, 2) || !get(f, rnum, 2) || !get(f, check, 4))
                break;
            auto r = static_cast<int16_t>(rows);
            if (hihash(name, static_cast<int32_t>(score), r, static_cast<uint16_t>(rnum)) != check)
                continue;
            HISCORE *hs = newscore(name, static_cast<int32_t>(score), r);
            if (!hs) break;
            insertscore(&list, hs);
        }
        std::fclose(f);
    }
    keephundred(list);
    return list ? list : glork();
}

bool writescores(HISCORE *hs) {
    const std::string out = encodescores(hs, drawsalts(hs));
    return doswrite(hiscorefile, out.data(), out.size());
}

// The salts are those a write of the game's own table draws, so a game
// that alone saves into its file writes what that write would.
bool savescores() {
    const std::vector<uint16_t> salts = drawsalts(scores);
    DosLock lock(hiscorefile);
    if (!lock.held()) return false;
    HISCORE *now = readscores();
    for (const ENTERED &e : unsaved)
        if (HISCORE *hs = newscore(e.name.c_str(), e.score, e.rows)) insertscore(&now, hs);
    const std::string out = encodescores(now, salts);
    freelist(now);
    if (!doswrite(hiscorefile, out.data(), out.size())) return false;
    unsaved.clear();
    return true;
}

void resetscores() {
    unsaved.clear();
    unsavedscores.clear();
}

void endround() {
    nosound();
    fademusic();
    int filled = addroundtotals();
    HISCORE *entered[4] = {};
    bool changed = enterscores(entered);
    bool websaved = true;
    int ranked = rankentries(entered, websaved);
    if (changed) notesave(savescores() && websaved);
    PLAYER *victor = crownvictor();

    int lines = 8 + filled + ranked + (changed ? 1 : 0);
    int left = (maxx - 600) / 2, top = (maxy - 20 * lines) / 2;
    drawbox(left, top, left + 600, top + 20 * lines, 5, 104, 0, 6);
    int x = left + 10;
    int y = drawstandings(x, top + 10, victor);
    if (changed) y = drawranked(x, y);
    nextroundkey(x, y);
}
