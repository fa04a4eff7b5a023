/*
 * Runs one frame of the game for the four player slots. Scan codes become press counters in
 * charbuffer, which human keys and the computer's key clock both feed, so one routine moves the
 * piece for either kind of player. Each live player's turn deals a piece if it has none, applies
 * timers and gravity, then lets the computer think, presses its keys and serves one waiting
 * control. A piece that locks ends that turn early, after rows and score are settled. Victims are
 * put in order before the turns, because specials and row clears reach other players through the
 * enemy pointer.
 */
#include "engine/gameseg.h"

#include <algorithm>
#include <cstring>

#include "audio/mod.h"
#include "audio/s3m.h"
#include "computer/computer.h"
#include "engine/pieces.h"
#include "engine/precision.h"
#include "engine/random.h"
#include "engine/render.h"
#include "engine/score.h"
#include "frontend/config.h"
#include "frontend/hiscore.h"
#include "io/frameclock.h"
#include "io/kbd.h"
#include "io/text.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "sfx/sfx.h"
#include "specials/animations.h"
#include "specials/specials.h"

uint8_t charbuffer[256];
// The single colour that a pause fades the whole palette to, and that unpausing fades back from.
RGB fogpal[256];

namespace {

int16_t paused;

// Scan codes the game segment serves itself.
constexpr int key_esc = 1;
constexpr int key_one = 2;
constexpr int key_f1 = 59;
constexpr int key_f2 = 60;
constexpr int key_f3 = 61;
constexpr int key_f4 = 62;
constexpr int key_f5 = 63;

// A key code outside the table has no counter and is never pressed.
bool iskey(int code) {
    return code >= 0 && code < 256;
}

// One more press; a counter that is full stays full.
void press(int code) {
    // Without the stop at 255 the byte would wrap to 0 and lose every waiting press.
    if (iskey(code) && charbuffer[code] < 255) charbuffer[code]++;
}

// Takes one press off; false when none was waiting.
bool takepress(int code) {
    if (!iskey(code) || !charbuffer[code]) return false;
    charbuffer[code]--;
    return true;
}

void toggle(int16_t &flag) {
    flag = !flag;
}

void finishall() {
    for (PLAYER *p : person)
        if (p) finishanimation(p);
}

void drawactive(PLAYER *p) {
    drawpiece(&p->active, p->gridx + p->px * p->bw, p->gridy + p->py * p->bh, p->bw, p->bh,
              p->gridy);
}

// Takes the piece and cell as arguments because keys() must erase the old copy at its old cell
// after the active piece has already moved.
void erasepieceat(PLAYER *p, PIECE *piece, int px, int py) {
    erasepiece(piece, p->gridx + px * p->bw, p->gridy + py * p->bh, px, py, p->bw, p->bh, p->gridy,
               -p->background - 1);
}

void unpause() {
    paused = 0;
    if (soundtype == sound_blaster) dosound(8, 100, 40);
    palchgauto(fogpal, palette, 0, 255, 10);
}

// Only sets the flag and starts the fade; gamesegment then returns before any player's turn while
// the flag stands.
void dopause() {
    paused = 1;
    int r = randint(64), g = randint(64), b = randint(64);
    for (RGB &c : fogpal) setcol(&c, r, g, b);
    if (soundtype == sound_blaster) dosound(1, 60, 60);
    palchgauto(palette, fogpal, 0, 255, 10);
}

// A victim that is gone or is the player itself is replaced by the live
// opponent in the highest slot, or by nobody.
void victimpass() {
    for (PLAYER *p : person) {
        if (!p || !p->alive) continue;
        if (p->enemy == p || (p->enemy && !p->enemy->alive)) {
            for (PLAYER *q : person)
                if (q && q->alive && q != p) p->enemy = q;
            if (p->enemy == p) p->enemy = nullptr;
            dostats(p);
        }
    }
}

// Under the zeevirus affliction pickpiece is bypassed, so last_pick keeps the piece drawn before
// it.
void dealbuffer(PLAYER *p, int slot) {
    if (p->afflicted & afflict_zeevirus)
        generatepiece(&p->buffer, static_cast<uint8_t>(2 + randint(2)));
    else
        generatepiece(&p->buffer, static_cast<uint8_t>(pickpiece(slot)));
}

// Takes the player out of play but leaves the fade running, since gamesegment still steps the
// animation of dead players. Whoever was aiming at this player inherits its victim. With two
// players left that is the survivor itself, and victimpass turns it into nobody on the next frame.
void topout(PLAYER *p) {
    finishanimation(p);
    p->ganimdata[0] = 0;
    p->ganimdata[9] = 5000;
    p->gridanimation = fadegridanimation;
    p->alive = 0;
    for (PLAYER *q : person) {
        if (q && q->enemy == p) {
            q->enemy = p->enemy;
            dostats(q);
        }
    }
    p->enemy = nullptr;
}

// Brings the next piece into the pit; false when it has no room and the
// player is out.
bool newpiece(PLAYER *p, int slot) {
    // Type 255 means empty. Both pieces are empty at the start of a round, so the first call deals
    // twice: once for the piece in play and once for the preview.
    if (p->buffer.type == 255) dealbuffer(p, slot);
    copypiece(&p->active, &p->buffer);
    int nexty = panely(p) + 43;
    // The old preview is erased before dealbuffer overwrites the shape needed to erase it.
    erasepiece(&p->buffer, p->gridx + 4, nexty, 0, 0, p->bw, p->bh, p->gridy, 0);
    dealbuffer(p, slot);
    if (!(p->afflicted & afflict_nohints))
        drawpiece(&p->buffer, p->gridx + 4, nexty, p->bw, p->bh, p->gridy);
    p->count = p->countmaster;
    p->px = static_cast<int16_t>(randint(4) + 1);
    // The piece starts above the pit; collisioncheck ignores filled cells above row 0, so only the
    // part already inside can top the player out.
    p->py = -2;
    drawactive(p);
    // Marks a piece that was not dropped: with the start below the floor, lockandscore finds a
    // drop distance of 0.
    p->fallstart = grid_height;
    if (collisioncheck(p->px, p->py, &p->active, p->spot)) {
        topout(p);
        return false;
    }
    p->brain.phase = 0;
    return true;
}

// Takes 2 off the timer every 15th frame, so a value of 30 lasts 15 steps, or 225 frames. While it
// is above zero, rows this player clears also set off an animation on the victim.
void zamtimerstep(PLAYER *p) {
    if (!p->timer[0] || current_frame % 15) return;
    p->timer[0] = static_cast<int16_t>(std::max(0, p->timer[0] - 2));
    int x = p->gridx + p->timer[0] / 3 + 92;
    drwline(SET, 0, x, panely(p) + 122, x, panely(p) + 140);
}

// Turns the first special found, reading rows from the top, back into an ordinary block. Cells of
// 40 and up are specials; if it was cleared in the meantime nothing changes.
void expirespecial(PLAYER *p) {
    int cells = cellcount();
    for (int c = 0; c < cells; c++) {
        if (p->spot[c] >= 40) {
            p->spot[c] = static_cast<uint8_t>(randint(7) + 1);
            drawblock(c % grid_width, c / grid_width, p);
            return;
        }
    }
}

// Puts a special on the n-th occupied cell after the top-left one.
void seedspecial(PLAYER *p) {
    // Set before the pick, so even when pickspecial returns -1 a full lifetime passes before the
    // next attempt.
    p->special_counter = p->special_lifetime;
    int cells = cellcount();
    int n = randint(cells - 1) + 1;
    int c = 0;
    // The walk wraps round the pit, so n may exceed the number of filled cells: with 3 filled and
    // n = 5 it stops on the second. An empty pit would loop forever, which is why specialstep asks
    // gridhaspieces first.
    while (n) {
        c = (c + 1) % cells;
        if (p->spot[c]) n--;
    }
    int k = pickspecial(p->specialgrid);
    if (k == -1) return;
    p->spot[c] = static_cast<uint8_t>(40 + k);
    drawblock(c % grid_width, c / grid_width, p);
}

// Alternates between two countdowns. While special_counter runs, no new special is seeded; when it
// reaches 0 the old one expires. Then special_probability counts frames until the next seeding,
// and a fresh random wait is drawn even if the pit is empty.
void specialstep(PLAYER *p) {
    if (p->special_counter) {
        if (--p->special_counter == 0) expirespecial(p);
        return;
    }
    if (p->special_probability-- != 0) return;
    p->special_probability = static_cast<int16_t>(randint(maxtime_to_special) + 1);
    if (gridhaspieces(p)) seedspecial(p);
}

// Only the picture goes; the piece keeps falling and colliding as before.
void flicker(PLAYER *p) {
    if ((p->afflicted & afflict_blindness) && p->active.visible && randint(100) < 60)
        erasepieceat(p, &p->active, p->px, p->py);
}

// Settles a locked piece. condensegrid comes first because the row count decides the four-row
// special, the attack on the victim and the score.
void lockandscore(PLAYER *p) {
    int numrows = condensegrid(p);
    if (numrows == 4) {
        activatespecial(-tetrisspecial, p);
        playeffect(5, 120, 100, 4500);
    }
    PLAYER *victim = p->enemy;
    if (numrows > 0 && p->timer[0] && victim) {
        // The victim's running animation is ended first, since ganimdata is shared by whichever
        // animation is current.
        finishanimation(victim);
        victim->ganimdata[0] = static_cast<int16_t>(numrows);
        victim->ganimdata[1] = 20;
        victim->gridanimation = zamomaticgridanimation;
    }
    if (numrows > 0 && p->controltype == control_computer && p->computer_justhosed == 1)
        p->computer_justhosed = 2;
    // Undoes the rate of 1 that a drop sets, so the next piece falls at normal speed.
    p->countrate = p->countmaster;
    // A piece dropped from row 3 that locks at row 15 has d = 12 and earns 13 * 13 = 169, plus
    // 4000 if it cleared two rows. Without a drop the second part is 1.
    int d = std::max(0, p->py - p->fallstart);
    addtoscore(p, numrows * numrows * 1000 + (d + 1) * (d + 1));
    p->rows += numrows;
    dostats(p);
}

// One gravity step; true when the piece locked.
bool gravity(PLAYER *p, int slot) {
    erasepieceat(p, &p->active, p->px, p->py);
    p->py++;
    bool locked = collisioncheck(p->px, p->py, &p->active, p->spot);
    if (locked) {
        p->py--;
        setanddrawpiece(&p->active, p);
        sticksound(slot);
        p->active.type = 255;
        if (p->afflicted & afflict_psycho)
            drwfillbox(XOR, randint(256), p->gridx, p->gridy, p->gridx + grid_width * p->bw,
                       p->gridy + grid_height * p->bh);
    } else {
        drawactive(p);
    }
    p->count = p->countrate;
    return locked;
}

// The delay between rows shrinks by the speedup factor but not below 2 frames. countrate is only
// ever lowered here, so a drop in progress keeps its rate of 1.
void speedupstep(PLAYER *p) {
    if (frames_per_speedup <= 0 || current_frame % frames_per_speedup) return;
    p->countmaster = std::max<int16_t>(2, scaleint(p->countmaster, speedup));
    if (p->countrate > p->countmaster) p->countrate = p->countmaster;
}

// The computer player's key clock: at most one press per period, plus
// the antidote when it is afflicted.
void keyclock(PLAYER *p) {
    if (!p->computer_counter) return;
    p->computer_counter--;
    int period = keyperiod(p);
    if (!period || p->computer_counter % period) return;
    if (p->afflicted && p->antedotes) press(p->pkey[act_antedote]);
    if (p->computer_rotations) {
        press(p->pkey[act_rotateleft]);
        p->computer_rotations--;
    } else if (p->px > p->computer_translation) {
        press(p->pkey[act_left]);
    } else if (p->px < p->computer_translation) {
        press(p->pkey[act_right]);
    } else if (p->computer_droptime) {
        if (!p->computer_inposition) p->computer_inposition = 1;
        if (--p->computer_droptime == 0) press(p->pkey[act_drop]);
    }
}

// Crazy Ivan: one waiting press a frame turns into its mirror.
void crosscontrols(PLAYER *p) {
    static constexpr int mirror[4][2] = {{act_left, act_right},
                                         {act_right, act_left},
                                         {act_rotateright, act_rotateleft},
                                         {act_rotateleft, act_rotateright}};
    for (const auto &m : mirror) {
        if (takepress(p->pkey[m[0]])) {
            press(p->pkey[m[1]]);
            // Stopping after one swap matters: going on, a left just turned into a right would
            // match the next entry and turn back.
            return;
        }
    }
}

int slotof(PLAYER *p) {
    for (int j = 0; j < 4; j++)
        if (person[j] == p) return j;
    return -1;
}

// Next live player after the current victim in slot order; reaching the
// player's own slot means no victim.
void changevictim(PLAYER *p) {
    int j = slotof(p->enemy ? p->enemy : p);
    if (j < 0) j = slotof(p);
    do {
        j = (j + 1) % 4;
    } while (!person[j] || !person[j]->alive);
    p->enemy = person[j] == p ? nullptr : person[j];
}

void useantedote(PLAYER *p) {
    if (!p->antedotes) return;
    finishanimation(p);
    p->antedotes--;
    int y = panely(p);
    if (p->antedotes < 5)
        drwfillbox(SET, bgcolor, p->gridx + p->antedotes * 20 + 90, y + 90,
                   p->gridx + p->antedotes * 20 + 109, y + 109);
    // Puts back the accuracy saved by playerinit at the start of the round.
    p->computer_accuracy = p->accstore;
    p->afflicted = 0;
    p->ganimdata[0] = static_cast<int16_t>(cellcount() - 1);
    p->gridanimation = antedotegridanimation;
    drwfillbox(SET, bgcolor, p->gridx + 50, y + 150, p->gridx + 193, y + 170);
    playeffect(0, 100, 100, 8000);
}

// Serves the first waiting control of the player; false when none moved
// the piece.
bool serveonekey(PLAYER *p) {
    int action = 0;
    while (action < numactions && !takepress(p->pkey[action])) action++;
    switch (action) {
    case act_left:
        p->px--;
        return true;
    case act_right:
        p->px++;
        return true;
    case act_down:
        p->py++;
        return true;
    case act_drop:
        // With both counters at 1, gravity acts on each following turn, one row a frame, until the
        // piece locks. fallstart records the row for the drop bonus.
        p->countrate = 1;
        p->count = 1;
        p->fallstart = p->py;
        return true;
    case act_rotateleft:
        rotatepieceleft(&p->active);
        return true;
    case act_rotateright:
        rotatepieceright(&p->active);
        return true;
    case act_victim:
        changevictim(p);
        dostats(p);
        return true;
    case act_antedote:
        useantedote(p);
        return false;
    default:
        return false;
    }
}

// Tries the move on the real piece and keeps a copy to return to. The screen is touched only when
// the move fits.
void keys(PLAYER *p) {
    PIECE saved;
    copypiece(&saved, &p->active);
    int16_t sx = p->px, sy = p->py;
    if ((p->afflicted & afflict_crazyivan) && p->controltype != control_computer) crosscontrols(p);
    if (!serveonekey(p)) return;
    if (!collisioncheck(p->px, p->py, &p->active, p->spot)) {
        erasepieceat(p, &saved, sx, sy);
        drawactive(p);
    } else {
        copypiece(&p->active, &saved);
        p->px = sx;
        p->py = sy;
        // A blocked computer player accepts its present column as the target, so the key clock
        // goes on to the drop instead of pressing against the wall.
        p->computer_translation = sx;
    }
}

// The order matters: gravity may lock the piece, and the return then keeps the computer and the
// keys from acting on a piece that is gone. The next piece arrives on the following turn.
void playerturn(PLAYER *p, int slot) {
    if (p->active.type == 255 && !newpiece(p, slot)) return;
    zamtimerstep(p);
    specialstep(p);
    p->count--;
    flicker(p);
    if (p->count == 0 && gravity(p, slot)) {
        lockandscore(p);
        return;
    }
    speedupstep(p);
    if (p->gridanimation) p->gridanimation(p);
    if (p->controltype == control_computer) cogitate(p);
    keyclock(p);
    keys(p);
}

// F1 pause, F2 music, F3 effects, F4 turbo.
void functionkeys() {
    if (takepress(key_f1)) {
        if (paused)
            unpause();
        else
            dopause();
    }
    if (takepress(key_f2)) toggle(musicon);
    if (takepress(key_f3)) toggle(soundon);
    if (takepress(key_f4)) toggle(turbo);
}

} // namespace

