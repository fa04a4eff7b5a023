/*
 * Paints the 800 x 600 title picture on one canvas, back to front. draw fills the logo band and
 * the window's sky, then lays the falling pieces, ground, lantern and frame on top, each covering
 * what lies beneath, so the order of calls matters. Below the band the drawing stays to the right
 * of the menu, whose area keeps the canvas's initial 0. Star positions come from fixed seeds, and
 * the lantern's face is placed from the eye positions in title.h, so moving those moves the
 * carving too.
 */
#include "title.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sheet.h"

namespace title {

using art::Canvas;
using art::cube;
using art::grey;

namespace {

// Stable pseudo-random numbers for star fields.
struct Random {
    uint32_t state;
    int next(int n) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the upper 16 serve. n
        // must be above 0. Each call moves the state on, so one extra call shifts all later stars.
        return static_cast<int>((state >> 16) % static_cast<uint32_t>(n));
    }
};

// logo indexes each glyph as 7 rows of 5 characters without checking sizes, so a changed glyph
// must keep that shape.
const std::vector<std::string> letters[7] = {
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},
    {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"},
    {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."},
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####"},
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},
    {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"},
};

// The logo band: a sky fading from deep blue into black, stars, and the
// name in blocks, each letter in the colour of one piece.
void logo(Canvas &c) {
    for (int y = 0; y < band_height; ++y) {
        double t = 1.0 - static_cast<double>(y) / band_height;
        for (int x = 0; x < width; ++x) c.set(x, y, art::dither(0.3 * t, 0.2 * t, 1.3 * t, x, y));
    }
    Random r{7};
    for (int i = 0; i < 90; ++i) {
        int x = r.next(width), y = r.next(band_height - 20);
        c.set(x, y, r.next(4) ? grey(7 + r.next(6)) : cube(5, 5, 5));
    }
    const int s = 16, gap = 16;
    const int lift[7] = {0, -5, 3, -4, 5, -3, 1};
    // Seven letters of 80 pixels and six gaps of 16 make 656, so left is 72 and letter k starts at
    // 72 + 96k.
    const int left = (width - (7 * 5 * s + 6 * gap)) / 2;
    // All shadows go down in the first pass, so none can fall on a block.
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < 7; ++k)
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col) {
                    if (letters[k][row][col] != '#') continue;
                    int x = left + k * (5 * s + gap) + col * s;
                    int y = 18 + lift[k] + row * s;
                    if (pass == 0)
                        c.box(x + 5, y + 5, x + s + 4, y + s + 4, 0); // shadow
                    else
                        art::block(c, x, y, s, sheet::piece_look(k));
                }
    c.box(0, band_height - 3, width - 1, band_height - 3, cube(2, 1, 0));
    c.box(0, band_height - 2, width - 1, band_height - 1, 0);
}

// The night scene's window on the right.
constexpr int frame_x1 = 536, frame_y1 = 160, frame_x2 = 791, frame_y2 = 591;

double ground_at(int x) {
    // Smaller y is higher: the ground lies at 556 for x 540 and crests at 542 near x 667.
    return 556 - 14 * std::sin((x - 540) / 255.0 * M_PI);
}

void sky(Canvas &c) {
    for (int y = frame_y1; y <= frame_y2; ++y) {
        double t = static_cast<double>(y - frame_y1) / (frame_y2 - frame_y1);
        for (int x = frame_x1; x <= frame_x2; ++x)
            c.set(x, y, art::dither(0.2 + 0.9 * t * t, 0.1, 0.9 + 0.6 * t, x, y));
    }
    Random r{31};
    for (int i = 0; i < 70; ++i) {
        // x runs 540..786 and y 164..423, so the arms of a twinkle stay inside the window.
        int x = frame_x1 + 4 + r.next(frame_x2 - frame_x1 - 8);
        int y = frame_y1 + 4 + r.next(260);
        uint8_t col = r.next(3) ? grey(8 + r.next(6)) : cube(5, 5, 4);
        c.set(x, y, col);
        if (r.next(8) == 0) { // a twinkle
            c.set(x - 1, y, grey(8));
            c.set(x + 1, y, grey(8));
            c.set(x, y - 1, grey(8));
            c.set(x, y + 1, grey(8));
        }
    }
    // The moon, with its halo and craters.
    const int mx = 738, my = 218;
    for (int y = my - 44; y <= my + 44; ++y)
        for (int x = mx - 44; x <= mx + 44; ++x) {
            double d = std::hypot(x - mx, y - my);
            if (d > 26 && d < 44) {
                // g falls from 1 at distance 26 to 0 at 44. The dithered value serves only as a
                // mask: nonzero pixels get one fixed colour, so the halo thins out with distance.
                double g = (44 - d) / 18;
                if (art::dither(0, 0, g * 0.9, x, y) != 0) c.set(x, y, cube(1, 1, 2));
            }
        }
    c.disc(mx, my, 25, cube(4, 4, 3));
    c.disc(mx - 3, my - 3, 22, cube(5, 5, 4));
    c.disc(mx + 6, my + 5, 5, cube(4, 4, 3));
    c.disc(mx - 9, my + 8, 3, cube(4, 4, 3));
    c.disc(mx - 2, my - 11, 3, cube(4, 4, 3));
}

