/*
 * Draws a special block's picture: a frame and face of 19 x 19 pixels with a 15 x 15 icon inside.
 * The icon's number selects a character map, which is checked for size and then stamped through
 * the colour legend, or one of two functions that compute their picture. Map characters missing
 * from the legend leave the face as it is, and one of them, '%', gets a second pass that fills it
 * as a checkerboard. Icons are painted over the face, so the frame and face have to come first.
 */
#include "icons.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace icons {

using art::cube;
using art::grey;

namespace {

using Rows = std::vector<std::string>;

// The colours the icon maps are written in.
const art::Legend legend = {
    {'k', 0},
    {'W', cube(5, 5, 5)},
    {'w', grey(12)},
    {'x', grey(8)},
    {'z', grey(4)},
    {'R', cube(5, 0, 0)},
    {'r', cube(3, 0, 0)},
    {'P', cube(5, 2, 2)},
    {'O', cube(5, 3, 0)},
    {'o', cube(4, 2, 0)},
    {'Y', cube(5, 5, 0)},
    {'y', cube(4, 3, 0)},
    {'l', cube(5, 5, 3)},
    {'G', cube(0, 5, 0)},
    {'g', cube(0, 3, 0)},
    {'L', cube(3, 5, 1)},
    {'B', cube(0, 2, 5)},
    {'b', cube(0, 0, 3)},
    {'C', cube(0, 5, 5)},
    {'c', cube(3, 5, 5)},
    {'u', cube(2, 3, 5)},
    {'M', cube(5, 0, 5)},
    {'m', cube(3, 0, 3)},
    {'p', cube(5, 3, 5)},
    {'N', cube(3, 1, 0)},
    {'n', cube(4, 2, 1)},
    {'d', cube(2, 1, 0)},
    {'S', cube(3, 3, 3)},
    {'s', cube(2, 2, 2)},
};

// 15 x 15 maps; '.' leaves the block's dark face showing.
const Rows maps[count] = {
    // 0 Speed Up: fast forward
    {"...............", ".r......r......", ".rr.....rr.....", ".rYr....rYr....", ".rYOr...rYOr...",
     ".rYOOr..rYOOr..", ".rYOOOr.rYOOOr.", ".rYOOOOrrYOOOOr", ".rYOOOr.rYOOOr.", ".rYOOr..rYOOr..",
     ".rYOr...rYOr...", ".rYr....rYr....", ".rr.....rr.....", ".r......r......", "..............."},
    // 1 Slow Down: a snail
    {"...............", "...............", "....ddddd......", "...dOOOOOd.....", "..dOOdddOOd....",
     "..dOdOOOdOd.L.L", "..dOdOdOdOd.L.L", "..dOdOOdOOd..LL", "..dOOddOOd...LL", "..dOOOOOdd..LLL",
     "...ddddd...LLLL", ".LLLLLLLLLLLLL.", "LLLLLLLLLLLLLL.", ".ggggggggggggg.", "..............."},
    // 2 Escalator: a staircase and an arrow up it
    {"...............", "..WWWW....YYYY.", "....WW....SSSS.", "...W.W....SSSs.", "..W....YYYSSSs.",
     ".W.....SSSSSSs.", ".......SSSSSSs.", "....YYYSSSSSSs.", "....SSSSSSSSSs.", "....SSSSSSSSSs.",
     ".YYYSSSSSSSSSs.", ".SSSSSSSSSSSSs.", ".SSSSSSSSSSSSs.", ".sssssssssssss.", "..............."},
    // 3 The Wall: bricks
    {"...............", "xxxxxxxxxxxxxxx", "PPPPxPPPPPPxPPP", "RRRRxRRRRRRxRRR", "rrrrxrrrrrrxrrr",
     "xxxxxxxxxxxxxxx", "PPPPPPPxPPPPPPP", "RRRRRRRxRRRRRRR", "rrrrrrrxrrrrrrr", "xxxxxxxxxxxxxxx",
     "PPPPxPPPPPPxPPP", "RRRRxRRRRRRxRRR", "rrrrxrrrrrrxrrr", "xxxxxxxxxxxxxxx", "..............."},
    // 4 Jumble: scattered blocks
    {"...............", ".RRR.....YYY...", ".RRR.GGG.YYY...", ".RRR.GGG.YYY...", ".....GGG....CCC",
     "..MMM.......CCC", "..MMM..BBB..CCC", "..MMM..BBB.....", ".......BBB.OOO.", "OOO.........OOO",
     "OOO...YYY...OOO", "OOO...YYY......", "...RRRYYY.GGG..", "...RRR....GGG..", "...RRR....GGG.."},
    // 5 Crazy Ivan: the controls turned round
    {"........G......", "........GG.....", ".LLLLLLLLLL....", ".GGGGGGGGGGG...", ".gggggggggg....",
     "........gg.....", "........g......", "...............", "......R........", ".....RR........",
     "....PPPPPPPPPP.", "...RRRRRRRRRRR.", "....rrrrrrrrrr.", ".....rr........", "......r........"},
    // 6 Switch Screens: two pits trading places
    {"...............", "w..w.......w..w", "w..w.......w..w", "w..w...Y...wBBw", "w..w....Y..wBBw",
     "w..w.YYYYY.wBBw", "w..w....Y..wBBw", "w..w...Y...wBBw", "wRRw.......wBBw", "wRRw...Y...wBBw",
     "wRRw..Y....wBBw", "wRRw.YYYYY.wBBw", "wRRw..Y....wBBw", "wwww...Y...wwww", "..............."},
    // 7 ZAM-O-Matic: a lightning bolt
    {"........oooo...", ".......oYYYo...", "......oYWYo....", ".....oYWYo.....", "....oYWYo......",
     "...oYWYYoooo...", "..oYWWWWWWYo...", "..ooooYYWYo....", ".....oYWYo.....", "....oYWYo......",
     "...oYWYo.......", "..oYWo.........", ".oYYo..........", ".oYo...........", ".oo............"},
    // 8 Flip: a piece and its mirror image
    {".GGG........W..", ".GGG.......WWW.", ".GGG......W.W.W", ".GGGGGGGGG..W..", ".GGGGGGGGG..W..",
     ".GGGGGGGGG..W..", "............W..", "W.W.W.W.W.W.W..", "............W..", ".ggggggggg..W..",
     ".ggggggggg..W..", ".ggggggggg..W..", ".ggg......W.W.W", ".ggg.......WWW.", ".ggg........W.."},
    // 9 Freeze Dried: a snowflake
    {"...............", "......cWc......", "..c....W....c..", "..cW...W...Wc..", "....W..W..W....",
     ".....W.W.W.....", ".c....WWW....c.", "cWWWWWWCWWWWWWc", ".c....WWW....c.", ".....W.W.W.....",
     "....W..W..W....", "..cW...W...Wc..", "..c....W....c..", "......cWc......", "..............."},
    // 10 Blindness: an eye struck out
    {"...............", ".RR............", ".RRR...........", "..RRR..........", "...RRRxxxx.....",
     "...xRRRWWWxx...", "..xWWRRRBBWWx..", ".xWWWBRRRkBWWx.", "xWWWWBkRRRBWWWx", ".xWWWBBkRRRWWx.",
     "..xWWWBBBRRRx..", "...xxWWWWWRRR..", ".....xxxxx.RRR.", "............RR.", "..............."},
    // 11 No More Hints: the preview well with a question mark
    {"...............", ".xxxxxxxxxxxxx.", ".xkkkkkkkkkkkw.", ".xkkkYYYYYkkkw.", ".xkkYYkkkYYkkw.",
     ".xkkYYkkkYYkkw.", ".xkkkkkkYYkkkw.", ".xkkkkkYYkkkkw.", ".xkkkkYYkkkkkw.", ".xkkkkYYkkkkkw.",
     ".xkkkkkkkkkkkw.", ".xkkkkYYkkkkkw.", ".xkkkkYYkkkkkw.", ".wwwwwwwwwwwww.", "..............."},
    // 12 New background: a framed landscape
    {"...............", "nnnnnnnnnnnnnnn", "nBBBBBBBBBBYYBn", "nBBBBBBBBBYYYYn", "nBBBBBBBBBYYYYn",
     "nBBBBBWBBBBYYBn", "nBBBBWWWBBBBBBn", "nBBBgGWGgBBBWBn", "nBBgGGGGGgBgGgn", "nBgGGGGGGGgGGGn",
     "ngGGGGGGGGGGGGn", "nGGGGGGGGGGGGGn", "nLLGGGLLGGGLLGn", "nnnnnnnnnnnnnnn", "..............."},
    // 13 Antidote: a flask of cure
    {"......nnn......", "......ddd......", ".....ccccc.....", "......cWc......", "......cWc......",
     ".....cWGGc.....", "....cWGGGGc....", "...cWGGWGGGc...", "...cGGWWWGGc...", "...cGGGWGGGc...",
     "...cGGGGGGGc...", "...cGGGGGGgc...", "....cgGGGgc....", ".....ccccc.....", "..............."},
    // 14 Bridge: a stone arch over water
    {"...............", "w.w.w.w.w.w.w.w", "wwwwwwwwwwwwwww", "nnnnnnnnnnnnnnn", "SSSSSSSSSSSSSSS",
     "SSSSSsssssSSSSS", "SSSSs.....sSSSS", "SSSs.......sSSS", "SSs.........sSS", "SSs.........sSS",
     "SSs.........sSS", "BBBBBBBBBBBBBBB", "uBBBuBBBBuBBBuB", "BBuBBBBuBBBBuBB", "..............."},
    // 15 Transparency: a ghost you can see through
    {"...............", ".....WWWWW.....", "...WW%%%%%WW...", "..W%%%%%%%%%W..", "..W%kk%%%kk%W..",
     ".W%%kk%%%kk%%W.", ".W%%%%%%%%%%%W.", ".W%%%%kkk%%%%W.", ".W%%%%kkk%%%%W.", ".W%%%%%%%%%%%W.",
     ".W%%%%%%%%%%%W.", ".W%%%%%%%%%%%W.", ".W%%W%%%%W%%%W.", ".W.W.W%%W.W.WW.", "..........W...."},
    // 16 Clear Screen: a broom sweeping clean
    {"...............", "............nn.", "...........nn..", "..W.......nn...", ".WWW.....nn....",
     "..W.....nn.....", ".......nn......", ".....rrr.......", "....rrrr.......", "...yYYYYy......",
     "..yYYyYYYy.....", ".yYYyYYyYYy..W.", "yYYyYYyYYyY.WWW", "YyYYyYYyYy...W.", "..............."},
    // 17 Junk Yard: a dustbin
    {"...............", "......www......", ".....w...w.....", ".wwwwwwwwwwwww.", ".SSSSSSSSSSSSS.",
     "..sSwSSwSSwSs..", "..sSwSSwSSwSs..", "..sSwSSwSSwSs..", "..sSwSSwSSwSs..", "..sSwSSwSSwSs..",
     "..sSwSSwSSwSs..", "..sSwSSwSSwSs..", "..sSwSSwSSwSs..", "..sssssssssss..", "..............."},
    // 18 Zee Virus: a germ marked Z
    {".......L.......", "..L....G....L..", "...G..ggg..G...", "....gGGGGGg....", "...gGGGGGGGg...",
     "..gGGYYYYYGGg..", "..gGGGGGYGGGg..", "LGgGGGGYGGGGgGL", "..gGGGYGGGGGg..", "..gGGYYYYYGGg..",
     "...gGGGGGGGg...", "....gGGGGGg....", "...G..ggg..G...", "..L....G....L..", ".......L......."},
    // 19 Psycho: drawn as a spiral below
    {},
    // 20 Shackle: drawn as a ball and chain below
    {},
    // 21 Tower of ZAM: a castle tower
    {".......RRR.....", ".......RR......", ".......w.......", "...wS.wSS.wS...", "...wSSSSSSSs...",
     "...wSSSSSSSs...", "....wSSkSSs....", "....wSSkSSs....", "....wSSSSSs....", "....wSSSSSs....",
     "....wSSSSSs....", "....wSkkkSs....", "...wSSkkkSSs...", "..wSSSkkkSSSs..", "..............."},
};

// A two-armed spiral in hot colours.
void spiral(art::Canvas &c, int x, int y) {
    // Covers the 15 x 15 face, with the centre of the spiral at (7, 7).
    for (int j = 0; j < 15; ++j)
        for (int i = 0; i < 15; ++i) {
            double dx = i - 7, dy = j - 7;
            double r = std::sqrt(dx * dx + dy * dy);
            // Cuts the square down to a round shape. A pixel 7 across and 2 down is 7.28 away and
            // stays in, but 7 across and 3 down is 7.62 away and keeps the face's colour.
            if (r > 7.4) continue;
            // The phase is the position across the arms, in turns. It grows by one for each 3.2
            // pixels outwards and falls by one for a full turn of the angle, and the two together
            // wind the arms. Straight right of the centre, 5 pixels out gives 1.5625 and 7 pixels
            // out gives 2.1875.
            double phase = r / 3.2 - std::atan2(dy, dx) / (2 * M_PI);
            // Keeps only the fraction, so the jump of a whole turn where atan2 goes from pi to -pi
            // leaves no seam. It has to be floor and not a cut towards zero, because the phase can
            // be negative near the centre: one pixel to the left gives -0.1875, which becomes
            // 0.8125.
            phase -= std::floor(phase);
            // Each arm takes 0.28 of a turn and they start half a turn apart, so gaps of 0.22
            // between them show the face. In the examples above, 0.1875 falls in the magenta arm
            // and 0.5625 in the yellow one.
            if (phase < 0.28)
                c.set(x + i, y + j, cube(5, 0, 5));
            else if (phase >= 0.5 && phase < 0.78)
                c.set(x + i, y + j, cube(5, 5, 0));
        }
    // Set after the loop, which has already painted the centre magenta at phase 0.
    c.set(x + 7, y + 7, cube(5, 5, 5));
}

// An iron ball chained to a cuff.
void ball_and_chain(art::Canvas &c, int x, int y) {
    // The cuff fills columns and rows 0 to 6 of the face. Its lower right curve passes through (5,
    // 5), just before the first link.
    c.ring(x + 3, y + 3, 3, grey(12));
    // The links step diagonally from the cuff towards the ball. Each is a bright pixel with a
    // darker one to its right.
    const int links[][2] = {{6, 6}, {7, 7}, {8, 8}};
    for (auto &l : links) {
        c.set(x + l[0], y + l[1], grey(12));
        c.set(x + l[0] + 1, y + l[1], grey(6));
    }
    // Painted after the chain, so the ball hides the links it overlaps: (7, 7) has a squared
    // distance of 18 from the centre, within this disc's limit of 20. The ball spans 6 to 14 and
    // ends exactly at the edge of the face.
    c.disc(x + 10, y + 10, 4, grey(5));
    // Going from large to small, each disc leaves part of the one before showing. Here the dark
    // disc remains as a rim, and the small one below is moved down and right as shade.
    c.disc(x + 10, y + 10, 3, cube(3, 3, 3));
    c.disc(x + 11, y + 11, 1, cube(2, 2, 2));
    // The highlights sit at the upper left, opposite the shade, and go on last so that no disc
    // covers them.
    c.set(x + 9, y + 8, cube(5, 5, 5));
    c.set(x + 8, y + 9, grey(13));
}

// Makes sure a map is 15 rows of 15 characters before it is drawn. A shorter one would be read
// past its end by the loop in special() that looks up each cell. It throws std::logic_error
// because a wrong size is a mistake in the table above and not in any input. The row's text goes
// into the message so that it can be found there.
void check(const Rows &rows, int n) {
    if (rows.size() != 15) throw std::logic_error("icon " + std::to_string(n) + ": not 15 rows");
    for (const std::string &row : rows)
        if (row.size() != 15)
            throw std::logic_error("icon " + std::to_string(n) + ": row \"" + row + "\"");
}

} // namespace

