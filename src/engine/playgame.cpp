/*
 * Takes the program from set-up through the menu to shutdown, and drives a game as a series of
 * rounds. playgame gives computer players their own key codes, then for each round loads a tune,
 * resets the players and calls gamesegment until it returns 0. Keyboard and keys are handed back
 * once all rounds are played. The hooks let a host follow games and rounds without changing this
 * loop.
 */
#include "engine/playgame.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "audio/mod.h"
#include "audio/modkind.h"
#include "audio/s3m.h"
#include "audio/sb.h"
#include "audio/timer.h"
#include "computer/master.h"
#include "engine/gameseg.h"
#include "engine/pieces.h"
#include "engine/random.h"
#include "engine/render.h"
#include "engine/score.h"
#include "frontend/config.h"
#include "frontend/egg.h"
#include "frontend/menu.h"
#include "frontend/roster.h"
#include "frontend/setup.h"
#include "io/frameclock.h"
#include "io/kbd.h"
#include "io/text.h"
#include "pc/dos.h"

int16_t currenttune;
char musictype;
void (*roundover)();
std::function<void()> gamestarts;
std::function<void()> gameends;

void gamemain() {
    setup();
    readplayerconfig();
    if (soundtype == sound_blaster) {
        integritytest = 1;
        GoGadwick();
        integritytest = 0;
    }
    mainmenu();
    gameshutdown();
}

void resetgame() {
    resetrecords();
    resetmaster();
    resetconfig();
    resetmenu();
    resetegg();
    resetkbd();
    resetgamesegment();
    resetpieces();
    resettimer();
    resetframeclock();
}

void gameshutdown() {
    // The sound card is closed down only if it was started; the timer, pictures and players are
    // released in either case.
    if (cardready) {
        MilliDelay(200);
        DropDeadGadwick();
        MilliDelay(200);
        SBCleanUp();
    }
    RemoveTimer0();
    freeplayers();
    freepictures();
    sound(10000);
    nosound();
    restext();
    cprintf("Thanks for playing Gadwick's Tumblox!\n");
    gotoxy(1, 10);
    if (randint(22) == 1)
        cprintf("Remember:  ZAM is not just a word, it's an acronym.\n\n");
    else
        cprintf("Remember:  ZAM is not just a word, it's a way of life.\n\n");
}

namespace {

void tuneerror(const MUSIC *t, const char *kind, const char *err) {
    drawbox(100, 100, 700, 300, 5, 104, 12, 18);
    print(SET, 0, 110, 120, "Error with tune: %s", t->name ? t->name : "");
    print(SET, 0, 110, 140, "%s error: %s", kind, err);
    print(SET, 0, 110, 160, "Press any key to try another tune...");
    // Stress mode runs unattended, so it waits three seconds instead of for a key.
    if (stressmode) {
        MilliDelay(3000);
    } else {
        flushkey();
        getkey();
    }
}

// Loads one song of either kind and starts it looping; false when it fails.
template <class Song>
bool startsong(const MUSIC *t, Song *(*load)(const char *, char *), Song *&song, int16_t &volume,
               void (*command)(int), const char *kind) {
    char err[255] = "";
    song = load(t->name, err);
    if (!song) {
        tuneerror(t, kind, err);
        return false;
    }
    song->repeatmusic = -1;
    // The volume is set before the start command, so with music switched off the song starts
    // silent.
    volume = musicon ? musicvolume : 0;
    command(0);
    return true;
}

// The kind of a tune by the signature in its file; the configuration's
// line names it only for a file with neither (an old 15-sample MOD).
char tunetype(const MUSIC *t) {
    switch (modulekind(t->name)) {
    case modkind_mod:
        return 'O';
    case modkind_s3m:
        return 'S';
    default:
        return t->type;
    }
}

// Starts the next tune of the playlist that loads, trying at most five.
void loadtune() {
    int tries = 5;
    while (soundtype == sound_blaster && numtunes > 0 && tries) {
        // Advances before loading, so each round moves on to another tune and a failed one is not
        // tried again at once. The list wraps, so a short playlist may meet the same tune twice
        // within the five tries.
        currenttune = static_cast<int16_t>((currenttune + 1) % numtunes);
        const MUSIC *t = &tune[currenttune];
        musictype = tunetype(t);
        if (musictype == 'O' && startsong(t, LoadMod, mod_data, mod_volume, ModCommand, "MOD"))
            return;
        if (musictype == 'S' && startsong(t, LoadS3M, s3m_data, s3m_volume, S3MCommand, "S3M"))
            return;
        tries--;
    }
}

void hushspeaker() {
    if (soundtype == sound_speaker) nosound();
}

} // namespace