// A falling piece made of sheet-style blocks, with streaks above it.
void piece(Canvas &c, int x, int y, const std::vector<std::string> &shape, int colour) {
    const int s = 19;
    for (std::size_t row = 0; row < shape.size(); ++row)
        for (std::size_t col = 0; col < shape[row].size(); ++col) {
            if (shape[row][col] != '#') continue;
            int bx = x + static_cast<int>(col) * s, by = y + static_cast<int>(row) * s;
            // A row may be at most one cell longer than the row above: in {"#", "#", "##"} the
            // index then equals the string's size, which yields a null character and counts as
            // empty.
            bool top = row == 0 || shape[row - 1][col] != '#';
            if (top)
                for (int k = 0; k < 3; ++k) {
                    int sx = bx + 4 + 5 * k;
                    c.line(sx, by - 6 - 4 * k, sx, by - 14 - 6 * k, k == 1 ? grey(6) : grey(4));
                }
            art::block(c, bx, by, s, sheet::piece_look(colour));
        }
}

void ground(Canvas &c) {
    const int px = 660, py = 545;
    for (int x = frame_x1; x <= frame_x2; ++x)
        for (int y = static_cast<int>(ground_at(x)); y <= frame_y2; ++y) {
            // The glow is an ellipse around (660, 545), fading to nothing 144 pixels sideways and
            // 90 up or down.
            double glow = std::max(0.0, 1 - std::hypot((x - px) / 1.6, y - py) / 90);
            c.set(x, y, art::dither(0.1 + 1.6 * glow, 0.5 + 0.7 * glow, 0.1, x, y));
        }
    for (int x = frame_x1 + 3; x < frame_x2; x += 7) { // grass tufts
        int y = static_cast<int>(ground_at(x));
        c.line(x, y, x - 2, y - 4, cube(0, 2, 0));
        c.line(x + 1, y, x + 3, y - 5, cube(0, 2, 0));
    }
    // A small stack of blocks that already landed.
    art::block(c, frame_x1 + 6, 553, 19, sheet::piece_look(4));
    art::block(c, frame_x1 + 25, 553, 19, sheet::piece_look(1));
    art::block(c, frame_x1 + 6, 534, 19, sheet::piece_look(4));
    art::block(c, frame_x1 + 6, 572, 19, sheet::piece_look(5));
    art::block(c, frame_x1 + 25, 572, 19, sheet::piece_look(1));
    art::block(c, frame_x1 + 44, 572, 19, sheet::piece_look(1));
}

// Face coordinates: u along the line through the eyes, v across it,
// from the point between the eyes.
struct Face {
    double cx, cy, cs, sn;
    Face() {
        cx = (eye_x[0] + eye_x[1]) / 2.0;
        cy = (eye_y[0] + eye_y[1]) / 2.0;
        // The second eye lies 39 to the right and 7 higher, a tilt of about 10 degrees. In face
        // coordinates the eyes come out at u -19.8 and 19.8, both with v 0.
        double a = std::atan2(eye_y[1] - eye_y[0], eye_x[1] - eye_x[0]);
        cs = std::cos(a);
        sn = std::sin(a);
    }
    double u(int x, int y) const { return (x - cx) * cs + (y - cy) * sn; }
    double v(int x, int y) const { return -(x - cx) * sn + (y - cy) * cs; }
};

// Carved holes, in face coordinates: eyes, nose and a toothy grin.
bool carved(double u, double v) {
    const double eye_u = std::hypot(eye_x[1] - eye_x[0], eye_y[1] - eye_y[0]) / 2;
    for (double e : {-eye_u, eye_u}) {
        // Triangles pointing up, well inside the painted eye circles.
        double du = u - e, dv = v;
        // The triangle widens from a point at dv -10 to 10.5 on each side at dv 7; those corners
        // are about 12.7 from the eye's centre, inside eye_radius 13.
        if (dv <= 7 && dv >= -10 && std::abs(du) <= (dv + 10) * 0.62) return true;
    }
    if (v >= 13 && v <= 21 && std::abs(u) <= (v - 13) * 0.7) return true; // nose
    // Both edges rise towards the sides, the lower one faster, so the mouth narrows from 18 at the
    // middle to about 5.5 near u 42.
    double top = 27 - u * u / 90, bottom = 45 - u * u / 55;
    if (std::abs(u) < 42 && v > top && v < bottom) {
        bool upper_tooth = (std::abs(u) > 6 && std::abs(u) < 15) && v < top + 7;
        bool lower_tooth = std::abs(u) < 6 && v > bottom - 7;
        // Teeth count as uncarved, so the rim test in pumpkin outlines them as well.
        return !upper_tooth && !lower_tooth;
    }
    return false;
}

