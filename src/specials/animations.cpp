// Grid animations. Each call does one small step; the last step clears
// p->gridanimation. Every animation checks its own counters so that any
// contents of ganimdata end it in a bounded number of calls and no cell
// outside the pit is touched.
#include "specials/animations.h"

#include <algorithm>

#include "engine/random.h"
#include "engine/render.h"
#include "frontend/config.h"
#include "kit/kit.h"
#include "sfx/sfx.h"

// Reshapes or redraws a player's pit in small steps. The caller fills p->ganimdata and points
// p->gridanimation at a step function, which moves the counters on and works on p->spot and the
// screen. Slot 0 usually holds the next row or cell, slot 1 the delay that due() counts, and slot
// 9 selects or shapes the sound. finishanimation repeats the step until end() has cleared the
// pointer, so a step function without a path to end() would hang it.
const char shackledata[12][11] = {
    "0002222000", "0221111220", "2112222112", "2120000212", "1200000021", "1200000021",
    "1200000021", "1200000021", "2120000212", "2112222112", "0221111220", "0002222000",
};

const char towerdata[12][11] = {
    "0110110110", "0111111110", "0111111110", "0011011100", "0011011100", "0011110100",
    "0011110100", "0010111100", "0010111100", "0011101100", "0011101100", "0011111100",
};

namespace {

constexpr int patternrows = 12;
constexpr int patterncolumns = 10;

// Nothing is checked here, so callers keep x and y inside the pit. With a grid_width of 10, cell
// (3, 2) is spot[23].
uint8_t &cell(PLAYER *p, int x, int y) {
    return p->spot[y * grid_width + x];
}

void end(PLAYER *p) {
    p->gridanimation = nullptr;
}

int randomblock() {
    return randint(7) + 1;
}

// Draws cell (x, y) from its value: a block, or the background tile.
void showcell(PLAYER *p, int x, int y) {
    if (cell(p, x, y)) {
        drawblock(x, y, p);
    } else {
        eraseblock(x, y, p);
    }
}

void setcell(PLAYER *p, int x, int y, int value) {
    cell(p, x, y) = static_cast<uint8_t>(value);
    showcell(p, x, y);
}

// Fills row y with random blocks, leaving one random column empty.
void junkrow(PLAYER *p, int y) {
    const int gap = randint(grid_width);
    for (int x = 0; x < grid_width; x++) cell(p, x, y) = x == gap ? 0 : randomblock();
}

void drawrow(PLAYER *p, int y) {
    for (int x = 0; x < grid_width; x++) showcell(p, x, y);
}

// The topmost row holding a block, or grid_height when the pit is empty.
int toprow(const PLAYER *p) {
    const int n = cellcount();
    for (int i = 0; i < n; i++) {
        if (p->spot[i]) return i / grid_width;
    }
    return grid_height;
}

// Step timing: counts ganimdata[1] down on every call; true when it runs
// out, and then reloads it with `every`.
bool due(PLAYER *p, int every) {
    // A start value of 5 gives four false calls, then a true one. Zero or less is due at once.
    if (--p->ganimdata[1] > 0) return false;
    p->ganimdata[1] = static_cast<int16_t>(every);
    return true;
}

// A cell cursor in ganimdata[0] walking down from the last cell; one past
// the pit is pulled back to the last cell.
int cursor(PLAYER *p) {
    const int last = cellcount() - 1;
    // A negative cursor is returned as it is; callers take it as the end of the walk.
    if (p->ganimdata[0] > last) p->ganimdata[0] = static_cast<int16_t>(last);
    return p->ganimdata[0];
}

// Pit row of pattern row r, or -1 when the pit is too short for it.
int patternrow(int r) {
    // The pattern stands on the floor: in a pit of 20 rows, pattern rows 0 to 11 land on 8 to 19.
    const int y = grid_height - patternrows + r;
    return y >= 0 ? y : -1;
}

int patternwidth() {
    return std::min<int>(grid_width, patterncolumns);
}

} // namespace

