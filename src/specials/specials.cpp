// Special firing: drawing a special from a player's supply and what each
// of the 22 specials does when it fires.
#include "specials/specials.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/precision.h"
#include "engine/random.h"
#include "engine/render.h"
#include "frontend/config.h"
#include "kit/kit.h"
#include "sfx/sfx.h"
#include "specials/animations.h"

// Draws a special from a supply and carries it out. activatespecial settles whether the firing is
// ordinary or live, then changes a player's fields directly or hands the pit to one of the grid
// animations, which later steps finish. Installing an animation or moving cells runs
// finishanimation first, so one already running is completed before its counters or cells are
// replaced. The values of Special index this table, the supply and the icons in shape from 40 on,
// so all of these must keep the same order.
const char *const specialname[22] = {
    "Speed Up",       "Slow Down",   "Escalator", "The Wall",     "Jumble",       "Crazy Ivan",
    "Switch Screens", "ZAM-O-Matic", "Flip",      "Freeze Dried", "Blindness",    "No More Hints",
    "New background", "Antidote",    "Bridge",    "Transparency", "Clear Screen", "Junk Yard",
    "Zee Virus",      "Psycho",      "Shackle",   "Tower of ZAM",
};

// Holds one pit of cellcount() cells, so that must stay within 250; the copies don't check it.
uint8_t ghold[250];

namespace {

enum Special {
    SPEEDUP = 0,
    SLOWDOWN = 1,
    ESCALATOR = 2,
    THEWALL = 3,
    JUMBLE = 4,
    CRAZYIVAN = 5,
    SWITCHSCREENS = 6,
    ZAMOMATIC = 7,
    FLIP = 8,
    FREEZEDRIED = 9,
    BLINDNESS = 10,
    NOMOREHINTS = 11,
    NEWBACKGROUND = 12,
    ANTEDOTE = 13,
    BRIDGE = 14,
    TRANSPARENCY = 15,
    CLEARSCREEN = 16,
    JUNKYARD = 17,
    ZEEVIRUS = 18,
    PSYCHO = 19,
    SHACKLE = 20,
    TOWEROFZAM = 21,
};

constexpr int supplysize = 60;
constexpr int zamtimer = 285;
constexpr int iconsize = 20;

void sound(int sample, int hz) {
    playeffect(sample, 100, 100, hz);
}

void install(PLAYER *t, GRIDANIMATION a, int data0, int data1 = 0) {
    // The running animation is played out first, since it still reads ganimdata. Slots from 2 on
    // are not set, so callers fill those they need after this call.
    finishanimation(t);
    t->gridanimation = a;
    t->ganimdata[0] = static_cast<int16_t>(data0);
    t->ganimdata[1] = static_cast<int16_t>(data1);
}

void installsweep(PLAYER *t) {
    install(t, freezedrygridanimation, cellcount() - 1);
}

// A lasting affliction: its bit and where its icon stands under the pit.
void afflict(PLAYER *v, uint32_t bit, int special, int iconx) {
    // The accuracy is cut by the factor 0.95 only when the bit is new, so a repeated affliction
    // doesn't add up; Zee Virus never cuts it.
    if (!(v->afflicted & bit) && bit != afflict_zeevirus) {
        v->computer_accuracy = scaleint(v->computer_accuracy, 0.95);
    }
    v->afflicted |= bit;
    blkput(SET, v->gridx + iconx, panely(v) + 150, shape[40 + special]);
}

// The fraction of the firing player's live special still to run; 0 for
// an ordinary firing, which has already used the special up.
double lifeleft(const PLAYER *p) {
    if (p->special_lifetime == 0) return 0.0;
    // With 150 of 600 left the result is 0.25; the cast avoids an integer division.
    return static_cast<double>(p->special_counter) / p->special_lifetime;
}

// A new gravity period: at least one frame, at most what the field holds.
void setperiod(PLAYER *t, double factor) {
    constexpr int most = std::numeric_limits<int16_t>::max();
    int16_t period = most;
    // The product is compared before it is narrowed: 30000 times 1.5 is 45000 and gives 32767
    // instead of overflowing int16_t.
    if (static_cast<long double>(t->countmaster) * factor < most) {
        period = std::max<int16_t>(scaleint(t->countmaster, factor), 1);
    }
    t->countmaster = period;
    t->countrate = period;
    dostats(t);
}

void switchscreens(PLAYER *p, PLAYER *v) {
    finishanimation(p);
    finishanimation(v);
    const int n = cellcount();
    std::copy(p->spot, p->spot + n, ghold);
    std::copy(v->spot, v->spot + n, p->spot);
    std::copy(ghold, ghold + n, v->spot);
    // An ordinary firing has set p's counter to 0, so the victim gets 0 and p takes over what the
    // victim had left.
    std::swap(p->special_counter, v->special_counter);
    installsweep(p);
    installsweep(v);
}

// Turns the victim's stack upside down within its own height; false when
// the pit is empty.
bool flip(PLAYER *v) {
    finishanimation(v);
    const int n = cellcount();
    std::copy(v->spot, v->spot + n, ghold);
    const auto first = std::find_if(ghold, ghold + n, [](uint8_t c) { return c != 0; });
    if (first == ghold + n) return false;
    const int top = static_cast<int>(first - ghold) / grid_width;
    for (int y = top; y < grid_height; y++) {
        // With 20 rows and a top at 15, row 15 goes to 19 and row 19 to 15. Reading from ghold
        // keeps rows from being overwritten before they are copied.
        const int to = grid_height - 1 - (y - top);
        std::copy(ghold + y * grid_width, ghold + (y + 1) * grid_width, v->spot + to * grid_width);
    }
    installsweep(v);
    v->ganimdata[9] = 3;
    return true;
}

void gainantedote(PLAYER *p) {
    p->antedotes++;
    const int k = p->antedotes;
    // The count goes on beyond five, but only the first five get an icon.
    if (k < 6) blkput(SET, p->gridx + 70 + iconsize * k, panely(p) + 90, shape[53]);
}

void startzamomatic(PLAYER *p) {
    for (int j = 0; j < 5; j++) blkput(SET, p->gridx + 92 + 19 * j, panely(p) + 122, shape[47]);
    std::fill(p->timer, p->timer + 5, 0);
    p->timer[0] = zamtimer;
}

// The specials that need no victim.
bool selfonly(int special) {
    return special == SLOWDOWN || special == ANTEDOTE || special == CLEARSCREEN;
}

} // namespace