// Takes (x, y) as the top left corner of the 19 x 19 block. The number n indexes the maps
// directly, so the caller must keep it from 0 to count - 1.
void special(art::Canvas &c, int x, int y, int n) {
    // Glowing gold frame around a deep violet face.
    const uint8_t rings[2] = {cube(4, 2, 0), cube(5, 5, 2)};
    // Three filled boxes, each one pixel further in, leave two frames of one pixel. Corners are
    // inclusive, so 0 to 18 makes 19 pixels and the face from 2 to 16 makes 15, the size of an
    // icon.
    c.box(x, y, x + 18, y + 18, rings[0]);
    c.box(x + 1, y + 1, x + 17, y + 17, rings[1]);
    c.box(x + 2, y + 2, x + 16, y + 16, cube(1, 0, 2));
    // These two have empty maps, which check() would refuse, so they are drawn by their functions
    // and return before it.
    if (n == 19 || n == 20) {
        (n == 19 ? spiral : ball_and_chain)(c, x + 2, y + 2);
        return;
    }
    // Only the map about to be drawn is checked, so a mistake in another shows up when that icon
    // is drawn.
    check(maps[n], n);
    // Neither '.' nor '%' is in the legend, so both still show the violet face after this. The
    // loop below then turns the '%' cells with an even i + j white, and the violet left in the
    // others gives the see-through look.
    art::stamp(c, x + 2, y + 2, maps[n], legend);
    // '%' marks the see-through half of a checkered fill.
    for (int j = 0; j < 15; ++j)
        for (int i = 0; i < 15; ++i)
            if (maps[n][j][i] == '%' && (i + j) % 2 == 0)
                c.set(x + 2 + i, y + 2 + j, cube(5, 5, 5));
}

} // namespace icons