// d[0] is the number n of rows to mark, d[1] to d[n] are the rows, and state and sweep follow
// them. Two sprites per row close in from the sides to the middle; the next call redraws the pit.
// p->spot isn't changed.
void standardgridanimation(PLAYER *p) {
    int16_t *d = p->ganimdata;
    const int n = d[0];
    if (n < 1 || n > 7) {
        drawgrid(p);
        end(p);
        return;
    }
    int16_t &state = d[n + 1];
    int16_t &sweep = d[n + 2];
    const int width = grid_width * p->bw;

    if (soundtype == sound_speaker) {
        if (d[9] > 0) {
            d[9]--;
            pcsound(d[9] * 500 + 4000);
        }
    } else if (soundtype == sound_blaster && state != 0 && (sweep & 1) && sweep > 0 &&
               sweep < 100) {
        // sweep runs -7, -4, -1, 2, 5, 8, 11, so the odd test takes every second step, with pitch
        // 130 at 5 and 166 at 11.
        dosound(13, 80, sweep * 6 + 100);
    }

    if (state == 0) {
        sweep = -7;
        state = 1;
    }
    if (state == 1) {
        for (int k = 1; k <= n; k++) {
            const int y = p->gridy + d[k] * p->bh;
            setview(p->gridx, 0, p->gridx + width / 2 + 1, maxy);
            spriteput(SET, 255, p->gridx + sweep, y, shape[201]);
            setview(p->gridx + width / 2 + 1, 0, p->gridx + width, maxy);
            spriteput(SET, 255, p->gridx + width - sweep - 16, y, shape[200]);
        }
        // The loop narrowed the view to one half of the pit for each sprite, so the full screen
        // must be restored.
        setview(0, 0, maxx, maxy);
        sweep = static_cast<int16_t>(sweep + 3);
        // In a pit 200 pixels wide, 36 steps bring sweep from -7 to 101, past the middle at 100.
        if (sweep > width / 2) state = 2;
        return;
    }
    drawgrid(p);
    end(p);
}

// Lays one block and a hole beside it per due call, one row higher each time. A non-zero d[2]
// climbs to the right, zero to the left. A pit lower than it is wide ends the stairs early.
void staircasegridanimation(PLAYER *p) {
    if (!due(p, 5)) return;
    int16_t *d = p->ganimdata;
    const int k = d[0];
    const int y = grid_height - 1 - k;
    if (k < 0 || k >= grid_width || y < 0) {
        end(p);
        return;
    }
    if (d[9] == 1) playeffect(15, 100, k * 12 + 80, k * 100 + 1000);
    if (d[2] != 0) {
        setcell(p, k, y, randomblock());
        if (k < grid_width - 1) setcell(p, k + 1, y, 0);
    } else {
        const int x = grid_width - 1 - k;
        setcell(p, x, y, randomblock());
        if (x > 0) setcell(p, x - 1, y, 0);
    }
    d[0] = static_cast<int16_t>(k + 1);
    if (d[0] >= grid_width) end(p);
}

void wallgridanimation(PLAYER *p) {
    if (!due(p, 5)) return;
    int16_t *d = p->ganimdata;
    const int r = d[0];
    if (r < 0 || r >= grid_height) {
        end(p);
        return;
    }
    if (d[9] == 1) playeffect(14, 100, 100, 150);
    junkrow(p, r);
    drawrow(p, r);
    d[0] = static_cast<int16_t>(r - 1);
    // With 20 rows and a start on row 19, rows 19 to 11 are filled and the rest is kept.
    if (d[0] <= grid_height / 2) end(p);
}

void jumblegridanimation(PLAYER *p) {
    int16_t *d = p->ganimdata;
    const int n = cellcount();
    int i = cursor(p);
    while (i > 0 && p->spot[i]) i--;
    if (i < 0) {
        d[0] = static_cast<int16_t>(i);
        end(p);
        return;
    }
    d[0] = static_cast<int16_t>(i - 1);

    int choices[5];
    int count = 0;
    if (i + 1 < n && p->spot[i + 1]) choices[count++] = i + 1;
    if (i - 1 > 0 && p->spot[i - 1]) choices[count++] = i - 1;
    if (i + grid_width < n && p->spot[i + grid_width]) choices[count++] = i + grid_width;
    if (i - grid_width > 0 && p->spot[i - grid_width]) choices[count++] = i - grid_width;
    // Two filled neighbours make count 3. This entry also keeps count above 0 when there are none.
    choices[count++] = -1; // stay empty
    const int s = choices[randint(count)];

    if (s >= 0) {
        p->spot[i] = p->spot[s];
        p->spot[s] = 0;
        drawblock(i % grid_width, i / grid_width, p);
        eraseblock(s % grid_width, s / grid_width, p);
    }
    if (p->spot[i] && d[9] == 1) {
        if (soundtype == sound_speaker) {
            pcsound(2000 + randint(1000));
        } else if (soundtype == sound_blaster && i % 3 == 0) {
            dosound(17, 100, 75 + randint(50));
        }
    }
}

