// The DAC palette: direct loads and fades.
//
// A fade of speed s moves every component from its start to its target in
// ceil(64 / |s|) steps, one per vertical retrace: after step k it has gone
// min(64, k * |s|) / 64 of the way, so |s| is about the change in 6-bit
// levels per retrace and the last step lands exactly on the target.
#include <algorithm>
#include <cstdlib>

#include "kit/kit.h"
#include "kit/screen.h"

namespace {

constexpr int levels = 64;

// Clamps first..last to the DAC; false when nothing is left.
bool dac_range(int &first, int &last) {
    first = std::max(first, 0);
    last = std::min(last, 255);
    return first <= last;
}

uint8_t between(uint8_t from, uint8_t to, int part) {
    return static_cast<uint8_t>(from + (to - from) * part / levels);
}

// Fades entries first..last from `from` to `to` (null means black).
void fade(const RGB *from, const RGB *to, int first, int last, int speed) {
    if (!dac_range(first, last)) return;
    const RGB black{0, 0, 0};
    const int step = speed < -levels || speed > levels ? levels : std::abs(speed);
    RGB now[256];
    for (int done = step;; done += step) {
        const int part = std::min(done, levels);
        for (int i = first; i <= last; ++i) {
            const RGB a = from ? from[i] : black, b = to ? to[i] : black;
            now[i] = {between(a.r, b.r, part), between(a.g, b.g, part), between(a.b, b.b, part)};
        }
        kit::wait_retrace();
        kit::dac_write(first, last - first + 1, now + first);
        if (part == levels) break;
    }
}

} // namespace

void palset(const RGB *pal, int first, int last) {
    if (pal == nullptr || !dac_range(first, last)) return;
    kit::dac_write(first, last - first + 1, pal + first);
}

void palioauto(const RGB *pal, int first, int last, int speed) {
    if (pal == nullptr) return;
    if (speed == 0)
        palset(pal, first, last);
    else if (speed > 0)
        fade(nullptr, pal, first, last, speed);
    else
        fade(pal, nullptr, first, last, speed);
}

void palchgauto(const RGB *from, const RGB *to, int first, int last, int speed) {
    if (from == nullptr || to == nullptr) return;
    if (speed == 0)
        palset(to, first, last);
    else
        fade(from, to, first, last, speed);
}
