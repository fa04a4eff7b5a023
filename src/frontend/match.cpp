/*
 * Plays whole games without the menu and gathers their results. parselineup turns a text line-up
 * into slots, and playmatch builds a player for each filled slot, puts them and its own settings
 * into the engine's globals, runs playgame and puts the old values back. In between, collectround
 * hangs on the roundover hook and adds each round to the match. It finds the match and the output
 * stream through globals that are set only while playmatch runs, so matches cannot be nested. For
 * a command-line match, setcommandmatch has to fill the stored match before matchmain plays it.
 */
#include "frontend/match.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "audio/sb.h"
#include "audio/timer.h"
#include "computer/computer.h"
#include "engine/pieces.h"
#include "engine/playgame.h"
#include "engine/random.h"
#include "engine/records.h"
#include "engine/score.h"
#include "frontend/config.h"
#include "frontend/roster.h"
#include "frontend/setup.h"
#include "kit/kit.h"
#include "pc/dos.h"

namespace {

MATCH commandmatch;
int commandrounds;
uint32_t commandseed;

MATCH *current;
std::FILE *output;
uint32_t roundstart;

// An empty slot would come out as "H" too, so callers pass only filled slots. For a computer,
// smarts indexes the table directly and must lie below numlevels.
const char *slotname(const MATCHSLOT &s) {
    static const char *const computers[numlevels] = {"C0", "C1", "C2", "C3", "C4", "C5",
                                                     "C6", "C7", "C8", "C9", "C10"};
    return s.controltype == control_computer ? computers[s.smarts] : "H";
}

// Lets unique_ptr hand players back through farfree, so those already made are also released when
// a later one cannot be allocated.
struct FARFREE {
    void operator()(PLAYER *p) const { farfree(p); }
};
using PLAYERREC = std::unique_ptr<PLAYER, FARFREE>;

// A new player for the slot, named and skilled as the line-up says; null
// when memory runs out.
PLAYERREC lineupplayer(int slot, const MATCHSLOT &s) {
    PLAYERREC p(newplayer(slot));
    if (!p) return p;
    std::snprintf(p->name, sizeof p->name, "%s slot %d", slotname(s), slot + 1);
    p->controltype = s.controltype;
    // A human's smarts is left at 0 by parselineup, so these lookups stay in range for either kind
    // of player.
    p->computer_smarts = s.smarts;
    p->computer_speed = cspeed[s.smarts];
    p->computer_accuracy = caccuracy[s.smarts];
    return p;
}

// One line per player in the line-up.
void printlines(std::FILE *out, const MATCH *m, const MATCHLINE *line) {
    for (int i = 0; i < 4; i++) {
        if (!m->slot[i].controltype) continue;
        std::fprintf(out, "  slot %d %-2s  score %8lld  rows %5lld  wins %d\n", i + 1,
                     slotname(m->slot[i]), static_cast<long long>(line[i].score),
                     static_cast<long long>(line[i].rows), line[i].wins);
    }
}

// Collects the round that just ended, before the next one resets the players.
void collectround() {
    MATCHROUND r{};
    r.victor = -1;
    // Frames are counted from the end of the previous round: ends at 900 and 2100 give the second
    // round 1200.
    r.frames = current_frame - roundstart;
    roundstart = current_frame;
    for (int i = 0; i < 4; i++) {
        PLAYER *p = person[i];
        if (!p) continue;
        // The lowest slot with its win flag set is the victor; if two carry it, only the first is
        // credited.
        if (p->win && r.victor < 0) r.victor = i;
        r.line[i] = {getscore(p), p->rows, 0};
    }
    if (r.victor >= 0) r.line[r.victor].wins = 1;
    // Empty slots add nothing, because r started out all zero.
    for (int i = 0; i < 4; i++) {
        current->totals[i].score += r.line[i].score;
        current->totals[i].rows += r.line[i].rows;
        current->totals[i].wins += r.line[i].wins;
    }
    // Stored before printing, so that size() is already this round's number, counted from 1.
    current->rounds.push_back(r);
    if (!output) return;

    std::fprintf(output, "round %zu: ", current->rounds.size());
    if (r.victor < 0)
        std::fprintf(output, "no victor");
    else
        std::fprintf(output, "victor slot %d (%s)", r.victor + 1,
                     slotname(current->slot[r.victor]));
    std::fprintf(output, ", %u frames\n", r.frames);
    printlines(output, current, r.line);
}

// The level written as the digits s[0..len), without a leading zero;
// -1 when it is not a computer level.
int computerlevel(const char *s, size_t len) {
    // "7" gives 7 and "10" gives 10, while "07", "100" and a bare "C" with no digits are refused.
    if (len < 1 || len > 2 || (len == 2 && s[0] == '0')) return -1;
    int level = 0;
    for (size_t i = 0; i < len; i++) {
        if (s[i] < '0' || s[i] > '9') return -1;
        level = 10 * level + s[i] - '0';
    }
    return level < numlevels ? level : -1;
}

} // namespace