// Redraws three cells a call from the last to the first, without changing p->spot. On the Sound
// Blaster a d[9] of 1 or 2 selects a sample and other values are silent.
void freezedrygridanimation(PLAYER *p) {
    int16_t *d = p->ganimdata;
    bool drew = false;
    for (int k = 0; k < 3; k++) {
        const int i = cursor(p);
        if (i < 0) {
            end(p);
            return;
        }
        if (p->spot[i]) drew = true;
        showcell(p, i % grid_width, i / grid_width);
        d[0] = static_cast<int16_t>(i - 1);
        if (d[0] < 0) {
            end(p);
            return;
        }
    }
    if (!drew) return;
    if (soundtype == sound_blaster) {
        if (d[9] == 1) dosound(19, 100, 100);
        if (d[9] == 2) dosound(15, 100, 100);
    } else if (soundtype == sound_speaker) {
        pcsound(3000);
    }
}

void bridgegridanimation(PLAYER *p) {
    int16_t *d = p->ganimdata;
    // A start beyond the pit, such as 999, asks for the top row of the stack, or the floor when
    // the pit is empty.
    if (d[0] > grid_height) {
        const int top = toprow(p);
        d[0] = static_cast<int16_t>(top < grid_height ? top : grid_height - 1);
        d[2] = 0;
    }
    if (!due(p, 5)) return;
    const int r = d[0];
    if (r < 0 || r >= grid_height) {
        end(p);
        return;
    }
    if (soundtype == sound_blaster && d[9] == 1) {
        dosound(20, 100, 100);
    } else if (soundtype == sound_speaker) {
        pcsound(300);
    }
    junkrow(p, r);
    drawrow(p, r);
    d[0] = static_cast<int16_t>(r - 1);
    d[2]++;
    if (d[2] >= 2) end(p);
}

void clearscreengridanimation(PLAYER *p) {
    if (!due(p, 3)) return;
    int16_t *d = p->ganimdata;
    // Colours run from 231 at most down to 217; then the cells are emptied.
    d[0] = std::min<int16_t>(d[0], 15);
    if (d[0] > 0) {
        drwfillbox(SET, 216 + d[0], p->gridx, p->gridy, p->gridx + p->bw * grid_width,
                   p->gridy + p->bh * grid_height);
        d[0]--;
        return;
    }
    std::fill(p->spot, p->spot + cellcount(), 0);
    drawgrid(p);
    end(p);
}

void randomizegridanimation(PLAYER *p) {
    int16_t *d = p->ganimdata;
    // Slot 1 is the limit row here, not a delay, and 0 means not chosen yet. It is fixed once,
    // between rows 6 and 13 in a pit of 20, because the sweep goes on to change the stack. Junk
    // appears only below it.
    if (d[1] == 0) {
        d[1] = static_cast<int16_t>(std::clamp(toprow(p), grid_height / 3, 2 * grid_height / 3));
    }
    int last = 0;
    for (int k = 0; k < 3; k++) {
        const int i = cursor(p);
        if (i < 0) {
            end(p);
            return;
        }
        const bool junk = randint(100) < 25 && i / grid_width > d[1];
        p->spot[i] = junk ? randomblock() : 0;
        showcell(p, i % grid_width, i / grid_width);
        last = i;
        d[0] = static_cast<int16_t>(i - 1);
        if (d[0] < 0) {
            end(p);
            return;
        }
    }
    if (d[9] == 1 && p->spot[last]) {
        if (soundtype == sound_speaker) {
            pcsound(5000 + randint(1000));
        } else if (soundtype == sound_blaster) {
            dosound(10, 100, 75 + randint(50));
        }
    }
}