// The codes run on from one computer player to the next, so no two share a counter in charbuffer.
// Must be paired with restorecomputerkeys: a second swap in a row would overwrite the parked keys
// with the codes.
void swapcomputerkeys() {
    int k = 120;
    for (PLAYER *p : person) {
        if (!p || p->controltype != control_computer) continue;
        for (int j = 0; j < numactions; j++) {
            p->storekey[j] = p->pkey[j];
            p->pkey[j] = static_cast<int16_t>(k++);
        }
    }
}

void restorecomputerkeys() {
    for (PLAYER *p : person)
        if (p && p->controltype == control_computer)
            std::copy(p->storekey, p->storekey + numactions, p->pkey);
}

void playgame() {
    int players = 0;
    for (PLAYER *p : person) {
        if (!p) continue;
        p->wins = 0;
        p->tscore = 0;
        p->trows = 0;
        players++;
    }
    // Returns before keys or keyboard are touched, so there is nothing to undo.
    if (!players) {
        print(SET, 30, 200, 500, "You need to set up at least one player.");
        getch();
        return;
    }
    // Runs before the swap, and gameends after the restore, so both hooks see the players' own
    // keys.
    if (gamestarts) gamestarts();
    swapcomputerkeys();
    startkeyboard();
    // Only a starting point: loadtune steps on by one before it plays anything.
    currenttune = static_cast<int16_t>(randint(numtunes));
    for (currentround = 1; currentround <= totalrounds; currentround++) {
        loadtune();
        startround();
        int alive;
        do {
            // A paused frame returns 1, so a pause does not end the round.
            alive = gamesegment();
            hushspeaker();
        } while (alive);
        hushspeaker();
        // Must come before the next startround, which clears rows, score and the win mark.
        if (roundover) roundover();
    }
    stopkeyboard();
    restorecomputerkeys();
    if (gameends) gameends();
}

// Each player's first victim is the next occupied slot after its own; a
// player alone gets itself, which the game segment turns into nobody.
void startround() {
    for (int i = 0; i < 4; i++) {
        PLAYER *p = person[i];
        if (!p) continue;
        playerinit(p);
        // playerinit has just cleared the victim, so the search runs until it meets an occupied
        // slot. With players in 0 and 2, player 0 gets 2 and player 2 wraps round to 0. It stops
        // at the player's own slot at the latest.
        for (int j = i; !p->enemy;) {
            j = (j + 1) % 4;
            p->enemy = person[j];
        }
    }
    prepgrids();
    if (stressmode)
        print(SET, 215, 20, maxy - 16, "R: %d (%lukb free)", currentround,
              static_cast<unsigned long>(farcoreleft() / 1000));
    // Presses left from the last round, Esc among them, would otherwise act on the first frame of
    // this one.
    std::fill(std::begin(charbuffer), std::end(charbuffer), 0);
}

// Resets what belongs to a round and leaves the totals over rounds, such as wins and tscore, to
// playgame.
void playerinit(PLAYER *p) {
    std::memset(p->spot, 0, sizeof p->spot);
    std::copy(std::begin(specialgrid), std::end(specialgrid), p->specialgrid);
    // Both pieces empty makes the first turn deal the active piece and the preview.
    p->active.type = 255;
    p->buffer.type = 255;
    p->countmaster = p->countrate = startspeed;
    p->alive = 1;
    p->win = 0;
    p->gridanimation = nullptr;
    p->enemy = nullptr;
    p->rows = 0;
    setscore(p, 0);
    p->lastscore = 0;
    p->tainted = 0;
    p->background = static_cast<int16_t>(randint(numbackgrounds));
    p->afflicted = 0;
    p->antedotes = 0;
    // Kept so that useantedote can put the accuracy back.
    p->accstore = p->computer_accuracy;
    std::fill(std::begin(p->timer), std::end(p->timer), 0);
    p->computer_counter = 0;
    if (p->controltype == control_computer) {
        // Any value but 0 starts the key clock; human players keep 0 and the clock skips them.
        p->computer_counter = -1;
        // Smarter computer players get specials that live shorter and come sooner.
        int f = std::max(1, 19 - 2 * p->computer_smarts); // Master's as level 9's
        // Scales by f tenths: smarts 4 gives f = 11 and turns 300 into 330, while smarts 9 gives f
        // = 1 and 30. At 10 the formula would reach -1, so it is held at 1.
        auto tenths = [f](int v) { return static_cast<int>(static_cast<int16_t>(f * v) / 10.0); };
        p->special_lifetime = static_cast<uint16_t>(tenths(special_lifetime));
        p->special_probability = static_cast<int16_t>(tenths(maxtime_to_special));
    }
}