void pumpkin(Canvas &c) {
    struct Lobe {
        double x, y, rx, ry;
    };
    const Lobe lobes[] = {{607, 512, 38, 50},
                          {713, 503, 38, 50},
                          {630, 508, 42, 56},
                          {690, 505, 42, 56},
                          {660, 506, 36, 58}};
    // The outer lobes are painted first and the middle one last; dark edges left uncovered become
    // the ribs.
    for (const Lobe &l : lobes)
        for (int y = static_cast<int>(l.y - l.ry) - 1; y <= l.y + l.ry + 1; ++y)
            for (int x = static_cast<int>(l.x - l.rx) - 1; x <= l.x + l.rx + 1; ++x) {
                double dx = (x - l.x) / l.rx, dy = (y - l.y) / l.ry;
                double d = std::sqrt(dx * dx + dy * dy);
                if (d > 1) continue;
                if (d > 0.96) {
                    c.set(x, y, cube(2, 1, 0));
                    continue;
                }
                double light = 1 - 0.8 * std::abs(dx) - 0.25 * dy;
                c.set(x, y, art::dither(3.2 + 1.8 * light, 1.4 + 1.6 * light, 0, x, y));
            }
    // Stem.
    for (int y = 438; y <= 458; ++y) {
        // Integer division: bend grows from 0 at the base to 400 / 60 = 6 at the top, curving the
        // stem to the right.
        int bend = (458 - y) * (458 - y) / 60;
        for (int x = 654 + bend; x <= 667 + bend; ++x)
            c.set(x, y,
                  x < 658 + bend   ? cube(2, 3, 0)
                  : x > 664 + bend ? cube(1, 1, 0)
                                   : cube(2, 2, 0));
    }
    // The carved face glows from a candle inside.
    Face f;
    for (int y = 455; y <= 560; ++y)
        for (int x = 600; x <= 720; ++x) {
            double u = f.u(x, y), v = f.v(x, y);
            if (!carved(u, v)) continue;
            // A carved pixel is rim when a point 1.2 away along u or v is uncarved.
            bool rim = !carved(u - 1.2, v) || !carved(u + 1.2, v) || !carved(u, v - 1.2) ||
                       !carved(u, v + 1.2);
            double heat = std::max(0.0, 1 - std::hypot(u, v - 20) / 60);
            c.set(x, y, rim ? cube(2, 1, 0) : art::dither(5, 3.2 + 2.4 * heat, 0.6 * heat, x, y));
        }
}

void window_frame(Canvas &c) {
    for (int k = 0; k < 4; ++k) {
        // Four nested one-pixel rings, k 0 outermost, lie just outside the scene's rectangle.
        // Light top and left edges against dark bottom and right ones make a bevel; the dark lines
        // are drawn later and so take the top right and bottom left corners.
        c.box(frame_x1 - 4 + k, frame_y1 - 4 + k, frame_x2 + 4 - k, frame_y1 - 4 + k, grey(12 - k));
        c.box(frame_x1 - 4 + k, frame_y1 - 4 + k, frame_x1 - 4 + k, frame_y2 + 4 - k, grey(12 - k));
        c.box(frame_x1 - 4 + k, frame_y2 + 4 - k, frame_x2 + 4 - k, frame_y2 + 4 - k, grey(2 + k));
        c.box(frame_x2 + 4 - k, frame_y1 - 4 + k, frame_x2 + 4 - k, frame_y2 + 4 - k, grey(2 + k));
    }
}

} // namespace

Canvas draw() {
    Canvas c(width, height, 0);
    logo(c);
    sky(c);
    piece(c, 566, 196, {"###", ".#."}, 5);
    piece(c, 650, 268, {".##", "##."}, 1);
    piece(c, 568, 330, {"#", "#", "##"}, 6);
    piece(c, 726, 330, {"##", "##"}, 3);
    ground(c);
    pumpkin(c);
    window_frame(c);
    // Two black pixels top left: no installation key yet.
    c.set(0, 0, 0);
    // logo paints these pixels too, so clearing them has to come after it.
    c.set(0, 1, 0);
    return c;
}

} // namespace title