void shacklegridanimation(PLAYER *p) {
    if (!due(p, 4)) return;
    int16_t *d = p->ganimdata;
    const int r = d[0];
    if (r < 0 || r >= patternrows) {
        end(p);
        return;
    }
    playeffect(19, 100, 200, 3300);
    const int y = patternrow(r);
    // A '0' in the pattern leaves the cell as it was.
    for (int x = 0; y >= 0 && x < patternwidth(); x++) {
        if (shackledata[r][x] == '1') setcell(p, x, y, randomblock());
        if (shackledata[r][x] == '2') setcell(p, x, y, 0);
    }
    d[0] = static_cast<int16_t>(r + 1);
    if (d[0] >= patternrows) end(p);
}

void towergridanimation(PLAYER *p) {
    int16_t *d = p->ganimdata;
    // A value of -1 marks the first call, which empties the pit. That call also counts in due(),
    // so the first row is drawn on call 20 and the others follow every 4 calls.
    if (d[1] == -1) {
        playeffect(10, 100, 60, 200);
        std::fill(p->spot, p->spot + cellcount(), 0);
        drawgrid(p);
        d[1] = 20;
    }
    if (!due(p, 4)) return;
    // d[0] is one past the row to draw, so a start of 12 builds from the floor up.
    const int r = d[0] - 1;
    if (r < 0 || r >= patternrows) {
        end(p);
        return;
    }
    playeffect(18, 100, 80, 150);
    d[0] = static_cast<int16_t>(r);
    const int y = patternrow(r);
    for (int x = 0; y >= 0 && x < patternwidth(); x++) {
        setcell(p, x, y, towerdata[r][x] == '1' ? 16 : 0);
    }
    if (d[0] == 0) end(p);
}

void zamomaticgridanimation(PLAYER *p) {
    if (!due(p, 20)) return;
    int16_t *d = p->ganimdata;
    // More rows than the pit holds would only push junk over junk.
    d[0] = std::min(d[0], grid_height);
    const int n = cellcount();
    // Moves every row up by one and drops the top row; a forward copy suits an overlap whose
    // target comes first.
    std::copy(p->spot + grid_width, p->spot + n, p->spot);
    playeffect(9, 100, 200, 300);
    junkrow(p, grid_height - 1);
    drawgrid(p);
    d[0]--;
    if (d[0] <= 0) end(p);
}

void antedotegridanimation(PLAYER *p) {
    int16_t *d = p->ganimdata;
    const int i = cursor(p);
    if (i >= 0) {
        if (p->spot[i]) drawblock(i % grid_width, i / grid_width, p);
        d[0] = static_cast<int16_t>(i - 1);
    }
    if (d[0] < 0) {
        drawgrid(p);
        end(p);
    }
}

// Works on screen lines, not cells: d[0] is the next line and four are passed through bwfade each
// call. d[9] is the speaker tone, falling by 5 a call; the sample sounds only while it is still
// 5000.
void fadegridanimation(PLAYER *p) {
    int16_t *d = p->ganimdata;
    if (soundtype == sound_blaster && d[9] == 5000) {
        dosound(3, 100, 100);
    } else if (soundtype == sound_speaker) {
        pcsound(d[9]);
    }
    d[9] = static_cast<int16_t>(d[9] - 5);

    const int left = p->gridx - 5;
    const int right = p->gridx + grid_width * p->bw + 4;
    RasterBlock *strip = dummy[0];
    int y = std::max<int>(d[0], 0);
    for (; y < d[0] + 4 && y < maxy; y++) {
        if (!blkget(left, y, right, y, strip)) continue;
        const int pixels = std::min(strip->width * strip->height, grid_width * p->bw + 9);
        for (int i = 0; i < pixels; i++) strip->data[i] = bwfade[strip->data[i]];
        blkput(SET, left, y, strip);
    }
    d[0] = static_cast<int16_t>(d[0] + 4);
    if (y >= maxy) end(p);
}

void finishanimation(PLAYER *p) {
    while (p->gridanimation) p->gridanimation(p);
}