int parselineup(const char *lineup, MATCH *m, char *err, int errsize) {
    *m = MATCH{};
    int slot = 0;
    int players = 0;
    for (const char *s = lineup;; slot++) {
        const char *end = std::strchr(s, ',');
        size_t len = end ? static_cast<size_t>(end - s) : std::strlen(s);
        // Tested before the slot is touched. Even an empty fifth entry fails, so "C9,C5,H,C0,"
        // with its trailing comma is refused.
        if (slot == 4) {
            std::snprintf(err, static_cast<size_t>(errsize), "more than four players in \"%s\"",
                          lineup);
            return 0;
        }
        MATCHSLOT &ms = m->slot[slot];
        int level;
        if (len == 1 && (s[0] == 'H' || s[0] == 'h')) {
            ms.controltype = control_human;
        } else if ((s[0] == 'C' || s[0] == 'c') && (level = computerlevel(s + 1, len - 1)) >= 0) {
            ms.controltype = control_computer;
            ms.smarts = static_cast<int16_t>(level);
        } else if (!(len == 0 || (len == 1 && s[0] == '-'))) {
            std::snprintf(err, static_cast<size_t>(errsize),
                          "bad player \"%.*s\": use C0..C10 for a computer, H for a human, - for "
                          "an empty slot",
                          static_cast<int>(len), s);
            return 0;
        }
        if (ms.controltype) players++;
        if (!end) break;
        s = end + 1;
    }
    // A line-up of nothing but empty slots, such as "" or "-,-", parses but leaves nobody to play.
    if (!players) {
        std::snprintf(err, static_cast<size_t>(errsize), "no players in \"%s\"", lineup);
        return 0;
    }
    return 1;
}

int playmatch(MATCH *m, int rounds, uint32_t seed, std::FILE *out) {
    PLAYER *saved[4];
    std::copy(std::begin(person), std::end(person), saved);
    const int16_t savedstress = stressmode, savedrounds = totalrounds, savedhigh = highscoreson;

    m->rounds.clear();
    std::fill(std::begin(m->totals), std::end(m->totals), MATCHLINE{});
    PLAYERREC players[4];
    for (int i = 0; i < 4; i++) {
        if (!m->slot[i].controltype) continue;
        players[i] = lineupplayer(i, m->slot[i]);
        // The engine's globals have not been changed yet, so nothing needs restoring here; the old
        // results in m are already cleared.
        if (!players[i]) return -1;
    }
    for (int i = 0; i < 4; i++) person[i] = players[i].get();

    // A match starts as a fresh program run would, so a seed names a game.
    seedrandom(seed);
    current_frame = 0;
    resetpieces();
    stressmode = 1;
    highscoreson = 0;
    totalrounds = static_cast<int16_t>(rounds);
    current = m;
    output = out;
    roundstart = current_frame;
    roundover = collectround;

    playgame();

    // The hook goes before or together with current, since collectround uses that pointer without
    // a check.
    roundover = nullptr;
    current = nullptr;
    output = nullptr;
    // The old pointers return before players goes out of scope, so person never keeps a freed
    // record.
    std::copy(std::begin(saved), std::end(saved), person);
    stressmode = savedstress;
    totalrounds = savedrounds;
    highscoreson = savedhigh;

    if (out) {
        std::fprintf(out, "totals after %zu rounds:\n", m->rounds.size());
        printlines(out, m, m->totals);
    }
    return static_cast<int>(m->rounds.size());
}

int setcommandmatch(const char *lineup, int rounds, uint32_t seed, char *err, int errsize) {
    commandrounds = rounds;
    commandseed = seed;
    return parselineup(lineup, &commandmatch, err, errsize);
}

void matchmain() {
    setup();
    // With 0 rounds asked for, totalrounds is read after setup has run and before playmatch
    // overwrites it.
    int played =
        playmatch(&commandmatch, commandrounds ? commandrounds : totalrounds, commandseed, stdout);
    if (soundtype == sound_blaster) SBCleanUp();
    RemoveTimer0();
    restext();
    if (played < 0) {
        std::fprintf(stderr, "tumblox: not enough memory for the players of the match\n");
        dosexit(1);
    }
}