int pickspecial(uint16_t *sgrid) {
    if (randint(100) < antedote_probability) return ANTEDOTE;
    int j = randint(supplysize);
    int d = randint(supplysize) + 1;
    int steps = 0;
    while (d != 0) {
        j = (j + 1) % supplysize;
        if (sgrid[j] != 0) d--;
        // One stocked slot and d at 60 need at most 3600 steps, so only an empty supply gets here.
        // The caller must catch this -1, because activatespecial would read it as special 1 fired
        // live.
        if (steps++ > 6000) return -1;
    }
    sgrid[j]--;
    return j;
}

void activatespecial(int special, PLAYER *p) {
    if (special < 0) {
        // A negative number is a live special, so -3 fires THEWALL and keeps the counter; anything
        // below -21 becomes 22, which the switch ignores.
        special = special < -21 ? 22 : -special; // out of range stays out of range
    } else {
        p->special_counter = 0;
    }
    // No sweep sample belongs to 10, so p's own sweep after SWITCHSCREENS is silent on the Sound
    // Blaster.
    p->ganimdata[9] = 10;

    PLAYER *v = p->enemy;
    if (!v && !selfonly(special)) return;

    switch (special) {
    case SPEEDUP:
        setperiod(v, 0.6 - 0.4 * lifeleft(p));
        sound(11, 6000);
        break;
    case SLOWDOWN:
        // An ordinary firing lengthens the period 1.5 times, a live one with half its life left 2
        // times.
        setperiod(p, lifeleft(p) + 1.5f);
        sound(21, 2000);
        break;
    case ESCALATOR:
        install(v, staircasegridanimation, 0, 5);
        v->ganimdata[2] = static_cast<int16_t>(randint(2));
        v->ganimdata[9] = 1;
        break;
    case THEWALL:
        install(v, wallgridanimation, grid_height - 1, 5);
        v->ganimdata[9] = 1;
        break;
    case JUMBLE:
        install(v, jumblegridanimation, cellcount() - 1);
        v->ganimdata[9] = 1;
        break;
    case CRAZYIVAN:
        afflict(v, afflict_crazyivan, special, 50);
        sound(12, 100);
        break;
    case SWITCHSCREENS:
        switchscreens(p, v);
        sound(2, 1500);
        break;
    case ZAMOMATIC:
        startzamomatic(p);
        sound(7, 100);
        break;
    case FLIP:
        if (flip(v) && soundtype == sound_blaster) {
            dosound(16, 100, 45);
            dosound(16, 100, 60);
            dosound(16, 100, 95);
        }
        break;
    case FREEZEDRIED:
        afflict(v, afflict_freezedried, special, 70);
        installsweep(v);
        v->ganimdata[9] = 1;
        break;
    case BLINDNESS:
        afflict(v, afflict_blindness, special, 90);
        sound(8, 200);
        break;
    case NOMOREHINTS:
        afflict(v, afflict_nohints, special, 110);
        sound(4, 230);
        break;
    case NEWBACKGROUND:
        v->background = static_cast<int16_t>(randint(numbackgrounds));
        drawgrid(v);
        sound(10, 500);
        break;
    case ANTEDOTE:
        gainantedote(p);
        sound(16, 4000);
        break;
    case BRIDGE:
        install(v, bridgegridanimation, 999, 5);
        v->ganimdata[9] = 1;
        break;
    case TRANSPARENCY:
        afflict(v, afflict_transparency, special, 130);
        installsweep(v);
        v->ganimdata[9] = 2;
        break;
    case CLEARSCREEN:
        install(p, clearscreengridanimation, 15, 3);
        sound(9, 6000);
        break;
    case JUNKYARD:
        install(v, randomizegridanimation, cellcount() - 1, 0);
        v->ganimdata[9] = 1;
        break;
    case ZEEVIRUS:
        afflict(v, afflict_zeevirus, special, 150);
        sound(6, 200);
        break;
    case PSYCHO:
        afflict(v, afflict_psycho, special, 170);
        playeffect(1, 100, 160, 400);
        break;
    case SHACKLE:
        install(v, shacklegridanimation, 0, 5);
        break;
    case TOWEROFZAM:
        // 12 is one past the last pattern row, and -1 asks the first step to empty the pit.
        install(v, towergridanimation, 12, -1);
        break;
    default:
        break;
    }
}