// A speed of 50 gives a press every 12 frames; speeds above 600 would divide to 0 and are held at
// 1.
int keyperiod(const PLAYER *p) {
    return p->computer_speed > 0 ? std::max(1, 600 / p->computer_speed) : 0;
}

int gamesegment() {
    // Set anew on every frame, so switching the music with F2 is heard from the next frame on.
    mod_volume = s3m_volume = musicon ? musicvolume : 0;
    current_frame++;
    while (scankeyhit()) press(getscancode());

    if (charbuffer[key_esc]) {
        // Leaving a paused round must clear the flag and restore the palette, or the next round
        // would start paused.
        if (paused) unpause();
        turbo = 0;
        takepress(key_esc);
        finishall();
        endround();
        return 0;
    }
    // Served before the pause test, otherwise F1 could not end a pause.
    functionkeys();
    if (paused) {
        pc::idle(); // time passes while the game waits: keys still come in
        return 1;
    }

    victimpass();
    int pcount = 0;
    for (int i = 0; i < 4; i++) {
        PLAYER *p = person[i];
        if (!p) continue;
        if (!p->alive) {
            if (p->gridanimation) p->gridanimation(p);
            continue;
        }
        // Counted before the turn, so a player topping out now still counts and the round ends one
        // frame later.
        pcount++;
        playerturn(p, i);
    }

    if (stressmode && charbuffer[key_one]) {
        charbuffer[key_one] = 0;
        pcount = 0;
        stressmode = 2;
    }
    if (snapshotmode && charbuffer[key_f5]) {
        charbuffer[key_f5] = 0;
        disable();
        pcxmake(0, 0, maxx, maxy, "zampic.pcx");
        enable();
    }
    // The last player standing is marked the winner but plays on until it tops out too. If the
    // last two go out in the same frame, the count falls from 2 to 0 and nobody wins.
    if (pcount == 1) {
        for (PLAYER *p : person) {
            if (p && p->alive) {
                p->win = 1;
                break;
            }
        }
    }
    if (pcount == 0) {
        finishall();
        endround();
        turbo = 0;
    }
    // Stress mode skips the wait and runs as fast as the machine allows.
    if (!stressmode) framewait();
    return pcount;
}

void resetgamesegment() {
    paused = 0;
    std::memset(charbuffer, 0, sizeof charbuffer);
}
